/*
 * Builds the temp page, which has three lists: checkable file patterns, the temp or zero-byte
 * files that were found, and folders whose contents get cleaned out. Searches start from a folder
 * tree that the window supplies through TempPageServices and run inside runBusy. Fill places their
 * results in CheckedResultsModel. The checked rows then go to RecycleListed, and only the rows it
 * reports as removed leave the list. The pattern list lives in the tree widget itself and is
 * compared with storedTypes_, the copy last loaded or saved, to tell whether it changed. The
 * folder list keeps each path's raw bytes under kPathRole, and the clean and preview read those
 * bytes back for the real work.
 */
#include "cleaning/pages/temp_page.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <fstream>

#include "cleaning/listed_removal.h"
#include "cleaning/pages/checked_results_model.h"
#include "cleaning/pages/temp_type_dialog.h"
#include "cleaning/temp_folders.h"
#include "core/size_tree.h"
#include "gui/path_text.h"
#include "gui/prompts.h"
#include "settings/ini_file.h"

namespace vantum::cleaning {

namespace {

// Item data role that holds a folder's path as raw bytes, so the display text converted from them
// is never used as the path itself.
constexpr int kPathRole = Qt::UserRole + 1;
// Upper limit on how many paths PathList spells out in one message.
constexpr int kShownProblems = 15;

// Creates an auto-raised tool button with an object name, label and tooltip, and appends it to the
// given row; the caller connects its clicked signal.
QToolButton* Button(QHBoxLayout* row, const char* name, const QString& text, const QString& hint) {
    auto* b = new QToolButton;
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    row->addWidget(b);
    return b;
}

// A message listing paths: the first few, then how many more.
QString PathList(const QString& head, const std::vector<std::string>& paths) {
    QString text = head;
    // Stops at the list size or kShownProblems, whichever is smaller; for 20 paths the first 15
    // follow the head, one per line.
    for (size_t i = 0; i < paths.size() && i < kShownProblems; ++i) text += QLatin1Char('\n') + gui::FromBytes(paths[i]);
    // The remainder line appears only past the limit: 20 paths add "... and 5 more", while 15 add
    // nothing.
    if (paths.size() > kShownProblems) text += QStringLiteral("\n... and %1 more").arg(paths.size() - kShownProblems);
    return text;
}

}  // namespace

// The constructor only builds widgets and wiring; the pattern and folder lists stay empty until
// LoadTempTypes and SetTempFolders fill them.
TempPage::TempPage(TempPageServices services, QWidget* parent) : QWidget(parent), s_(std::move(services)) {
    setObjectName(QStringLiteral("TempPage"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(2, 2, 2, 2);

    // Temp file types.
    auto* typesBox = new QGroupBox(QStringLiteral("Temp file types"));
    typesBox->setObjectName(QStringLiteral("GroupBox2"));
    auto* typesCol = new QVBoxLayout(typesBox);
    auto* typesBar = new QHBoxLayout;
    typesCol->addLayout(typesBar);
    typeList_ = new QTreeWidget;
    typeList_->setObjectName(QStringLiteral("tmpList"));
    typeList_->setHeaderLabels({QStringLiteral("ext"), QStringLiteral("description")});
    typeList_->setRootIsDecorated(false);
    typeList_->setColumnWidth(0, 60);
    typeList_->setColumnWidth(1, 200);
    typeList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    typesCol->addWidget(typeList_);
    connect(Button(typesBar, "ToolButton18", QStringLiteral("Check all"), QStringLiteral("check all items")), &QToolButton::clicked,
            this, [this] {
                // Check states live in column 0 of each top-level item, the same place TempTypes
                // reads them from.
                for (int i = 0; i < typeList_->topLevelItemCount(); ++i) typeList_->topLevelItem(i)->setCheckState(0, Qt::Checked);
            });
    connect(Button(typesBar, "ToolButton19", QStringLiteral("Uncheck all"), QStringLiteral("uncheck all items")),
            &QToolButton::clicked, this, [this] {
                for (int i = 0; i < typeList_->topLevelItemCount(); ++i) typeList_->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
            });
    // Row -1 tells EditTempType and AddTempType to append a new pattern instead of changing an
    // existing row.
    connect(Button(typesBar, "ToolButton27", QStringLiteral("Add"), QStringLiteral("add to list")), &QToolButton::clicked, this,
            [this] { EditTempType(-1); });
    connect(Button(typesBar, "ToolButton28", QStringLiteral("Delete"), QStringLiteral("delete from list")), &QToolButton::clicked,
            this, &TempPage::DeleteTempType);
    connect(Button(typesBar, "LinuxJunkButton", QStringLiteral("Add Linux junk types"),
                   QStringLiteral("Adds patterns of Linux leftovers (editor backups, swap files, core dumps),\nunchecked")),
            &QToolButton::clicked, this, &TempPage::AddLinuxJunkTypes);
    typesBar->addStretch(1);
    // A double-click edits that row in place: indexOfTopLevelItem gives the row that AddTempType
    // will overwrite.
    connect(typeList_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { EditTempType(typeList_->indexOfTopLevelItem(item)); });

    // Results.
    auto* resultsBox = new QGroupBox(QStringLiteral("List of temporary and 0 byte files"));
    resultsBox->setObjectName(QStringLiteral("GroupBox3"));
    auto* resultsCol = new QVBoxLayout(resultsBox);
    auto* resultsBar = new QHBoxLayout;
    resultsCol->addLayout(resultsBar);
    results_ = new CheckedResultsModel({{CheckedResultsModel::Field::Name, QStringLiteral("Filename"), 150},
                                        {CheckedResultsModel::Field::Folder, QStringLiteral("Folder"), 300},
                                        {CheckedResultsModel::Field::Size, QStringLiteral("Size of file"), 100}},
                                       this);
    results_->SetIcon(CheckedResultsModel::Field::Name, style()->standardIcon(QStyle::SP_FileIcon));
    results_->SetIcon(CheckedResultsModel::Field::Folder, style()->standardIcon(QStyle::SP_DirIcon));
    resultView_ = new QTreeView;
    resultView_->setObjectName(QStringLiteral("vsttemp"));
    resultView_->setModel(results_);
    resultView_->setRootIsDecorated(false);
    resultView_->setUniformRowHeights(true);
    resultView_->setSortingEnabled(true);
    resultView_->header()->setSortIndicatorShown(true);
    // Index -1 clears the sort indicator, so rows show in model order until a header is clicked;
    // Fill resets it the same way for each new result set.
    resultView_->header()->setSortIndicator(-1, Qt::AscendingOrder);
    resultView_->header()->setSectionsMovable(true);
    resultView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    resultView_->header()->setStretchLastSection(false);
    // Widths come from the column table passed to the model, in the same order as its columns.
    for (int c = 0; c < results_->columnCount(); ++c) resultView_->setColumnWidth(c, results_->Columns()[static_cast<size_t>(c)].width);
    resultView_->setContextMenuPolicy(Qt::CustomContextMenu);
    resultsCol->addWidget(resultView_);
    auto* popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("TempPopUp"));
    popup->addAction(QStringLiteral("Open in Explorer"), this, &TempPage::OpenSelectedInExplorer);
    connect(resultView_, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& pos) { popup->popup(resultView_->viewport()->mapToGlobal(pos)); });
    // A click may have toggled a check box, so the summary of checked files and bytes is
    // recomputed.
    connect(resultView_, &QAbstractItemView::clicked, this, [this] { UpdateTempSummary(); });
    // The model's request to show a folder goes straight to the window's explorer pane, but only
    // when the window supplied one.
    connect(results_, &CheckedResultsModel::showInPaneRequested, this, [this](const QString& folder) {
        if (s_.showInPane) s_.showInPane(folder);
    });

    connect(Button(resultsBar, "ToolButton36", QStringLiteral("List in root folder"),
                   QStringLiteral("List temp files in\r\nroot folder of size\r\ntree\r\nFirst Folder has to\r\nbe scanned")),
            &QToolButton::clicked, this, [this] { SearchTempFiles(true); });
    connect(Button(resultsBar, "ToolButton39", QStringLiteral("List in actual folder"),
                   QStringLiteral("List temp files in\r\nactual folder.\r\nGauge will not run\r\nto 100% then!\r\nFirst folder has to\r\nbe scanned")),
            &QToolButton::clicked, this, [this] { SearchTempFiles(false); });
    connect(Button(resultsBar, "ToolButton56", QStringLiteral("Find 0 byte files"), QStringLiteral("Find 0 byte files")),
            &QToolButton::clicked, this, &TempPage::SearchZeroByteFiles);
    connect(Button(resultsBar, "ToolButton20", QStringLiteral("Check all"), QStringLiteral("check all items")), &QToolButton::clicked,
            this, [this] {
                // Does nothing on an empty list, so the status bar keeps its current text.
                if (results_->Count() == 0) return;
                results_->CheckAll();
                UpdateTempSummary();
            });
    connect(Button(resultsBar, "ToolButton25", QStringLiteral("Uncheck all"), QStringLiteral("uncheck all items")),
            &QToolButton::clicked, this, [this] {
                if (results_->Count() == 0) return;
                results_->UncheckAll();
                UpdateTempSummary();
            });
    connect(Button(resultsBar, "InvertButton", QStringLiteral("Invert"), QStringLiteral("invert the checks")), &QToolButton::clicked,
            this, [this] {
                if (results_->Count() == 0) return;
                results_->InvertChecks();
                UpdateTempSummary();
            });
    connect(Button(resultsBar, "ToolButton15", QStringLiteral("Delete checked"), QStringLiteral("Delete checked\r\ntemp files in list")),
            &QToolButton::clicked, this, &TempPage::DeleteCheckedTempFiles);
    resultsBar->addStretch(1);

    // Folders with temporary files.
    auto* foldersBox = new QGroupBox(QStringLiteral("Directories with temporary files"));
    foldersBox->setObjectName(QStringLiteral("GroupBox4"));
    auto* foldersCol = new QVBoxLayout(foldersBox);
    auto* foldersBar = new QHBoxLayout;
    foldersCol->addLayout(foldersBar);
    folderList_ = new QListWidget;
    folderList_->setObjectName(QStringLiteral("TempListView"));
    folderList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    folderList_->setToolTip(QStringLiteral(
        "Add here directories with temporary files e.g. \r\nnetscape cache, temp etc.\r\nall files will be deleted bz pressing "
        "go hide traces\r\nif relevant edit box is checked.\r\n\r\nYou can also manually manipulate those files in\r\na single "
        "folder by pressing edit folder\r\n\r\nWith delete files you can delete all files in one selected\r\ndirectory"));
    foldersCol->addWidget(folderList_);
    connect(Button(foldersBar, "ToolButton21", QStringLiteral("+ Add"),
                   QStringLiteral("Add here directories with temporary files e.g. \r\ndocuments../..local files../temp")),
            &QToolButton::clicked, this, &TempPage::BrowseTempFolder);
    connect(Button(foldersBar, "ToolButton58", QStringLiteral("Add windows temp folders"), QStringLiteral("Adds standard windows temp folder")),
            &QToolButton::clicked, this, &TempPage::AddUserTempFolder);
    connect(Button(foldersBar, "ToolButton49", QStringLiteral("- Remove"), QStringLiteral("Delete selected directory from list")),
            &QToolButton::clicked, this, &TempPage::RemoveSelectedTempFolders);
    connect(Button(foldersBar, "ToolButton50", QStringLiteral("Delete files in temporary folde"),
                   QStringLiteral("Delete files in selected temporary folders.")),
            &QToolButton::clicked, this, &TempPage::AskAndCleanTempFolders);
    foldersBar->addStretch(1);
    // Opens the folder externally only when exactly one row is selected and the folder exists; the
    // shown text is used here, not the kPathRole bytes.
    connect(folderList_, &QListWidget::itemDoubleClicked, this, [this] {
        const auto selected = folderList_->selectedItems();
        if (selected.size() != 1) return;
        const QString path = selected.front()->text();
        if (gui::IsExistingFolder(path) && s_.openExternal) s_.openExternal(path);
    });

    // Stretch factors of 2:3:2 give the result list the largest share of the height.
    col->addWidget(typesBox, 2);
    col->addWidget(resultsBox, 3);
    col->addWidget(foldersBox, 2);
}

TempPage::~TempPage() = default;

// Prefers the rule from the services. Otherwise it builds this system's rule once, on first use,
// and keeps it in ownRule_ for the page's lifetime, so the returned reference stays valid.
const platform::ProtectedPaths& TempPage::Rule() {
    if (s_.protectedPaths) return *s_.protectedPaths;
    if (!ownRule_) ownRule_ = std::make_unique<platform::ProtectedPaths>(platform::ProtectedPaths::ForThisSystem());
    return *ownRule_;
}

bool TempPage::CanSearch() {
    // Both tree callbacks must exist and return a folder; a missing callback counts the same as a
    // tree that was not scanned.
    if (!s_.currentFolder || !s_.currentFolder() || !s_.topFolder || !s_.topFolder()) {
        s_.prompts->Message(QString::fromLatin1(kScanFirst));
        return false;
    }
    // A reloaded tree also blocks searching, with its own message, even when both folders are
    // present.
    if (s_.treeReloaded && s_.treeReloaded()) {
        s_.prompts->Message(QString::fromLatin1(kReloadedTree));
        return false;
    }
    return true;
}

// Moves each found file into a model item, checked by default, and carries dev, ino and mode over
// to the item; DeleteCheckedTempFiles later passes them to RecycleListed together with the path.
void TempPage::Fill(std::vector<FoundFile>&& files) {
    std::vector<CheckedResultsModel::Item> items;
    items.reserve(files.size());
    for (FoundFile& f : files)
        items.push_back({std::move(f.folder), std::move(f.name), f.size, {}, {}, true, f.dev, f.ino, f.mode});
    files.clear();
    // The sort indicator is cleared before the new items arrive, so the list starts in the order
    // the search produced.
    resultView_->header()->setSortIndicator(-1, Qt::AscendingOrder);
    results_->SetItems(std::move(items));
}

void TempPage::SearchTempFiles(bool fromTop) {
    if (!CanSearch()) return;
    // Cannot be null, because CanSearch has already checked that both callbacks return a folder.
    const TSizeFolder* start = fromTop ? s_.topFolder() : s_.currentFolder();
    if (s_.status) s_.status(QString::fromLatin1(kLookForTemp) + gui::FromBytes(start->Path()));
    // Only checked patterns take part; when none are checked, the search gets an empty pattern
    // list.
    std::vector<std::string> patterns;
    for (const TempType& t : TempTypes())
        if (t.checked) patterns.push_back(t.pattern);
    // The old rows go before the busy run, so the list never mixes earlier results with new ones.
    results_->Clear();
    FileSearchResult found;
    // found is read right after runBusy returns, so the search must have finished by then; the
    // lambda captures found, start and patterns by reference.
    s_.runBusy([&](ProgressSink& sink) { found = cleaning::SearchTempFiles(*start, patterns, sink); });
    Fill(std::move(found.files));
    UpdateTempSummary();
}

void TempPage::SearchZeroByteFiles() {
    if (!CanSearch()) return;
    // The zero-byte search always starts from the top folder, whatever the current folder is.
    const TSizeFolder* start = s_.topFolder();
    if (s_.status) s_.status(QString::fromLatin1(kLookForZero) + gui::FromBytes(start->Path()));
    results_->Clear();
    FileSearchResult found;
    s_.runBusy([&](ProgressSink& sink) { found = cleaning::SearchZeroByteFiles(*start, sink); });
    Fill(std::move(found.files));
    // Unlike the temp search, this shows the total row count rather than the checked-files
    // summary.
    if (s_.status) s_.status(QStringLiteral("Found: %1 files").arg(results_->Count()));
}

void TempPage::UpdateTempSummary() {
    // Checked bytes in MiB: 3,145,728 bytes give 3.00. The locale's decimal separator applies, and
    // rightJustified pads to six characters, so "3.00" becomes "  3.00".
    const double mb = static_cast<double>(results_->CheckedBytes()) / 1024.0 / 1024.0;
    const QString size = QLocale().toString(mb, 'f', 2).rightJustified(6, QLatin1Char(' '));
    if (s_.status)
        s_.status(QStringLiteral("Found: %1 files").arg(results_->CheckedCount()) + QStringLiteral("\n\r") +
                  QStringLiteral("TempSize : %1 Mb").arg(size));
}

void TempPage::DeleteCheckedTempFiles() {
    if (results_->Count() == 0) {
        s_.prompts->Message(QString::fromLatin1(kNoItemsListed));
        return;
    }
    // Nothing is removed unless the answer is Ok; Cancel or closing the prompt leaves the list
    // untouched.
    if (s_.prompts->Ask(QString::fromLatin1(kDeleteTempQuestion), Prompts::Buttons::OkCancel) != Prompts::Answer::Ok) return;
    // Snapshot of the checked rows; entries are built in the same order, so index i in
    // removal.removed maps back to rows[i].
    const std::vector<int> rows = results_->CheckedRows();
    std::vector<ListedEntry> entries;
    entries.reserve(rows.size());
    for (int r : rows) {
        const auto item = results_->ItemAt(r);
        // Folder and name are joined with nothing between them, so the stored folder carries its
        // trailing separator (OpenSelectedInExplorer strips it).
        entries.push_back({item.folder + item.name, item.dev, item.ino, item.mode});
    }
    ListedRemoval removal;
    s_.runBusy([&](ProgressSink& sink) { removal = RecycleListed(entries, s_.openFiles(), s_.fileOps, sink); });
    std::vector<int> gone;
    // Example: rows {2, 5, 9} with removal.removed {0, 2} delete model rows 2 and 9, while row 5
    // stays listed and checked.
    for (size_t i : removal.removed) gone.push_back(rows[i]);
    results_->RemoveRowsAt(std::move(gone));
    // Listeners hear of a change only when at least one file actually left.
    if (!removal.removed.empty()) emit filesChanged();
    if (!removal.inUse.empty()) s_.prompts->Message(PathList(QString::fromLatin1(kInUseNotDeleted), removal.inUse), Prompts::Kind::Warning);
    if (!removal.problems.empty()) s_.prompts->Message(PathList(QString::fromLatin1(kNotDeleted), removal.problems), Prompts::Kind::Warning);
    // Clears the checked-files summary from the status bar.
    if (s_.status) s_.status({});
}

void TempPage::OpenSelectedInExplorer() {
    const QModelIndexList rows = resultView_->selectionModel()->selectedRows();
    if (rows.size() != 1) {
        s_.prompts->Message(QString::fromLatin1(kNoItemSelected));
        return;
    }
    // The trailing separator is stripped before the existence check and before the folder is
    // handed on.
    const QString folder = gui::WithoutTrailingSlash(gui::FromBytes(results_->FolderAt(rows.front().row())));
    if (!gui::IsExistingFolder(folder)) return;
    // The window's setting chooses between the external file manager and the page's own explorer
    // pane; the pane is reached through the model's showInPaneRequested signal, wired in the
    // constructor.
    if (s_.useExternalExplorer && s_.useExternalExplorer()) {
        if (s_.openExternal) s_.openExternal(folder);
    } else {
        results_->RequestShowInPane(rows.front().row());
    }
}

void TempPage::LoadTempTypes() {
    // storedTypes_ becomes the baseline that TempTypesChanged compares against.
    storedTypes_ = cleaning::LoadTempTypes(s_.typesPath);
    SetTempTypes(storedTypes_);
}

bool TempPage::TempTypesChanged() const {
    const std::vector<TempType> now = TempTypes();
    // Compares pattern and description in order and ignores check states, so checking or
    // unchecking alone never counts as a change; lists of different length always do.
    return !std::equal(now.begin(), now.end(), storedTypes_.begin(), storedTypes_.end(),
                       [](const TempType& a, const TempType& b) { return a.pattern == b.pattern && a.description == b.description; });
}

bool TempPage::SaveTempTypes() {
    std::string error;
    const std::vector<TempType> types = TempTypes();
    if (cleaning::SaveTempTypes(s_.typesPath, types, &error)) {
        // The baseline moves only on success, so after a failed save the list still reports as
        // changed.
        storedTypes_ = types;
        return true;
    }
    s_.prompts->Message(gui::FromBytes(error), Prompts::Kind::Error);
    return false;
}

std::vector<TempType> TempPage::TempTypes() const {
    std::vector<TempType> out;
    for (int i = 0; i < typeList_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = typeList_->topLevelItem(i);
        // Reads in display order, taking the check state from column 0.
        out.push_back({item->text(0).toStdString(), item->text(1).toStdString(), item->checkState(0) == Qt::Checked});
    }
    return out;
}

void TempPage::SetTempTypes(const std::vector<TempType>& types) {
    typeList_->clear();
    for (const TempType& t : types) {
        auto* item = new QTreeWidgetItem(typeList_, {QString::fromStdString(t.pattern), QString::fromStdString(t.description)});
        // Each rebuilt item is made user-checkable, since a new QTreeWidgetItem lacks that flag.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, t.checked ? Qt::Checked : Qt::Unchecked);
    }
}

// Returns an empty string on success, or a reason the dialog can show. A row in range edits that
// row and keeps its check state; any other row, such as -1, appends an unchecked item.
QString TempPage::AddTempType(const QString& pattern, const QString& description, int row) {
    const std::vector<TempType> list = TempTypes();
    const std::string why = CheckNewPattern(pattern.toStdString(), list, row);
    if (!why.empty()) return QString::fromStdString(why);
    // The description has to be a value the ini storage can hold, so it is rejected here rather
    // than at save time.
    if (!settings::IniFile::IsStorableValue(description.toStdString()))
        return QStringLiteral("A description cannot begin or end with blanks or hold a line break.");
    if (row >= 0 && row < typeList_->topLevelItemCount()) {
        QTreeWidgetItem* item = typeList_->topLevelItem(row);
        item->setText(0, pattern);
        item->setText(1, description);
        return {};
    }
    auto* item = new QTreeWidgetItem(typeList_, {pattern, description});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    return {};
}

void TempPage::EditTempType(int row) {
    // The dialog calls AddTempType with its values; capturing row keeps the choice between editing
    // and adding.
    TempTypeDialog dialog([this, row](const QString& p, const QString& d) { return AddTempType(p, d, row); }, this);
    if (row >= 0) {
        const QTreeWidgetItem* item = typeList_->topLevelItem(row);
        // A row past the end returns before the dialog opens.
        if (!item) return;
        dialog.SetValues(item->text(0), item->text(1));
    }
    dialog.exec();
}

void TempPage::DeleteTempType() {
    const auto selected = typeList_->selectedItems();
    if (selected.size() != 1) {
        s_.prompts->Message(QString::fromLatin1(kNoItemSelected));
        return;
    }
    QTreeWidgetItem* item = selected.front();
    // Exactly one pattern must be selected; deleting the QTreeWidgetItem also removes it from the
    // list.
    if (s_.prompts->Ask(QStringLiteral("Do you really want to delete \n\r") + item->text(0) + QStringLiteral(" extension?"),
                        Prompts::Buttons::YesCancel) == Prompts::Answer::Yes)
        delete item;
}

void TempPage::AddLinuxJunkTypes() {
    // Each pattern goes through AddTempType's checks and lands unchecked; the returned reason is
    // dropped, so rejected patterns produce no message.
    for (const TempType& t : LinuxJunkTypes())
        AddTempType(QString::fromStdString(t.pattern), QString::fromStdString(t.description));  // listed ones stay as they are
}

std::vector<std::string> TempPage::TempFolders() const {
    std::vector<std::string> out;
    // Reads the kPathRole bytes rather than the shown text, so paths that don't convert cleanly to
    // display text round-trip unchanged.
    for (int i = 0; i < folderList_->count(); ++i) out.push_back(folderList_->item(i)->data(kPathRole).toByteArray().toStdString());
    return out;
}

void TempPage::SetTempFolders(const std::vector<std::string>& folders) {
    folderList_->clear();
    for (const std::string& f : folders) {
        auto* item = new QListWidgetItem(style()->standardIcon(QStyle::SP_DirIcon), gui::FromBytes(f), folderList_);
        // The display text is derived from the bytes, which are kept separately as the real path.
        item->setData(kPathRole, QByteArray::fromStdString(f));
    }
}

bool TempPage::AddTempFolder(const std::string& folder) {
    // A non-empty reason from CheckTempFolder against Rule() shows as a warning and leaves the
    // list as it was.
    const std::string why = CheckTempFolder(folder, Rule());
    if (!why.empty()) {
        s_.prompts->Message(gui::FromBytes(why), Prompts::Kind::Warning);
        return false;
    }
    auto folders = TempFolders();
    folders.push_back(folder);
    // Rebuilds the whole list with the new folder appended; only AddUserTempFolder checks for a
    // duplicate first.
    SetTempFolders(folders);
    return true;
}

void TempPage::BrowseTempFolder() {
    // The picker opens at the user's generic cache location.
    const QString start = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const auto chosen =
        s_.prompts->BrowseFolder(QStringLiteral("Select Directory with temp files, usually \"Local Settings/Temp\""), start);
    // A cancelled picker (no value) or an empty choice adds nothing.
    if (!chosen || chosen->isEmpty()) return;
    AddTempFolder(gui::ToBytes(gui::WithoutTrailingSlash(*chosen)));
}

void TempPage::AddUserTempFolder() {
    // Uses the services' temp folder, or Qt's temp path when none is given, always with a trailing
    // separator, so the byte comparison below matches earlier adds made through this button.
    const QString temp = gui::WithTrailingSlash(s_.tempFolder.isEmpty() ? QDir::tempPath() : s_.tempFolder);
    const std::string bytes = gui::ToBytes(temp);
    for (const std::string& f : TempFolders())
        if (f == bytes) return;
    AddTempFolder(bytes);
}

void TempPage::RemoveSelectedTempFolders() {
    for (QListWidgetItem* item : folderList_->selectedItems()) delete item;
}

void TempPage::AskAndCleanTempFolders() {
    if (s_.prompts->Ask(QString::fromLatin1(kCleanTempFoldersQuestion), Prompts::Buttons::YesCancel,
                        Prompts::Kind::Warning) == Prompts::Answer::Yes)
        CleanTempFolders(true);
}

// ask chooses between telling the user through dialogs and reporting silently through the returned
// CleanReport.
CleanReport TempPage::CleanTempFolders(bool ask) {
    const std::vector<std::string> folders = TempFolders();
    TempFolderClean clean;
    // The open-files snapshot is taken once, before the busy run, and is shared by the whole
    // clean.
    const OpenFiles open = s_.openFiles();
    s_.runBusy([&](ProgressSink& sink) { clean = cleaning::CleanTempFolders(folders, Rule(), open, s_.fileOps, sink); });
    if (!clean.report.removed.empty()) emit filesChanged();
    if (ask && !clean.refused.empty()) s_.prompts->Message(PathList({}, clean.refused).trimmed(), Prompts::Kind::Warning);
    // The log always tells the last clean: emptied first, then the files that stayed.
    std::string error;
    if (!s_.logPath.empty()) {
        // The temporary ofstream truncates the log and closes at the end of the statement, so a
        // clean with nothing left in use leaves an empty log.
        std::ofstream(s_.logPath, std::ios::trunc);
        if (!clean.notDone.empty() && !WriteInUseLog(s_.logPath, clean.notDone, &error)) {
            if (ask) s_.prompts->Message(gui::FromBytes(error), Prompts::Kind::Error);
            else clean.report.skipped.push_back(error);
        }
    }
    // Offers to open the log only when ask is set, something stayed in use, the log was written
    // without error, and an opener exists.
    if (!clean.notDone.empty() && ask && error.empty() && !s_.logPath.empty() &&
        s_.prompts->Ask(QString::fromLatin1(kOpenInUseLogQuestion), Prompts::Buttons::YesNo, Prompts::Kind::Warning) ==
            Prompts::Answer::Yes &&
        s_.openExternal)
        s_.openExternal(gui::FromBytes(s_.logPath));
    if (s_.status) s_.status({});
    return clean.report;
}

// Uses the same folders, rule and open-files snapshot as CleanTempFolders, but calls
// cleaning::PreviewTempFolders, which is passed no file operations. It writes no log, emits no
// filesChanged and shows no dialogs; it only clears the status bar and returns the report.
CleanReport TempPage::PreviewTempFolders() {
    const std::vector<std::string> folders = TempFolders();
    TempFolderClean preview;
    const OpenFiles open = s_.openFiles();
    s_.runBusy([&](ProgressSink& sink) { preview = cleaning::PreviewTempFolders(folders, Rule(), open, sink); });
    if (s_.status) s_.status({});
    return preview.report;
}

}  // namespace vantum::cleaning
