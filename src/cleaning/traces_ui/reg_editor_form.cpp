/*
 * Hosts one EditableList in a dialog, with a toolbar and a pop-up menu that drive delete, add,
 * backup and restore. Each command calls the source and then Fill, which rebuilds the tree from
 * Rows, so the view shows what the source holds after the change even when the change stopped
 * partway. Each row keeps the source's stored key in its column 0 data, because Delete and FileOf
 * take those bytes rather than the shown name. Title, column widths and colour are kept in fields
 * and applied in showEvent, so they must be set before the dialog is shown. Asking for an entry
 * and showing a file both go through replaceable function objects.
 */
#include "cleaning/traces_ui/reg_editor_form.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "cleaning/traces_ui/add_reg_key_form.h"
#include "gui/prompts.h"

namespace vantum::cleaning {

namespace {

// Holds the row's stored key as bytes, which can differ from the name shown in the column.
constexpr int kKeyRole = Qt::UserRole;

// The column sorted last and its direction, shared by every editor for the run of the program.
int g_sortColumn = -1;
bool g_sortAscending = true;

}  // namespace

TRegEditorForm::TRegEditorForm(std::unique_ptr<EditableList> source, Prompts& prompts, QWidget* parent)
    : QDialog(parent), source_(std::move(source)), prompts_(prompts) {
    setObjectName(QStringLiteral("RegEditorForm"));
    resize(760, 420);

    auto* bar = new QToolBar;
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto* backup = bar->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Backup"));
    backup->setObjectName(QStringLiteral("ToolButton1"));
    backup->setToolTip(QStringLiteral("Backup this section of the registry.\r\nThe section contains all the values \r\n"
                                      "in this editor window"));
    connect(backup, &QAction::triggered, this, &TRegEditorForm::BackupKey);
    auto* restore = bar->addAction(style()->standardIcon(QStyle::SP_DialogOpenButton), QStringLiteral("Restore"));
    restore->setObjectName(QStringLiteral("ToolButton2"));
    restore->setToolTip(QStringLiteral("Restore Backup"));
    connect(restore, &QAction::triggered, this, &TRegEditorForm::RestoreBackup);
    // Delete and Add are built as standalone actions so the same objects can serve the toolbar,
    // the list's shortcut and the pop-up menu.
    actDelKey_ = new QAction(style()->standardIcon(QStyle::SP_TrashIcon), QStringLiteral("Delete Key"), this);
    actDelKey_->setObjectName(QStringLiteral("actDelKey"));
    actDelKey_->setToolTip(QStringLiteral("Delete current Registry Key and Value"));
    actDelKey_->setShortcut(QKeySequence::Delete);
    // WidgetWithChildrenShortcut limits the Delete key to the widgets holding this action, which
    // are the toolbar and the list, so it does not fire while the user types elsewhere.
    actDelKey_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(actDelKey_, &QAction::triggered, this, &TRegEditorForm::DeleteSelected);
    bar->addAction(actDelKey_);
    // widgetForAction returns the button made for the action, and that button exists only after
    // addAction.
    if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(actDelKey_))) b->setObjectName(QStringLiteral("ToolButton3"));
    actAdd_ = new QAction(QStringLiteral("Add Key"), this);
    actAdd_->setObjectName(QStringLiteral("A1"));
    connect(actAdd_, &QAction::triggered, this, &TRegEditorForm::AddEntry);
    bar->addAction(actAdd_);

    list_ = new QTreeWidget;
    list_->setObjectName(QStringLiteral("ListView1"));
    list_->setColumnCount(3);
    // All three captions start empty; the first two are set through SetFirstColCaption and
    // SetSecondColCaption, and the third column stays unnamed.
    list_->setHeaderLabels({QString(), QString(), QString()});
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setAllColumnsShowFocus(true);
    list_->setUniformRowHeights(true);
    list_->setToolTip(QString::fromLatin1(kRegListHint));
    // Header clicks go to SortByColumn; the tree's own sorting is never turned on.
    list_->header()->setSectionsClickable(true);
    list_->header()->setStretchLastSection(true);
    list_->addAction(actDelKey_);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(actDelKey_);
        menu.addAction(actAdd_);
        menu.exec(list_->viewport()->mapToGlobal(at));
    });
    connect(list_->header(), &QHeaderView::sectionClicked, this, &TRegEditorForm::SortByColumn);
    // A double click passes the row's position, and ShowRowFile rebuilds the row from the item at
    // that position.
    connect(list_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { ShowRowFile(list_->indexOfTopLevelItem(item)); });

    auto* statusBar = new QStatusBar;
    statusBar->setObjectName(QStringLiteral("StatusBar1"));
    statusBar->setSizeGripEnabled(false);
    status_ = new QLabel;
    // Plain text, so a key or path that contains markup characters is shown exactly as written.
    status_->setTextFormat(Qt::PlainText);
    statusBar->addWidget(status_, 1);

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(bar);
    col->addWidget(list_, 1);
    col->addWidget(statusBar);

    // The default entry dialog offers the given name and value as examples; a cancelled dialog
    // yields nullopt, which makes AddEntry stop.
    askEntry_ = [this](const QString& exName, const QString& exValue) -> std::optional<std::pair<QString, QString>> {
        TAdd_Reg_Key_Form form(prompts_, this);
        form.SetExamples(exName, exValue);
        if (form.exec() != QDialog::Accepted) return std::nullopt;
        return std::make_pair(form.NewKey(), form.NewValue());
    };
    showFile_ = [](const QString& file) {
        // The folder, not the file: opening a file could start it (a script, a .desktop entry).
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
    };
}

