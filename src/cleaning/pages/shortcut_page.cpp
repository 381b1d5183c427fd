/*
 * Builds the page that lists shortcuts or empty folders under a chosen location and removes the
 * checked ones. The combo box selects the location, which ResolveLocation turns into folders. The
 * list actions search each folder inside the busy runner and load the results into a
 * CheckedResultsModel. Deleting reads each checked row back as the entry it was listed as, and
 * drops only the rows that went. Protected paths, the trash and read-only roots come from the
 * services when given; otherwise the page makes its own.
 */
#include "cleaning/pages/shortcut_page.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QStandardItemModel>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <sys/stat.h>

#include "cleaning/pages/checked_results_model.h"
#include "cleaning/shortcut_cleaner.h"
#include "cleaning/shortcut_locations.h"
#include "gui/path_text.h"
#include "gui/prompts.h"

namespace vantum::cleaning {

namespace {

using Field = CheckedResultsModel::Field;

// The tooltip and the status-bar tip share the hint text; the object name lets the action be
// looked up by name.
QAction* MakeAction(QObject* owner, const char* name, const char* text, const char* hint) {
    auto* a = new QAction(QString::fromLatin1(text), owner);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(QString::fromLatin1(hint));
    a->setStatusTip(QString::fromLatin1(hint));
    return a;
}

CheckedResultsModel::Item ToRow(FoundItem&& f) {
    CheckedResultsModel::Item row;
    // Splits at the last slash so that folder + name rebuild the path: "/a/b/c" gives folder
    // "/a/b/" and name "c". A path with no slash gets an empty folder and the whole path as its
    // name.
    const auto slash = f.path.rfind('/');
    row.folder = slash == std::string::npos ? std::string() : f.path.substr(0, slash + 1);
    row.name = slash == std::string::npos ? f.path : f.path.substr(slash + 1);
    // The condition text becomes the state column, shared between rows through the model's state
    // table.
    row.state = std::string(f.Condition());
    row.detail = std::move(f.target);
    row.checked = f.checked;
    row.dev = f.listed.dev;
    row.ino = f.listed.ino;
    row.mode = f.listed.mode;
    return row;
}

// The row as the cleaner listed it, for the check just before it goes.
FoundItem FromRow(const CheckedResultsModel& model, int row) {
    const CheckedResultsModel::Item it = model.ItemAt(row);
    FoundItem f;
    // The row does not store the kind, so it is inferred from the listed type bits. A folder entry
    // is taken as an empty folder and anything else as a shortcut, the two kinds this page lists.
    f.kind = S_ISDIR(it.mode) ? FoundKind::EmptyFolder : FoundKind::Shortcut;
    f.path = model.PathAt(row);
    f.target = it.detail;
    f.listed.dev = it.dev;
    f.listed.ino = it.ino;
    f.listed.mode = it.mode;
    return f;
}

QString Joined(const std::vector<std::string>& folders) {
    QStringList parts;
    for (const auto& f : folders) parts << gui::FromBytes(f);
    return parts.join(QStringLiteral(", "));
}

// A name's folder when path names something other than a folder (a link counts as itself).
QString FolderOfFile(const QString& path) {
    const QFileInfo fi(path);
    // Missing paths and real folders give an empty result, which callers either fall back from or
    // skip.
    if (fi.isSymLink() || (fi.exists() && !fi.isDir())) return fi.absolutePath();
    return {};
}

}  // namespace

ShortcutPage::ShortcutPage(ShortcutPageServices services, QWidget* parent) : QWidget(parent), s_(std::move(services)) {
    setObjectName(QStringLiteral("ShortcutPage"));
    actListShortcuts = MakeAction(this, "actListShortcuts", "List shortcuts", "List shortcuts; Check broken\r\nshortcuts");
    actListEmptyFolders = MakeAction(this, "actListEmptyFolders", "List empty folders", "List empty directories");
    actDelCheckedItems = MakeAction(this, "actDelCheckedItems", "Delete checked items",
                                    "Delete checked items\r\n(empty directories and \r\nbroken shortcuts)");
    actDelEmptyFolders = MakeAction(this, "actDelEmptyFolders", "Delete empty folders",
                                    "Delete all empty directories and subdirectories");
    connect(actListShortcuts, &QAction::triggered, this, [this] { ListShortcuts(); });
    connect(actListEmptyFolders, &QAction::triggered, this, [this] { ListEmptyFolders(); });
    connect(actDelCheckedItems, &QAction::triggered, this, [this] { DeleteCheckedItems(); });
    connect(actDelEmptyFolders, &QAction::triggered, this, [this] { DeleteEmptyFolders(); });

    combo_ = new QComboBox;
    combo_->setObjectName(QStringLiteral("StartMenuCombo"));
    combo_->setToolTip(QStringLiteral("Select location"));
    combo_->setPlaceholderText(QStringLiteral("Select location"));
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo_->setMinimumContentsLength(18);
    for (const char* text : {"Common start menu", "User Start menu", "Desktop ", "Recent used documents",
                             "Quick Launch bar", "Current Folder", "Browse ..."})
        combo_->addItem(QString::fromLatin1(text));
    // The separator is inserted at kSeparatorItem, so the items from that position onward move
    // down one index.
    combo_->insertSeparator(kSeparatorItem);
    auto* items = qobject_cast<QStandardItemModel*>(combo_->model());
    auto disable = [&](int index, const char* why) {
        items->item(index)->setEnabled(false);
        items->item(index)->setToolTip(QString::fromLatin1(why));
    };
    disable(kQuickLaunch, kQuickLaunchMissing);
    if (SystemMenuFolders().empty()) disable(kCommonStartMenu, kNoSystemMenu);
    // ResolveLocation reads the combo box's current index. Each enabled fixed location is
    // therefore made current in turn, so its tooltip can list the folders it names.
    for (int i : {kCommonStartMenu, kUserStartMenu, kDesktopLocation, kRecentDocuments}) {
        if (!items->item(i)->isEnabled()) continue;
        combo_->setCurrentIndex(i);
        items->item(i)->setToolTip(ResolveLocation().text);
    }
    // Reset after the loop so none of its temporary choices stays selected; -1 takes
    // ResolveLocation's default branch.
    combo_->setCurrentIndex(-1);  // none chosen: the user's menu
    connect(combo_, &QComboBox::activated, this, &ShortcutPage::LocationChosen);

    auto* bar = new QToolBar(QStringLiteral("ShortcutToolBar"));
    bar->setObjectName(QStringLiteral("ShortcutToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(combo_);
    for (QAction* a : {actListShortcuts, actListEmptyFolders, actDelCheckedItems, actDelEmptyFolders}) bar->addAction(a);

    results_ = new CheckedResultsModel({{Field::Name, QStringLiteral("Shortcut / Foldername"), 250},
                                        {Field::Detail, QStringLiteral("Target Application / Folder path"), 300},
                                        {Field::State, QStringLiteral("Condition"), 100},
                                        {Field::Path, QStringLiteral("Shortcut path"), 300}},
                                       this);
    view_ = new QTreeView;
    view_->setObjectName(QStringLiteral("LV_Shortcut"));
    view_->setModel(results_);
    view_->setRootIsDecorated(false);
    view_->setUniformRowHeights(true);
    view_->setAllColumnsShowFocus(true);
    // Rows keep the search's order (a folder's shortcuts before those of its sub-folders) until
    // a header is clicked; then they sort by that column, a second click reversing.
    QHeaderView* header = view_->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // Section -1 shows no indicator, matching the unsorted search order.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    connect(header, &QHeaderView::sectionClicked, this, [this, header](int column) {
        // A column other than the indicated one starts ascending; the model then sorts by the
        // header's current order.
        if (header->sortIndicatorSection() != column) header->setSortIndicator(column, Qt::AscendingOrder);
        results_->sort(column, header->sortIndicatorOrder());
    });
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Widths come from the column specs the model was built with.
    for (int c = 0; c < static_cast<int>(results_->Columns().size()); ++c)
        view_->setColumnWidth(c, results_->Columns()[static_cast<size_t>(c)].width);
    connect(view_, &QWidget::customContextMenuRequested, this, &ShortcutPage::ShowContextMenu);

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(bar);
    col->addWidget(view_, 1);
}

ShortcutPage::~ShortcutPage() = default;

const platform::ProtectedPaths& ShortcutPage::Rule() {
    // The services may supply the rule. Otherwise one for this system is made on first use and
    // kept for the page's lifetime.
    if (s_.protectedPaths) return *s_.protectedPaths;
    if (!ownRule_) ownRule_ = std::make_unique<platform::ProtectedPaths>(platform::ProtectedPaths::ForThisSystem());
    return *ownRule_;
}

std::vector<std::string> ShortcutPage::Roots() const {
    // An empty list in the services counts as none supplied, so ReadOnlyRoots() is used.
    return s_.readOnlyRoots.empty() ? ReadOnlyRoots() : s_.readOnlyRoots;
}

platform::Trash& ShortcutPage::Bin() {
    if (s_.trash) return *s_.trash;
    if (!ownTrash_) ownTrash_ = std::make_unique<platform::Trash>();
    return *ownTrash_;
}

ShortcutPage::Location ShortcutPage::ResolveLocation() {
    Location loc;
    const std::vector<std::string> roots = Roots();
    // Each case fills folders. Quick Launch and an unset browse choice leave it empty, and the
    // current-folder case explains itself with a message when no folder is known.
    switch (combo_->currentIndex()) {
        case kCommonStartMenu: loc.folders = SystemMenuFolders(); break;
        case kDesktopLocation: loc.folders = {DesktopFolder()}; break;
        case kRecentDocuments: loc.folders = {RecentDocumentsFolder()}; break;
        case kCurrentFolder: {
            const std::string current = s_.currentPath ? s_.currentPath() : std::string();
            if (current.empty()) s_.prompts->Message(QString::fromLatin1(kNoFolderSelected), Prompts::Kind::Information);
            else loc.folders = {current};
            break;
        }
        case kBrowseLocation:
            if (!browsed_.isEmpty()) loc.folders = {gui::ToBytes(browsed_)};
            break;
        case kQuickLaunch: break;
        default: loc.folders = {UserMenuFolder()}; break;
    }
    // A location counts as read-only when any of its folders, once made canonical, lies inside one
    // of the read-only roots.
    for (const auto& f : loc.folders)
        if (IsInsideAny(platform::CanonicalItemPath(f), roots)) loc.readOnly = true;
    loc.text = Joined(loc.folders);
    return loc;
}

void ShortcutPage::LocationChosen(int index) {
    // Browse opens a folder chooser, and picking the separator switches to the common start menu.
    // Other choices only change the current index, which ResolveLocation reads later.
    if (index == kBrowseLocation) Browse();
    else if (index == kSeparatorItem) combo_->setCurrentIndex(kCommonStartMenu);
}

void ShortcutPage::Browse() {
    const QString start = s_.currentPath ? gui::FromBytes(s_.currentPath()) : QString();
    const std::optional<QString> chosen = s_.prompts->BrowseFolder(QString::fromLatin1(kBrowseTitle), start);
    const QString path = chosen ? gui::WithoutTrailingSlash(*chosen) : QString();
    // A cancelled dialog, the root folder, or a path that is not an existing folder returns the
    // combo box to the common start menu.
    if (path.isEmpty() || path == QLatin1String("/") || !gui::IsExistingFolder(path)) {
        combo_->setCurrentIndex(kCommonStartMenu);
        return;
    }
    browsed_ = path;
    // The Browse item now shows the chosen path, and ResolveLocation keeps using that path until
    // the next browse.
    combo_->setItemText(kBrowseLocation, path);
    combo_->setCurrentIndex(kBrowseLocation);
    if (s_.showInHistory) s_.showInHistory(path);
}

void ShortcutPage::ListShortcuts() {
    const std::vector<std::string> roots = Roots();
    // The read-only roots are fetched once, before the busy run. The scope lists every shortcut,
    // not only broken ones.
    Search("No broken shortcut in ", [&](const std::string& folder, std::vector<FoundItem>& found, ProgressSink& sink) {
        return cleaning::ListShortcuts(folder, ShortcutScope::EveryShortcut, roots, found, sink);
    });
}

void ShortcutPage::ListEmptyFolders() {
    const std::vector<std::string> roots = Roots();
    Search("No empty folders in ", [&](const std::string& folder, std::vector<FoundItem>& found, ProgressSink& sink) {
        return cleaning::ListEmptyFolders(folder, Rule(), roots, found, sink);
    });
}

void ShortcutPage::Search(const char* noneFound, const SearchFn& search) {
    // The list is cleared first, so a location that resolves to no folder leaves the list empty.
    results_->Clear();
    const Location loc = ResolveLocation();
    if (loc.folders.empty()) return;
    s_.status(QStringLiteral("Scanning ") + loc.text);
    std::vector<FoundItem> found;
    bool stopped = false;
    s_.runBusy([&](ProgressSink& sink) {
        // Once a search reports cancellation the remaining folders are skipped; found accumulates
        // over every folder searched.
        for (const auto& f : loc.folders)
            if (!stopped) stopped = search(f, found, sink).cancelled;
    });
    std::vector<CheckedResultsModel::Item> rows;
    rows.reserve(found.size());
    for (auto& f : found) rows.push_back(ToRow(std::move(f)));
    // New rows arrive in search order, so the sort indicator is cleared to match.
    view_->header()->setSortIndicator(-1, Qt::AscendingOrder);
    results_->SetItems(std::move(rows));
    // The nothing-found message is skipped when the user stopped the search.
    if (results_->Count() == 0 && !stopped)
        s_.prompts->Message(QString::fromLatin1(noneFound) + loc.text + QStringLiteral(" found"),
                            Prompts::Kind::Information);
    s_.status(loc.text);
}

void ShortcutPage::DeleteCheckedItems() {
    if (results_->Count() == 0) {
        s_.prompts->Message(QString::fromLatin1(kNoItemsInList), Prompts::Kind::Information);
        return;
    }
    // Nothing happens when rows exist but none is checked.
    std::vector<int> checked = results_->CheckedRows();
    if (checked.empty()) return;
    const RemovalContext ctx{Rule(), Bin(), Roots()};
    std::vector<int> removed;
    QStringList left;
    s_.runBusy([&](ProgressSink& sink) {
        sink.SizeRange(static_cast<int>(checked.size()));
        int done = 0;
        // Rows are handled from last to first, and the model changes only after the busy run, so
        // every row number read through FromRow stays valid. RemoveFoundItem returns an empty text
        // on success, otherwise the reason the item stays.
        for (auto it = checked.rbegin(); it != checked.rend(); ++it) {
            if (sink.AbortRequested()) break;
            const std::string why = RemoveFoundItem(FromRow(*results_, *it), ctx);
            if (why.empty()) removed.push_back(*it);
            else left << gui::FromBytes(why);
            sink.SizeProgress(++done);
            sink.Idle();
        }
    });
    // Only the rows that went are dropped; the others stay in the list, still checked.
    results_->RemoveRowsAt(removed);
    if (!removed.empty()) emit filesChanged();
    // A row that stays says why: an item that changed since it was listed is never removed.
    if (!left.isEmpty())
        s_.prompts->Message(QString::fromLatin1(kItemsLeft) + QLatin1Char('\n') + left.join(QLatin1Char('\n')),
                            Prompts::Kind::Warning);
}

void ShortcutPage::DeleteEmptyFolders() {
    results_->Clear();
    const Location loc = ResolveLocation();
    if (loc.folders.empty()) return;
    // Unlike listing, removal refuses a location inside a read-only root, and does so before any
    // question is asked.
    if (loc.readOnly) {
        s_.prompts->Message(QString::fromLatin1(kReadOnlyLocation), Prompts::Kind::Information);
        return;
    }
    if (s_.prompts->Ask(QString::fromLatin1(kDeleteEmptyQuestion), Prompts::Buttons::YesNo) != Prompts::Answer::Yes)
        return;
    const RemovalContext ctx{Rule(), Bin(), Roots()};
    CleanReport report;
    // report sums the counts and skipped items of every folder; a cancelled folder ends the loop.
    s_.runBusy([&](ProgressSink& sink) {
        for (const auto& f : loc.folders) {
            SearchOutcome outcome;
            report.Add(cleaning::DeleteEmptyFolders(f, ctx, sink, &outcome));
            if (outcome.cancelled) break;
        }
    });
    // The status line gives the total moved, as "1 empty folder" or "N empty folders".
    s_.status(report.items == 1 ? QStringLiteral("1 empty folder moved to the trash")
                                : QStringLiteral("%1 empty folders moved to the trash").arg(report.items));
    if (report.items > 0) emit filesChanged();
    if (!report.skipped.empty()) {
        QStringList left;
        for (const auto& s : report.skipped) left << gui::FromBytes(s);
        s_.prompts->Message(QString::fromLatin1(kItemsLeft) + QLatin1Char('\n') + left.join(QLatin1Char('\n')),
                            Prompts::Kind::Warning);
    }
}

void ShortcutPage::OpenInExplorer() {
    const QModelIndexList selected = view_->selectionModel()->selectedRows();
    if (selected.isEmpty()) return;
    // Only the first selected row is used. Its target's folder, or the target itself when that is
    // a folder, goes to the pane; the folder holding the shortcut is opened externally.
    const int row = selected.front().row();
    const QString target = gui::FromBytes(results_->ItemAt(row).detail);
    const QString path = gui::FromBytes(results_->PathAt(row));
    QString dir1 = FolderOfFile(target);
    if (dir1.isEmpty()) dir1 = target;
    const QString dir2 = FolderOfFile(path);
    // Each step happens only when its folder exists and its callback was supplied.
    if (gui::IsExistingFolder(dir1) && s_.showInPane) s_.showInPane(dir1);
    if (gui::IsExistingFolder(dir2) && s_.openExternal) s_.openExternal(dir2);
}

void ShortcutPage::ShowContextMenu(const QPoint& at) {
    QMenu menu(this);
    QAction* open = menu.addAction(QStringLiteral("Open in Explorer"), this, &ShortcutPage::OpenInExplorer);
    // Open in Explorer needs a selection; the check commands act on the whole list.
    open->setEnabled(view_->selectionModel()->hasSelection());
    menu.addSeparator();
    menu.addAction(QStringLiteral("Check all"), results_, &CheckedResultsModel::CheckAll);
    menu.addAction(QStringLiteral("Uncheck all"), results_, &CheckedResultsModel::UncheckAll);
    menu.addAction(QStringLiteral("Invert checks"), results_, &CheckedResultsModel::InvertChecks);
    // exec blocks until the menu closes. The point arrives in viewport coordinates, hence the
    // mapping through the viewport.
    menu.exec(view_->viewport()->mapToGlobal(at));
}

}  // namespace vantum::cleaning
