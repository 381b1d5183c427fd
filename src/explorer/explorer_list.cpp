/*
 * Builds the pane's file list, where one PaneModel is shown by a details tree view and an icon
 * list view stacked on each other. The two views share one selection model, so changing style
 * keeps the selection, and the selection calls read it from the details view. Both views get the
 * same edit and drag setup, this widget's key filter, and the same open and click signals.
 * SetFolder hands the path to the model. A selection asked for while the model is loading is held
 * in pendingSelection_ and applied when folderLoaded fires. The same signal shows or hides the
 * unreadable-folder label.
 */
#include "explorer/explorer_list.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "gui/path_text.h"

namespace vantum::explorer {

namespace {

// Editing starts only on the edit key or a click on an already selected item, so a single click on
// a new row selects it instead of renaming. Drops are enabled on the viewport because drop events
// arrive there, not on the view.
void SetUpView(QAbstractItemView* v) {
    v->setSelectionMode(QAbstractItemView::ExtendedSelection);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    v->setDragEnabled(true);
    v->setDragDropMode(QAbstractItemView::DragDrop);
    v->setDefaultDropAction(Qt::CopyAction);
    v->setAcceptDrops(true);
    v->viewport()->setAcceptDrops(true);
}

}  // namespace

ExplorerList::ExplorerList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ExplLV"));
    model_ = new PaneModel(this);
    model_->setObjectName(QStringLiteral("ExplLVModel"));
    details_ = new QTreeView;
    details_->setObjectName(QStringLiteral("ExplLVDetails"));
    details_->setModel(model_);
    details_->setRootIsDecorated(false);
    details_->setAllColumnsShowFocus(true);
    details_->setItemsExpandable(false);
    details_->setUniformRowHeights(true);
    details_->setSortingEnabled(true);
    // The list starts sorted by name column, ascending; header clicks change column and direction.
    details_->sortByColumn(0, Qt::AscendingOrder);
    details_->header()->setSectionsClickable(true);
    details_->header()->setSortIndicatorShown(true);
    details_->setColumnWidth(0, 260);
    icons_ = new QListView;
    icons_->setObjectName(QStringLiteral("ExplLVIcons"));
    icons_->setModel(model_);
    // Sharing the details view's selection model keeps one selection for both styles;
    // SelectedPaths and SelectPaths rely on this.
    icons_->setSelectionModel(details_->selectionModel());
    icons_->setUniformItemSizes(true);
    icons_->setResizeMode(QListView::Adjust);
    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(details_), static_cast<QAbstractItemView*>(icons_)}) {
        SetUpView(v);
        // The filter sits on the views themselves, where key presses go; drag events on their
        // viewports are filtered elsewhere.
        v->installEventFilter(this);
        connect(v, &QAbstractItemView::doubleClicked, this,
                [this](const QModelIndex& i) { emit itemOpened(model_->filePath(i)); });
        connect(v, &QAbstractItemView::clicked, this, &ExplorerList::Clicked);
    }
    // An unreadable folder says why instead of looking empty.
    unreadable_ = new QLabel;
    unreadable_->setObjectName(QStringLiteral("ExplLVUnreadable"));
    unreadable_->setWordWrap(true);
    unreadable_->setMargin(6);
    unreadable_->hide();
    // Runs on every load, so the label shows or hides anew for each folder; an empty LoadError
    // means the folder was read.
    connect(model_, &PaneModel::folderLoaded, this, [this] {
        const QString why = model_->LoadError();
        unreadable_->setText(QStringLiteral("This folder cannot be read: %1").arg(why));
        unreadable_->setVisible(!why.isEmpty());
        // The pending list is taken out before SelectPaths runs, so one request is not applied
        // again on a later load.
        if (!pendingSelection_.isEmpty()) SelectPaths(std::exchange(pendingSelection_, {}));
    });
    stack_ = new QStackedWidget;
    stack_->addWidget(details_);
    stack_->addWidget(icons_);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(unreadable_);
    col->addWidget(stack_);
    setToolTip(QStringLiteral("Hidden items (names beginning with \".\") are shown too"));
}

void ExplorerList::SetFolder(const QString& path) {
    // Asking for the folder already shown does nothing: the selection survives and the model is
    // not reloaded.
    if (path.isEmpty()) return;
    if (path == folder_) return;
    folder_ = path;
    // A selection waiting for the previous folder is dropped, since its paths belong there.
    pendingSelection_.clear();
    details_->selectionModel()->clear();
    model_->SetFolder(path);
}