TRegEditorForm::~TRegEditorForm() = default;

void TRegEditorForm::SetFirstColCaption(const QString& caption) { list_->headerItem()->setText(0, caption); }
void TRegEditorForm::SetSecondColCaption(const QString& caption) { list_->headerItem()->setText(1, caption); }

void TRegEditorForm::SetBackCol(const QColor& colour) {
    backCol_ = colour;
    ApplyColour();
}

bool TRegEditorForm::SetValueType(TValueType type) {
    // The source decides first. Add is then enabled only in value-list mode, and its tooltip says
    // why when it is not; the rows are not refilled here.
    if (!source_->SetValueType(type)) return false;
    const bool values = type == TValueType::vtValueList;
    actAdd_->setEnabled(values);
    actAdd_->setToolTip(values ? QString() : QStringLiteral("Entries are added to lists of values only"));
    return true;
}

QString TRegEditorForm::Where() const {
    const QString location = source_->Location();
    // With no Location, the root and key are joined by a backslash, so root HKCU and key
    // Software\Foo give HKCU\Software\Foo.
    return location.isEmpty() ? rootName_ + QLatin1Char('\\') + key_ : location;
}

void TRegEditorForm::ApplyColour() {
    // A default QColor is invalid, so until SetBackCol is called both palettes keep their style
    // colours.
    if (!backCol_.isValid()) return;
    // Window and Base are both set so that the dialog's background and the tree's item area get
    // the same colour.
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(list_)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, backCol_);
        p.setColor(QPalette::Base, backCol_);
        w->setPalette(p);
        w->setAutoFillBackground(true);
    }
}

void TRegEditorForm::showEvent(QShowEvent* event) {
    // Every show refills the rows from the source and applies the stored title, column widths,
    // status text and colour.
    setWindowTitle(title_);
    Fill();
    list_->setColumnWidth(0, firstWidth_);
    list_->setColumnWidth(1, secondWidth_);
    status_->setText(Where());
    ApplyColour();
    QDialog::showEvent(event);
}

bool TRegEditorForm::event(QEvent* event) {
    // On each activation the status text is taken again from the source's Location.
    if (event->type() == QEvent::WindowActivate) {
        status_->setText(Where());
        ApplyColour();
    }
    return QDialog::event(event);
}

void TRegEditorForm::Fill() {
    list_->setUpdatesEnabled(false);
    // The rows are read anew and placed in the order Rows returns them.
    list_->clear();
    QList<QTreeWidgetItem*> items;
    for (const auto& row : source_->Rows()) {
        auto* item = new QTreeWidgetItem({row.name, row.data, QString()});
        item->setData(0, kKeyRole, QByteArray::fromStdString(row.key));
        // The whole data text goes into the tooltip, because the second column can be narrower
        // than the text.
        item->setToolTip(1, row.data);
        items << item;
    }
    list_->addTopLevelItems(items);
    list_->setUpdatesEnabled(true);
}

void TRegEditorForm::DeleteSelected() {
    std::vector<std::string> keys;
    // The selected rows give their stored keys, in display order.
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
        if (QTreeWidgetItem* item = list_->topLevelItem(i); item->isSelected())
            keys.push_back(item->data(0, kKeyRole).toByteArray().toStdString());
    if (keys.empty()) {
        prompts_.Message(QString::fromLatin1(kRegNothingSelected), Prompts::Kind::Information);
        return;
    }
    // Key-list mode asks its own question and confirms a successful deletion; value lists report
    // failures only.
    const bool keyList = ValueType() == TValueType::vtKeyList;
    const char* question = keyList ? kRegDeleteUninstallQuestion : kRegDeleteQuestion;
    if (prompts_.Ask(QString::fromLatin1(question), Prompts::Buttons::OkCancel, Prompts::Kind::Warning) !=
        Prompts::Answer::Ok)
        return;
    QString error;
    const bool ok = source_->Delete(keys, &error);
    // The list is refilled even when Delete failed, so rows that were removed before the error
    // disappear and the rest stay.
    Fill();
    if (!ok) prompts_.Message(error, Prompts::Kind::Error);
    else if (keyList) prompts_.Message(QString::fromLatin1(kRegKeysDeleted), Prompts::Kind::Information);
}

