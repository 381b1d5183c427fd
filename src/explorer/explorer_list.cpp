#include "explorer/explorer_list.h"

#include <QDir>
#include <QFileIconProvider>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMimeData>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "explorer/file_clipboard.h"
#include "explorer/pane_rules.h"
#include "gui/path_text.h"

namespace vantum::explorer {

namespace {

// Names with control bytes (a scrambled extension may hold one) are shown escaped; the
// editor still gets the real name.
class NameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale& locale) const override {
        if (value.userType() == QMetaType::QString) return DisplayName(value.toString());
        return QStyledItemDelegate::displayText(value, locale);
    }
};

// The type column from the name alone: asking the MIME database for every entry of a folder of
// many thousand entries holds the window up for seconds; the icons still come from it.
class PaneIconProvider : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override {
        if (info.isDir()) return QStringLiteral("Folder");
        if (info.isSymLink()) return QStringLiteral("Link");
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("File") : suffix.toUpper() + QStringLiteral(" file");
    }
};

void SetUpView(QAbstractItemView* v) {
    v->setSelectionMode(QAbstractItemView::ExtendedSelection);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    v->setDragEnabled(true);
    v->setDragDropMode(QAbstractItemView::DragDrop);
    v->setDefaultDropAction(Qt::CopyAction);
    v->setAcceptDrops(true);
    v->viewport()->setAcceptDrops(true);
    v->setItemDelegate(new NameDelegate(v));
}

}  // namespace

PaneModel::PaneModel(QObject* parent) : QFileSystemModel(parent) {
    setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    setReadOnly(false);
    // Names are what the list is about: no extra file system queries per row.
    setOption(QFileSystemModel::DontUseCustomDirectoryIcons);
    // Shared by every list and never destroyed before the models: the model's reader thread
    // uses it until the model is gone.
    static PaneIconProvider provider;
    setIconProvider(&provider);
}

QVariant PaneModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::ToolTipRole && index.column() == 0) return DisplayName(filePath(index));
    return QFileSystemModel::data(index, role);
}

bool PaneModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || index.column() != 0 || !renamer_) return false;
    const QString name = value.toString();
    if (name == fileName(index)) return true;
    const QString from = filePath(index);
    const QString to = QFileInfo(from).dir().filePath(name);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/')))
        return false;
    return renamer_(gui::ToBytes(from), gui::ToBytes(to));
}

QMimeData* PaneModel::mimeData(const QModelIndexList& indexes) const {
    std::vector<std::string> paths;
    std::set<QModelIndex> seen;
    for (const QModelIndex& i : indexes) {
        const QModelIndex first = i.siblingAtColumn(0);
        if (seen.insert(first).second) paths.push_back(gui::ToBytes(filePath(first)));
    }
    return FilesMimeData(paths, false);
}

ExplorerList::ExplorerList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ExplLV"));
    model_ = new PaneModel(this);
    model_->setObjectName(QStringLiteral("ExplLVModel"));
    details_ = new QTreeView;
    details_->setObjectName(QStringLiteral("ExplLVDetails"));
    details_->setModel(model_);
    details_->setRootIsDecorated(false);
    details_->setItemsExpandable(false);
    details_->setUniformRowHeights(true);
    details_->setSortingEnabled(true);
    details_->sortByColumn(0, Qt::AscendingOrder);
    details_->header()->setSectionsClickable(true);
    details_->header()->setSortIndicatorShown(true);
    details_->setColumnWidth(0, 260);
    icons_ = new QListView;
    icons_->setObjectName(QStringLiteral("ExplLVIcons"));
    icons_->setModel(model_);
    icons_->setSelectionModel(details_->selectionModel());
    icons_->setUniformItemSizes(true);
    icons_->setResizeMode(QListView::Adjust);
    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(details_), static_cast<QAbstractItemView*>(icons_)}) {
        SetUpView(v);
        v->installEventFilter(this);
        connect(v, &QAbstractItemView::doubleClicked, this,
                [this](const QModelIndex& i) { emit itemOpened(model_->filePath(i)); });
        connect(v, &QAbstractItemView::clicked, this, &ExplorerList::Clicked);
    }
    stack_ = new QStackedWidget;
    stack_->addWidget(details_);
    stack_->addWidget(icons_);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(stack_);
    setToolTip(QStringLiteral("Hidden items (names beginning with \".\") are shown too"));
}

void ExplorerList::SetFolder(const QString& path) {
    if (path.isEmpty()) return;
    if (path == folder_) return;
    folder_ = path;
    const QModelIndex root = model_->setRootPath(path);
    details_->selectionModel()->clear();
    details_->setRootIndex(root);
    icons_->setRootIndex(root);
}

void ExplorerList::SetViewStyle(ViewStyle style) {
    style_ = style;
    if (style == ViewStyle::Details) {
        stack_->setCurrentWidget(details_);
        return;
    }
    const bool big = style == ViewStyle::Big;
    icons_->setViewMode(big ? QListView::IconMode : QListView::ListMode);
    icons_->setIconSize(big ? QSize(48, 48) : QSize(16, 16));
    icons_->setGridSize(big ? QSize(96, 80) : QSize());
    icons_->setWordWrap(big);
    icons_->setFlow(style == ViewStyle::List ? QListView::TopToBottom : QListView::LeftToRight);
    icons_->setWrapping(true);
    icons_->setMovement(QListView::Static);
    icons_->setDragEnabled(true);
    stack_->setCurrentWidget(icons_);
}

QAbstractItemView* ExplorerList::CurrentView() const {
    return style_ == ViewStyle::Details ? static_cast<QAbstractItemView*>(details_) : icons_;
}

std::vector<std::string> ExplorerList::SelectedPaths() const {
    QModelIndexList rows = details_->selectionModel()->selectedRows(0);
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<std::string> out;
    for (const QModelIndex& i : rows) out.push_back(gui::ToBytes(model_->filePath(i)));
    return out;
}

void ExplorerList::SelectPaths(const QStringList& paths) {
    QItemSelectionModel* sel = details_->selectionModel();
    sel->clear();
    for (const QString& p : paths) {
        const QModelIndex i = model_->index(p);
        if (!i.isValid()) continue;
        sel->select(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        sel->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    }
}

void ExplorerList::RenameCurrent() {
    QAbstractItemView* v = CurrentView();
    const QModelIndex i = v->currentIndex();
    if (i.isValid()) v->edit(i.siblingAtColumn(0));
}

void ExplorerList::Clicked(const QModelIndex& index) {
    if (model_->isDir(index)) emit folderClicked(model_->filePath(index));
}

bool ExplorerList::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || (watched != details_ && watched != icons_))
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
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
        RenameCurrent();
        return true;
    default:
        break;
    }
    if (key->matches(QKeySequence::Copy)) emit copyPressed(false);
    else if (key->matches(QKeySequence::Cut)) emit copyPressed(true);
    else if (key->matches(QKeySequence::Paste)) emit pastePressed();
    else return QWidget::eventFilter(watched, event);
    return true;
}

}  // namespace vantum::explorer