void ExplorerList::Refresh() { model_->Refresh(); }

// Details only switches the stack; the icon view keeps the settings of the last icon style. Big
// uses icon mode with 48-pixel icons in a 96x80 grid, and Small and List use 16-pixel list mode,
// flowing left to right or top to bottom.
void ExplorerList::SetViewStyle(ViewStyle style) {
    style_ = style;
    if (style == ViewStyle::Details) {
        stack_->setCurrentWidget(details_);
        return;
    }
    const bool big = style == ViewStyle::Big;
    icons_->setViewMode(big ? QListView::IconMode : QListView::ListMode);
    icons_->setIconSize(big ? QSize(48, 48) : QSize(16, 16));
    // An empty QSize removes the grid that Big set.
    icons_->setGridSize(big ? QSize(96, 80) : QSize());
    icons_->setWordWrap(big);
    icons_->setFlow(style == ViewStyle::List ? QListView::TopToBottom : QListView::LeftToRight);
    icons_->setWrapping(true);
    icons_->setMovement(QListView::Static);
    icons_->setDragEnabled(true);
    stack_->setCurrentWidget(icons_);
}

QAbstractItemView* ExplorerList::CurrentView() const {
    // Picks by style_, which SetViewStyle sets before switching the stack.
    return style_ == ViewStyle::Details ? static_cast<QAbstractItemView*>(details_) : icons_;
}

std::vector<std::string> ExplorerList::SelectedPaths() const {
    // selectedRows(0) gives one index per selected row, whichever columns are selected.
    QModelIndexList rows = details_->selectionModel()->selectedRows(0);
    // Sorting by row gives the order the rows have in the model, not the order they were picked
    // in.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<std::string> out;
    for (const QModelIndex& i : rows) out.push_back(gui::ToBytes(model_->filePath(i)));
    return out;
}

// While the model loads, the paths replace any earlier waiting request. Otherwise the selection is
// cleared first, so an empty list or paths that are all missing leave nothing selected.
void ExplorerList::SelectPaths(const QStringList& paths) {
    if (model_->Loading()) {
        pendingSelection_ = paths;
        return;
    }
    QItemSelectionModel* sel = details_->selectionModel();
    sel->clear();
    for (const QString& p : paths) {
        const QModelIndex i = model_->index(p);
        if (!i.isValid()) continue;
        sel->select(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // NoUpdate moves the current item without touching the selection; the last present path
        // ends up current.
        sel->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    }
}

void ExplorerList::RenameCurrent() {
    QAbstractItemView* v = CurrentView();
    const QModelIndex i = v->currentIndex();
    // Column 0 holds the name, so renaming works even when the current cell is in another column.
    if (i.isValid()) v->edit(i.siblingAtColumn(0));
}

void ExplorerList::Clicked(const QModelIndex& index) {
    // Only folders are reported; a click on a file only selects it.
    if (model_->isDir(index)) emit folderClicked(model_->filePath(index));
}

// Only key presses on the two views are handled here; everything else goes to the base filter.
bool ExplorerList::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || (watched != details_ && watched != icons_))
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Keypad keys carry KeypadModifier, so masking it lets keypad Enter and Delete count as
    // unmodified.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Delete:
        if (mods == Qt::NoModifier || mods == Qt::ShiftModifier) {
            emit deletePressed(mods == Qt::ShiftModifier);
            return true;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Without a current item, Enter falls through to the key-sequence checks and the view.
        if (mods == Qt::NoModifier && CurrentView()->currentIndex().isValid()) {
            emit itemOpened(model_->filePath(CurrentView()->currentIndex()));
            return true;
        }
        break;
    case Qt::Key_Backspace:
        if (mods == Qt::NoModifier) {
            emit parentPressed();
            return true;
        }
        break;
    case Qt::Key_F2:
        // F2 is consumed with any modifiers, even when there is no current item to rename.
        RenameCurrent();
        return true;
    default:
        break;
    }
    // Keys the switch let through are checked against the platform's copy, cut and paste
    // sequences.
    if (key->matches(QKeySequence::Copy)) emit copyPressed(false);
    else if (key->matches(QKeySequence::Cut)) emit copyPressed(true);
    else if (key->matches(QKeySequence::Paste)) emit pastePressed();
    else return QWidget::eventFilter(watched, event);
    // Every handled key is consumed, so the view does not also act on it.
    return true;
}

}  // namespace vantum::explorer