void TRegEditorForm::AddEntry() {
    QString exName, exValue;
    // The examples come from the last row as currently shown, which after a sort need not be the
    // source's last entry.
    if (const int n = list_->topLevelItemCount(); n > 0) {
        exName = list_->topLevelItem(n - 1)->text(0);
        exValue = list_->topLevelItem(n - 1)->text(1);
    }
    const auto entry = askEntry_(exName, exValue);
    if (!entry) return;
    QString error;
    // The name is trimmed of surrounding spaces; the value is passed exactly as typed.
    const bool ok = source_->Add(entry->first.trimmed(), entry->second, &error);
    Fill();
    if (!ok) prompts_.Message(QStringLiteral("The entry could not be added: %1").arg(error), Prompts::Kind::Error);
}

void TRegEditorForm::BackupKey() {
    QString file, error;
    // backupPath_ is the stem that the source extends into a file name, and the name it chose
    // comes back in file.
    if (!source_->Backup(backupPath_, &file, &error)) {
        prompts_.Message(QStringLiteral("The backup could not be written: %1").arg(error), Prompts::Kind::Error);
        return;
    }
    prompts_.Message(QStringLiteral("Registry backup of section\n\r") + key_ + QStringLiteral("\n\r") +
                         QStringLiteral("successfully created") + QStringLiteral("\n\n") + file,
                     Prompts::Kind::Information);
}

void TRegEditorForm::RestoreBackup() {
    // The open dialog starts in the folder of the backup stem.
    auto choice = prompts_.OpenFile(QStringLiteral("Restore Backup"), QStringLiteral("*.reg|*.reg"), QStringLiteral("reg"),
                                    QFileInfo(backupPath_).absolutePath());
    if (!choice) return;
    QString error;
    // PlanRestore keeps its plan inside the source, and ApplyRestore below applies that kept plan,
    // so the two calls must follow each other for the same file.
    auto plan = source_->PlanRestore(choice->path, &error);
    if (!plan) {
        prompts_.Message(QStringLiteral("This backup cannot be restored here: %1").arg(error), Prompts::Kind::Error);
        return;
    }
    // An empty plan means the file would change nothing, so no question is asked.
    if (plan->isEmpty()) {
        prompts_.Message(QStringLiteral("The backup holds nothing that differs from the list."), Prompts::Kind::Information);
        return;
    }
    // At most 40 planned changes are listed; with 55 of them, the question shows 40 lines and then
    // "... and 15 more".
    constexpr int kShown = 40;
    QStringList shown = plan->mid(0, kShown);
    if (plan->size() > kShown) shown << QStringLiteral("... and %1 more").arg(plan->size() - kShown);
    const QString question = QStringLiteral("Restoring %1 will write to %2:\n\n%3\n\nDo you want to proceed?")
                                 .arg(QFileInfo(choice->path).fileName(), Where(), shown.join(QLatin1Char('\n')));
    if (prompts_.Ask(question, Prompts::Buttons::YesCancel, Prompts::Kind::Warning) != Prompts::Answer::Yes) return;
    const bool ok = source_->ApplyRestore(&error);
    // The list is refilled whether or not the restore finished.
    Fill();
    if (!ok) prompts_.Message(QStringLiteral("The backup was not restored completely: %1").arg(error), Prompts::Kind::Error);
}

void TRegEditorForm::SortByColumn(int column) {
    if (column < 0 || column > 1) return;  // the third column is empty
    // Clicking the sorted column again flips the direction. A different column, or the first click
    // in the run when g_sortColumn is still -1, sorts ascending; for example, clicks on 0, 0 and 1
    // give ascending, descending and ascending.
    if (column == g_sortColumn) {
        g_sortAscending = !g_sortAscending;
    } else {
        g_sortAscending = true;
        g_sortColumn = column;
    }
    list_->setUpdatesEnabled(false);
    QList<QTreeWidgetItem*> items;
    while (list_->topLevelItemCount() > 0) items << list_->takeTopLevelItem(0);
    const bool ascending = g_sortAscending;
    // stable_sort keeps rows with equal text in their previous order; localeAwareCompare orders
    // them by the user's locale.
    std::stable_sort(items.begin(), items.end(), [column, ascending](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        const int c = QString::localeAwareCompare(a->text(column), b->text(column));
        return ascending ? c < 0 : c > 0;
    });
    list_->addTopLevelItems(items);
    list_->setUpdatesEnabled(true);
}

void TRegEditorForm::ShowRowFile(int row) {
    // topLevelItem returns null for a row out of range, such as the -1 that indexOfTopLevelItem
    // gives for an unknown item.
    QTreeWidgetItem* item = list_->topLevelItem(row);
    if (!item) return;
    // The row is rebuilt from the texts the item shows plus its stored key, and that is what
    // FileOf receives.
    const EditableList::Row r{item->text(0), item->text(1), item->data(0, kKeyRole).toByteArray().toStdString()};
    const QString file = source_->FileOf(r);
    // An empty result means the row names no file, so the user is told instead of the shower being
    // called.
    if (file.isEmpty()) {
        prompts_.Message(QStringLiteral("This entry names no file that could be shown."), Prompts::Kind::Information);
        return;
    }
    showFile_(file);
}

}  // namespace vantum::cleaning
