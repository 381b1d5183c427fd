/*
 * Shows the entries loaded by LoadRecentDocuments in a sortable four-column tree and removes the
 * picked ones through DeleteRecentDocuments. Each row carries the index of its entry in docs_, so
 * the rows can be sorted freely and still be mapped back. That mapping only holds while docs_ and
 * the tree come from the same Reload, which is why every deletion is followed by a fresh Reload.
 * Reload also runs each time the dialog is shown. The context menu and the Delete key lead to
 * DeleteSelected, and the Find shortcut leads to SearchAndSelect, which only adds rows to the
 * current selection.
 */
#include "cleaning/traces_ui/recent_files_form.h"

#include <QAction>
#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "gui/path_text.h"
#include "gui/prompts.h"

namespace vantum::cleaning {

namespace {

// Column 0 of each row holds the entry's index in docs_.items, and that index stays correct
// however the tree is sorted.
constexpr int kIndexRole = Qt::UserRole;
// The longest list shown in one message; lines beyond it are only counted.
constexpr int kMessageLines = 30;

// Joins at most kMessageLines lines with CRLF, so 45 lines give the first 30 followed by a last
// line "... and 15 more".
QString ShortList(const QStringList& lines) {
    QStringList shown = lines.mid(0, kMessageLines);
    if (lines.size() > kMessageLines) shown << QStringLiteral("... and %1 more").arg(lines.size() - kMessageLines);
    return shown.join(QStringLiteral("\r\n"));
}

// ISO 8601 in UTC as the lists write it, shown in local time.
QString DateText(const std::string& iso) {
    QDateTime t = QDateTime::fromString(QString::fromStdString(iso), Qt::ISODateWithMs);
    // Text that is not valid ISO 8601 is shown as it was read, so no entry loses its date column.
    if (!t.isValid()) return QString::fromStdString(iso);
    return t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
}

}  // namespace

TRecentFiles::TRecentFiles(Prompts& prompts, std::string dataHome, std::string home, QWidget* parent)
    : QDialog(parent), prompts_(prompts), dataHome_(std::move(dataHome)), home_(std::move(home)) {
    setObjectName(QStringLiteral("RecentFiles"));
    setWindowTitle(QStringLiteral("List of shortcuts to recent used files"));
    resize(820, 460);

    list_ = new QTreeWidget;
    list_->setObjectName(QStringLiteral("Templist"));
    list_->setHeaderLabels({QStringLiteral("Document"), QStringLiteral("Title"), QStringLiteral("Date"),
                            QStringLiteral("List")});
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setAllColumnsShowFocus(true);
    list_->setUniformRowHeights(true);
    list_->setSortingEnabled(true);
    // Rows start out newest first; the shown yyyy-MM-dd hh:mm format sorts by time even when
    // compared as plain text.
    list_->sortByColumn(2, Qt::DescendingOrder);
    list_->setToolTip(QStringLiteral("Select multiple entries.\r\nRight mouse click to open context menu\r\n"
                                     "Delete removes the entries from the list"));
    list_->header()->resizeSection(0, 420);
    list_->header()->resizeSection(1, 160);
    list_->header()->resizeSection(2, 130);

    auto* del = new QAction(QStringLiteral("Delete selected shortcuts"), this);
    del->setObjectName(QStringLiteral("Deleteselected1"));
    connect(del, &QAction::triggered, this, &TRecentFiles::DeleteSelected);
    auto* search = new QAction(QStringLiteral("Search and select"), this);
    search->setObjectName(QStringLiteral("Searchandselect1"));
    search->setShortcut(QKeySequence::Find);
    connect(search, &QAction::triggered, this, &TRecentFiles::SearchAndSelect);
    // The action is added to the dialog so its Find shortcut works without opening the menu; the
    // delete action has no shortcut of its own and is reached through the menu or keyReleaseEvent.
    addAction(search);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Both actions are owned by the dialog and shared by every menu built here; the menu itself
    // lives only for the duration of exec.
    connect(list_, &QWidget::customContextMenuRequested, this, [this, del, search](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(del);
        menu.addAction(search);
        menu.exec(list_->viewport()->mapToGlobal(at));
    });

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(list_);
}

void TRecentFiles::showEvent(QShowEvent* event) {
    // Reading again on each show brings the list up to date every time the dialog opens.
    Reload();
    QDialog::showEvent(event);
}

void TRecentFiles::keyReleaseEvent(QKeyEvent* event) {
    // This acts only while the tree has focus, so a Delete key typed in any other control passes
    // through to the base class.
    if (event->key() == Qt::Key_Delete && list_->hasFocus()) {
        DeleteSelected();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

void TRecentFiles::Reload() {
    docs_ = LoadRecentDocuments(dataHome_, home_);
    list_->setUpdatesEnabled(false);
    // Sorting stays off while the tree is filled, so rows are not re-sorted after each insert;
    // turning it back on sorts once by the current column.
    list_->setSortingEnabled(false);
    list_->clear();
    QList<QTreeWidgetItem*> items;
    for (size_t i = 0; i < docs_.items.size(); ++i) {
        const RecentDocument& d = docs_.items[i];
        const bool kde = d.source == RecentDocument::Source::KdeDesktopFile;
        auto* item = new QTreeWidgetItem({gui::FromBytes(d.target), QString::fromStdString(d.title), DateText(d.date),
                                          kde ? QStringLiteral("KDE") : QStringLiteral("recently-used.xbel")});
        item->setData(0, kIndexRole, static_cast<qulonglong>(i));
        item->setToolTip(0, gui::FromBytes(kde ? d.file : d.uri));
        items << item;
    }
    list_->addTopLevelItems(items);
    list_->setSortingEnabled(true);
    list_->setUpdatesEnabled(true);
    // A read failure is reported only after whatever could be loaded has been shown.
    if (!docs_.xbelError.empty())
        prompts_.Message(QStringLiteral("The list of recent documents cannot be read: %1")
                             .arg(gui::FromBytes(docs_.xbelError)),
                         Prompts::Kind::Warning);
}

void TRecentFiles::DeleteSelected() {
    std::vector<size_t> chosen;
    QStringList paths;
    // The loop walks the rows in display order; it is the stored index, not the row's position,
    // that names the entry.
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list_->topLevelItem(i);
        if (!item->isSelected()) continue;
        chosen.push_back(item->data(0, kIndexRole).toULongLong());
        paths << item->text(0);
    }
    if (chosen.empty()) {
        prompts_.Message(QString::fromLatin1(kRecentNothingSelected), Prompts::Kind::Information);
        return;
    }
    const QString question = QString::fromLatin1(kRecentDeleteQuestion) + ShortList(paths) +
                             QStringLiteral("\r\n\r\nDo you want to proceed?");
    if (prompts_.Ask(question, Prompts::Buttons::YesCancel, Prompts::Kind::Warning) != Prompts::Answer::Yes) return;
    // chosen holds indices into the docs_ this tree was built from, so they have to be used before
    // the Reload below replaces docs_.
    const CleanReport report = DeleteRecentDocuments(docs_, chosen);
    Reload();
    // Only a partial removal is reported; each text in skipped is listed, at most 30 of them.
    if (!report.skipped.empty()) {
        QStringList why;
        for (const auto& s : report.skipped) why << gui::FromBytes(s);
        prompts_.Message(QStringLiteral("%1 of %2 entries were removed; left:\r\n%3")
                             .arg(report.items)
                             .arg(chosen.size())
                             .arg(ShortList(why)),
                         Prompts::Kind::Warning);
    }
}

void TRecentFiles::SearchAndSelect() {
    const std::optional<QString> text =
        prompts_.Input(QStringLiteral("Search occurances"), QStringLiteral("Search string:"), QString());
    // Cancelling and empty input both do nothing.
    if (!text || text->isEmpty()) return;
    const std::vector<size_t> found = SearchRecentDocuments(docs_, gui::ToBytes(*text));
    if (found.empty()) return;
    // A flag per entry turns the found indices into a lookup, so each row is checked only once;
    // matching rows are added to the current selection, which is never cleared here.
    std::vector<bool> hit(docs_.items.size());
    for (size_t i : found) hit[i] = true;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list_->topLevelItem(i);
        const size_t index = item->data(0, kIndexRole).toULongLong();
        if (index < hit.size() && hit[index]) item->setSelected(true);
    }
}

}  // namespace vantum::cleaning
