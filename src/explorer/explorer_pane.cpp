/*
 * Runs the explorer pane: a toolbar above an ExplorerList, kept in step with a folder tree view
 * whose current item picks the folder the list shows. Toolbar buttons, list signals and drops lead
 * to handlers that read the list's selection and ask through s_.prompts. File work runs inside
 * s_.runLong with a ProgressSink. Copy, move, rename and delete go through TransferPaths or
 * DeletePaths with FileOpServices, shredding through ShredFile, and encryption through LecBatch
 * functions. Drops are watched on the tree and list viewports and carried out once the drag has
 * ended.
 */
#include "explorer/explorer_pane.h"

#include "filemgr/dialogs/copy_older_command.h"
#include "filemgr/dialogs/zip_commands.h"

#include <sys/stat.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <utility>

#include "core/progress.h"
#include "explorer/file_clipboard.h"
#include "explorer/pane_button.h"
#include "filemgr/file_operations.h"
#include "filemgr/lec_batch.h"
#include "filemgr/shredder.h"
#include "gui/path_text.h"
#include "gui/prompts.h"

namespace vantum::explorer {

namespace {

// Passes the window's pumping and Escape through, but keeps the outer gauge: an inner
// operation's own range would replace the command's.
class InnerProgress : public ProgressSink {
public:
    // Holds a reference to the outer sink, so each instance is made inside the runLong call it
    // serves and ends with one loop pass.
    explicit InnerProgress(ProgressSink& outer) : outer_(outer) {}
    void Idle() override { outer_.Idle(); }
    bool AbortRequested() override { return outer_.AbortRequested(); }
    bool StopPending() override { return outer_.StopPending(); }

private:
    ProgressSink& outer_;
};

// lstat reports a link as a link, not its target; any failure returns false and callers skip the
// path.
bool LStat(const std::string& path, struct stat& st) { return ::lstat(path.c_str(), &st) == 0; }

// One shown name per line, for prompt texts.
QString Lines(const std::vector<std::string>& paths) {
    QStringList out;
    for (const std::string& p : paths) out << ShownName(p);
    return out.join(QLatin1Char('\n'));
}

}  // namespace

ExplorerPane::ExplorerPane(PaneServices services, QTreeView* dirTree, QFileSystemModel* dirModel, QWidget* parent)
    : QWidget(parent), s_(std::move(services)), dirTree_(dirTree), dirModel_(dirModel) {
    setObjectName(QStringLiteral("ExplorerPane"));
    list_ = new ExplorerList;
    BuildToolBar();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(toolBar_);
    col->addWidget(list_, 1);

    // In-place renames go through TransferPaths with FO_RENAME and no flags, using the pane's
    // questions service; the result goes back to the model.
    list_->Model()->SetRenamer([this](const std::string& from, const std::string& to) {
        FileOpServices services;
        services.questions = s_.questions;
        return TransferPaths(JoinPathList({from}), to, 0, FO_RENAME, services);
    });
    connect(list_, &ExplorerList::itemOpened, this, &ExplorerPane::OpenItem);
    // A click on a folder only remembers it and shows it in the status bar; the list stays where
    // it is.
    connect(list_, &ExplorerList::folderClicked, this, [this](const QString& path) {
        clickedFolder_ = path;
        if (s_.showStatusPath) s_.showStatusPath(path);
    });
    connect(list_, &ExplorerList::deletePressed, this,
            [this](bool permanently) { DeleteSelection(permanently ? DeleteMode::Permanently : DeleteMode::RecycleBin); });
    connect(list_, &ExplorerList::copyPressed, this, [this](bool cut) { CopySelectionToClipboard(cut); });
    connect(list_, &ExplorerList::pastePressed, this, [this] { PasteFromClipboard(false); });
    connect(list_, &ExplorerList::parentPressed, this, &ExplorerPane::GoToParentFolder);

    // The list shows the tree's folder.
    connect(dirTree_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& i) {
        if (!i.isValid()) return;
        // leftFolder_ remembers the folder just left until the event loop runs once; the
        // zero-delay timer then clears it.
        leftFolder_ = list_->Folder();
        list_->SetFolder(dirModel_->filePath(i));
        QTimer::singleShot(0, this, [this] { leftFolder_.clear(); });
    });
    // The tree's model may drop the row of a folder that exists (a folder it has only just
    // learnt of) and bring it back later; the tree's current row then moves to a neighbour,
    // which the list must not follow: a paste would land in the neighbour.
    connect(dirModel_, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex& parent, int first, int last) {
        if (leftFolder_.isEmpty() || !gui::IsExistingFolder(leftFolder_)) return;
        for (int r = first; r <= last; ++r) {
            const QString gone = dirModel_->filePath(dirModel_->index(r, 0, parent));
            if (leftFolder_ == gone || leftFolder_.startsWith(gui::WithTrailingSlash(gone))) {
                // The list goes back to the folder it left, and the exchange clears leftFolder_ so
                // a further removal in the same burst does not repeat this.
                list_->SetFolder(std::exchange(leftFolder_, QString()));
                // Once the tree's model has settled, the tree is pointed at that folder again, but
                // only if the list has not moved on in the meantime.
                QTimer::singleShot(0, this, [this, folder = list_->Folder()] {
                    if (list_->Folder() == folder) ShowFolder(folder);
                });
                return;
            }
        }
    });
    // The first folder is the tree's current one, or the home folder when the tree has none.
    if (dirTree_->currentIndex().isValid()) list_->SetFolder(dirModel_->filePath(dirTree_->currentIndex()));
    else list_->SetFolder(QDir::homePath());

    // Drops: on tree folders from the list, and from other programs on the list.
    dirTree_->setAcceptDrops(true);
    dirTree_->viewport()->setAcceptDrops(true);
    // All three viewports get this pane's filter, which handles drag enter, move and drop for
    // them.
    dirTree_->viewport()->installEventFilter(this);
    list_->DetailsView()->viewport()->installEventFilter(this);
    list_->IconView()->viewport()->installEventFilter(this);
}

// Theme icons are looked up only when a name is given and may come back null; callers that care
// set a style icon instead.
PaneButton* ExplorerPane::AddButton(const char* name, const QString& text, const QString& hint, const char* icon) {
    auto* b = new PaneButton;
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    if (icon) b->setIcon(QIcon::fromTheme(QString::fromLatin1(icon)));
    toolBar_->layout()->addWidget(b);
    return b;
}

// The order of the Add calls is the order of the buttons from left to right; the stretch at the
// end keeps them to the left.
void ExplorerPane::BuildToolBar() {
    toolBar_ = new QWidget;
    toolBar_->setObjectName(QStringLiteral("ToolBar3"));
    auto* row = new QHBoxLayout(toolBar_);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(1);
    AddViewButtons();
    AddFileButtons();
    AddArchiveAndCipherButtons();
    auto* shred = AddButton("schredderbtn", QStringLiteral("File shredder"),
                            QStringLiteral("Shredder selected files \r\nwithout traces"), "edit-shred");
    connect(shred, &QToolButton::clicked, this, &ExplorerPane::ShredPickedFiles);
    row->addStretch(1);
    // Without a theme the buttons still say what they do.
    for (QToolButton* b : toolBar_->findChildren<QToolButton*>())
        if (b->icon().isNull() && b->text().isEmpty())
            b->setText(b->objectName().chopped(3).replace(QLatin1String("schredder"), QLatin1String("Shredder")));
}

// The view style menu, up to the parent folder, and a new folder.
void ExplorerPane::AddViewButtons() {
    QStyle* st = style();
    auto* iconBtn = AddButton("IconBtn", QStringLiteral("View"), QStringLiteral("Select Icon Style"), "view-list-details");
    auto* pop = new QMenu(iconBtn);
    pop->setObjectName(QStringLiteral("ExplorerPop"));
    // The action names are "ViewStyle" plus the text, e.g. "ViewStyleBig".
    const std::pair<const char*, ViewStyle> styles[] = {
        {"Big", ViewStyle::Big}, {"List", ViewStyle::List}, {"Details", ViewStyle::Details}, {"Small", ViewStyle::Small}};
    for (const auto& [text, style] : styles) {
        QAction* a = pop->addAction(QString::fromLatin1(text));
        a->setObjectName(QStringLiteral("ViewStyle") + QString::fromLatin1(text));
        connect(a, &QAction::triggered, this, [this, style] { list_->SetViewStyle(style); });
    }
    iconBtn->setMenu(pop);
    // InstantPopup opens the menu on the click itself; the button has no action of its own.
    iconBtn->setPopupMode(QToolButton::InstantPopup);

    auto* back = AddButton("BackBtn", QString(), QStringLiteral("Go back"), "go-up");
    if (back->icon().isNull()) back->setIcon(st->standardIcon(QStyle::SP_FileDialogToParent));
    connect(back, &QToolButton::clicked, this, &ExplorerPane::GoToParentFolder);

    auto* nw = AddButton("NewBtn", QStringLiteral("New folder"), QStringLiteral("Make new directory"), "folder-new");
    if (nw->icon().isNull()) nw->setIcon(st->standardIcon(QStyle::SP_FileDialogNewFolder));
    connect(nw, &QToolButton::clicked, this, &ExplorerPane::NewFolder);
}

// Delete, copy, copy-overwrite-older, paste and refresh.
void ExplorerPane::AddFileButtons() {
    QStyle* st = style();
    auto* del = AddButton("DeleteBtn", QString(),
                          QStringLiteral("Delete selected files and folders \r\n\r\n"
                                         "Left mouse button:             Into recycle bin\r\n"
                                         "Ctrl + Left mouse button: Delete to shredder\r\n"
                                         "Right mouse button:           permanently \r\n"),
                          "edit-delete");
    if (del->icon().isNull()) del->setIcon(st->standardIcon(QStyle::SP_TrashIcon));
    // mouseUp is used instead of clicked so the right button can act too; DeleteModeFor gives no
    // mode for combinations it does not map, and then nothing happens.
    connect(del, &PaneButton::mouseUp, this, [this](Qt::MouseButton b, Qt::KeyboardModifiers m) {
        if (auto mode = DeleteModeFor(b, m)) DeleteSelection(*mode);
    });

    auto* copy = AddButton("CopyBtn", QString(), QStringLiteral("copy to clipboard"), "edit-copy");
    connect(copy, &QToolButton::clicked, this, [this] { CopySelectionToClipboard(false); });

    auto* older = AddButton("CopyOverwriteBtn", QString(), QString::fromLatin1(kCopyOverwriteBtnHint), "document-save-as");
    // Only forwarded as a signal; the command itself is handled outside the pane.
    connect(older, &QToolButton::clicked, this, &ExplorerPane::copyOverwriteRequested);

    auto* paste = AddButton("PasteBtn", QString(),
                            QStringLiteral("Paste files and folder from\r\nExplorer (Clipboard) into the\r\n"
                                           "current folder\r\n\r\nLeft mouse button copy paste\r\n"
                                           "Right mouse button move paste"),
                            "edit-paste");
    // Left click copies through clicked, and right click moves through mouseUp, which ignores the
    // other buttons.
    connect(paste, &QToolButton::clicked, this, [this] { PasteFromClipboard(false); });
    connect(paste, &PaneButton::mouseUp, this, [this](Qt::MouseButton b, Qt::KeyboardModifiers) {
        if (b == Qt::RightButton) PasteFromClipboard(true);
    });

    auto* refresh = AddButton("RefreshBtn", QString(), QStringLiteral("Refresh"), "view-refresh");
    if (refresh->icon().isNull()) refresh->setIcon(st->standardIcon(QStyle::SP_BrowserReload));
    connect(refresh, &QToolButton::clicked, this, &ExplorerPane::RefreshPane);
}

// Zip, unzip, encrypt and decrypt: a left click and a right click do different things.
void ExplorerPane::AddArchiveAndCipherButtons() {
    auto* zip = AddButton("ZipBtn", QString(), QString::fromLatin1(kZipBtnHint), "package-x-generic");
    // Left click asks for zipRequested(false) and right click for zipRequested(true); unzip also
    // passes whether Ctrl was held on a right click.
    connect(zip, &QToolButton::clicked, this, [this] { emit zipRequested(false); });
    connect(zip, &PaneButton::mouseUp, this, [this](Qt::MouseButton b, Qt::KeyboardModifiers) {
        if (b == Qt::RightButton) emit zipRequested(true);
    });
    auto* unzip = AddButton("UnzipBtn", QString(), QString::fromLatin1(kUnzipBtnHint), "archive-extract");
    connect(unzip, &QToolButton::clicked, this, [this] { emit unzipRequested(false, false); });
    connect(unzip, &PaneButton::mouseUp, this, [this](Qt::MouseButton b, Qt::KeyboardModifiers m) {
        if (b == Qt::RightButton) emit unzipRequested(true, m.testFlag(Qt::ControlModifier));
    });

    auto* enc = AddButton("EncryptBtn", QString(),
                          QStringLiteral("Enrypt selected files using\r\nRijmdael encryption\r\n\r\n"
                                         "Right mouse button: Encrypt leaving the orign file\r\n"
                                         "Left mouse button: Encrypt deleting the origin file\r\n"
                                         "(according to settings in preferences) if encryption\r\n"
                                         "has been successful (Move to encryption)\r\n\r\n"
                                         "Orign file extension will be encrypted as well and \r\n"
                                         "attached to the file name"),
                          "document-encrypt");
    // Left click encrypts and removes the originals, right click keeps them; the decrypt button
    // below works the same way.
    connect(enc, &QToolButton::clicked, this, [this] { EncryptSelection(true); });
    connect(enc, &PaneButton::mouseUp, this, [this](Qt::MouseButton b, Qt::KeyboardModifiers) {
        if (b == Qt::RightButton) EncryptSelection(false);
    });
    auto* dec = AddButton("DecryptBtn", QString(),
                          QStringLiteral("Decrypt selected files using\r\nRijmdael decryption\r\n\r\n"
                                         "Right mouse button: Decrypt, leaving the orign file\r\n"
                                         "Left mouse button: Decrypt deleting the orign file\r\n"
                                         "(according to settings in preferences) \r\n"
                                         "if decryption was successfull\r\n\r\n"
                                         "The original extension of the filename will be \r\n"
                                         "decrypted as well"),
                          "document-decrypt");
    connect(dec, &QToolButton::clicked, this, [this] { DecryptSelection(true); });
    connect(dec, &PaneButton::mouseUp, this, [this](Qt::MouseButton b, Qt::KeyboardModifiers) {
        if (b == Qt::RightButton) DecryptSelection(false);
    });
}

// Finds a toolbar button by object name; null when there is none.
QToolButton* ExplorerPane::Button(const char* objectName) const {
    return toolBar_->findChild<QToolButton*>(QString::fromLatin1(objectName));
}

std::vector<std::string> ExplorerPane::Selection() { return list_->SelectedPaths(); }
std::vector<std::string> ExplorerPane::SelectedPaths() const { return list_->SelectedPaths(); }

QString ExplorerPane::TreeFolder() const {
    const QModelIndex i = dirTree_->currentIndex();
    // Falls back to the list's folder when the tree has no current item.
    return i.isValid() ? dirModel_->filePath(i) : list_->Folder();
}

void ExplorerPane::ShowFolder(const QString& path) {
    // Trailing slashes are stripped before the lookup, since the tree's model names folders
    // without them.
    const QString folder = gui::WithoutTrailingSlash(path);
    const QModelIndex i = dirModel_->index(folder);
    if (i.isValid()) {
        // Ancestors are expanded so the folder's row is visible. Setting it current also moves the
        // list through currentChanged.
        for (QModelIndex p = i.parent(); p.isValid(); p = p.parent()) dirTree_->expand(p);
        dirTree_->setCurrentIndex(i);
        dirTree_->scrollTo(i);
    }
    // Also covers folders the tree's model does not have; for one it does have, SetFolder sees the
    // same path and does nothing.
    list_->SetFolder(folder);
}

void ExplorerPane::GoToParentFolder() {
    const QString folder = list_->Folder();
    // Nothing happens at the root or without a folder.
    if (folder.isEmpty() || folder == QLatin1String("/")) return;
    // QFileInfo::path gives the parent, e.g. "/a/b" gives "/a".
    const QString parent = QFileInfo(folder).path();
    if (!gui::IsExistingFolder(parent)) return;
    // Tree repaints are held back until the navigation below is done.
    dirTree_->setUpdatesEnabled(false);
    ShowFolder(parent);
    const std::vector<std::string> selected = Selection();
    // The navigate target is the one selected item, or the tree's folder when the selection has
    // any other size.
    const QString target = selected.size() == 1 ? gui::FromBytes(selected.front()) : TreeFolder();
    if (gui::IsExistingFolder(target) && s_.navigate) s_.navigate(target);
    dirTree_->setUpdatesEnabled(true);
}

void ExplorerPane::NewFolder() {
    const QString base = TreeFolder();
    if (!gui::IsExistingFolder(base)) return;
    QString name;
    QString candidate;
    // name starts empty, so the first pass always prompts. The loop leaves only with a non-empty
    // name that is not an existing folder, is not "." or "..", and holds no "/". An existing
    // folder name simply prompts again with the typed text filled in.
    for (;;) {
        candidate = QDir(base).filePath(name);
        if (!name.isEmpty() && !QFileInfo(candidate).isDir()) {
            if (name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QLatin1Char('/'))) break;
            s_.prompts.Message(QStringLiteral("A folder name cannot be \".\" or \"..\" or hold \"/\"."),
                               Prompts::Kind::Warning);
        }
        std::optional<QString> typed = s_.prompts.Input(QStringLiteral("Enter directory name"), QString(), name);
        if (!typed) return;
        // A name of only blanks counts as none and prompts again; cancelling leaves without
        // creating anything.
        name = typed->trimmed().isEmpty() ? QString() : *typed;
    }
    if (!QDir(base).mkdir(name)) {
        s_.prompts.Message(QString::fromLatin1(kNewFolderFailed), Prompts::Kind::Error);
        return;
    }
    RefreshPane();
    // Refreshing first lets the new folder be selected; SelectPaths waits for the load if it is
    // still running.
    list_->SelectPaths({candidate});
}

void ExplorerPane::ShowFailures(const QString& heading, const QStringList& failures) {
    // No message for an empty list.
    if (failures.isEmpty()) return;
    s_.prompts.Message(heading + QLatin1Char('\n') + failures.join(QLatin1Char('\n')), Prompts::Kind::Error);
}

void ExplorerPane::DeleteSelection(DeleteMode mode) {
    const std::vector<std::string> selected = Selection();
    // Nothing happens without a selection or without a runLong service.
    if (selected.empty() || !s_.runLong) return;
    if (mode != DeleteMode::Shredder) {
        s_.runLong([&](ProgressSink& sink) {
            FileOpServices services;
            services.questions = s_.questions;
            services.sink = &sink;
            services.trash = s_.trash;
            DeletePaths(JoinPathList(selected), false, mode == DeleteMode::RecycleBin, services);
        });
        return;
    }
    const QString question = QString::fromLatin1(kShredderQuestion) + QStringLiteral(" with the file shredder ") +
                             QStringLiteral("?\n") + Lines(selected);
    if (s_.prompts.Ask(question, Prompts::Buttons::YesCancel, Prompts::Kind::Warning) != Prompts::Answer::Yes) return;
    std::vector<std::string> files, folders, links;
    // Paths are sorted by lstat. Regular files are shredded; a folder has its regular files
    // shredded and is removed afterwards. Anything else, links included, is only removed. Paths
    // lstat cannot read are dropped.
    for (const std::string& p : selected) {
        struct stat st;
        if (!LStat(p, st)) continue;
        if (S_ISREG(st.st_mode)) files.push_back(p);
        else if (S_ISDIR(st.st_mode)) {
            std::vector<std::string> inside;
            CollectFiles(p, inside);
            for (std::string& f : inside) {
                struct stat fs;
                if (LStat(f, fs) && S_ISREG(fs.st_mode)) files.push_back(std::move(f));
            }
            folders.push_back(p);
        } else {
            // A link goes as itself; its target is never shredded.
            links.push_back(p);
        }
    }
    // Shredding one name of a hard-linked file overwrites what the other names show.
    std::vector<std::string> linked;
    // st_nlink above 1 means the same data is reachable under another name.
    for (const std::string& f : files) {
        struct stat st;
        if (LStat(f, st) && st.st_nlink > 1) linked.push_back(f);
    }
    if (!linked.empty()) {
        const Prompts::Answer a = s_.prompts.Ask(
            QStringLiteral("%1 of these files have further hard links; shredding them overwrites the data that "
                           "their other names show too:\n%2\n\nYes shreds them as well, No leaves them as they are.")
                .arg(linked.size())
                .arg(Lines(linked)),
            Prompts::Buttons::YesNoCancel, Prompts::Kind::Warning);
        // Cancel stops the whole command; No keeps going without the hard-linked files.
        if (a == Prompts::Answer::Cancel) return;
        if (a == Prompts::Answer::No)
            std::erase_if(files, [&](const std::string& f) { return std::find(linked.begin(), linked.end(), f) != linked.end(); });
    }
    QStringList failures;
    s_.runLong([&](ProgressSink& sink) {
        // The gauge counts files, one step per file whatever its size.
        sink.SizeRange(static_cast<int>(files.size()));
        int done = 0;
        bool cancelled = false;
        for (const std::string& f : files) {
            // Abort is checked before each file; on a stop the folders and other items are left,
            // so nothing is removed whose files were not shredded.
            if (sink.AbortRequested()) {
                cancelled = true;
                break;
            }
            InnerProgress inner(sink);
            const ShredResult r = ShredFile(f, s_.shredPasses ? s_.shredPasses() : 4, inner);
            // A failed file is noted and the loop goes on with the next.
            if (!r.ok) failures << QString::fromLocal8Bit(r.message);
            sink.SizeProgress(++done);
        }
        if (cancelled) {
            failures << QStringLiteral("Stopped: %1 of %2 files were shredded; the folders stay.").arg(done).arg(files.size());
            return;
        }
        FileOpServices services;
        services.questions = s_.questions;
        services.trash = s_.trash;
        // Folders and other items are removed one at a time, each with its own report, so one
        // failure does not hold back the rest.
        for (const std::vector<std::string>* group : {&folders, &links})
            for (const std::string& p : *group) {
                FileOpReport report;
                services.report = &report;
                if (!DeletePaths(JoinPathList({p}), true, true, services))
                    for (const std::string& e : report.errors) failures << QString::fromLocal8Bit(e);
            }
    });
    // Runs after runLong has returned, outside the progress display.
    ShowFailures(QStringLiteral("Not everything could be shredded:"), failures);
}

void ExplorerPane::CopySelectionToClipboard(bool cut) {
    const std::vector<std::string> selected = Selection();
    if (selected.empty()) return;
    // The cut flag goes with the data, so a paste elsewhere can tell a move from a copy.
    QApplication::clipboard()->setMimeData(FilesMimeData(selected, cut));
}

bool ExplorerPane::Transfer(const std::vector<std::string>& sources, const std::string& target, int code) {
    // ok stays false when there is nothing to move or no runLong service, or when the work does
    // not report success.
    if (sources.empty() || !s_.runLong) return false;
    bool ok = false;
    s_.runLong([&](ProgressSink& sink) {
        FileOpServices services;
        services.questions = s_.questions;
        services.sink = &sink;
        services.trash = s_.trash;
        ok = TransferPaths(JoinPathList(sources), target, FOF_ALLOWUNDO, code, services);
    });
    return ok;
}

// The target is the list's folder, not the tree's. Items that are not local files are reported,
// and the rest are still pasted.
void ExplorerPane::PasteFromClipboard(bool move) {
    const QString folder = list_->Folder();
    const ClipboardFiles files = ReadFiles(QApplication::clipboard()->mimeData());
    if (!files.refused.empty()) {
        QStringList refused(files.refused.begin(), files.refused.end());
        ShowFailures(QStringLiteral("These items are no local files and are not pasted:"), refused);
    }
    if (files.paths.empty() || !gui::IsExistingFolder(folder)) return;
    // Cut data forces a move even for a left click.
    const bool asMove = move || files.cut;
    const bool ok = Transfer(files.paths, gui::ToBytes(folder), asMove ? FO_MOVE : FO_COPY);
    // What was cut has moved: pasting it again would find nothing.
    if (ok && files.cut) QApplication::clipboard()->clear();
}

void ExplorerPane::RefreshPane() {
    list_->Refresh();
}

// Selected folders are searched through with CollectFiles, keeping the regular files inside. Links
// are gathered only when links is given, and other kinds are dropped. A link to a folder is taken
// as a link and not searched.
std::vector<std::string> ExplorerPane::SelectedFiles(std::vector<std::string>* links) {
    std::vector<std::string> files;
    auto take = [&](const std::string& p) {
        struct stat st;
        if (!LStat(p, st)) return;
        if (S_ISREG(st.st_mode)) files.push_back(p);
        else if (links && S_ISLNK(st.st_mode)) links->push_back(p);
    };
    for (const std::string& p : Selection()) {
        struct stat st;
        if (LStat(p, st) && S_ISDIR(st.st_mode)) {
            std::vector<std::string> inside;
            CollectFiles(p, inside);
            for (const std::string& f : inside) take(f);
        } else {
            take(p);
        }
    }
    return files;
}

// The returned function holds the trash pointer, not the pane. It returns an empty string on
// success, otherwise the first reported error or a fixed text.
std::function<std::string(const std::string&)> ExplorerPane::Recycler() const {
    platform::Trash* trash = s_.trash;
    return [trash](const std::string& path) {
        FileOpReport report;
        FileOpServices services;
        services.trash = trash;
        services.report = &report;
        if (RecyclePathsSilently(JoinPathList({path}), services)) return std::string();
        return report.errors.empty() ? std::string("could not be moved to the trash") : report.errors.front();
    };
}

// failures comes in by value as the starting notes, and the batch's failures are added to it. Each
// file goes to the batch alone, so the gauge and the abort check step file by file. An outcome
// that is done but carries a message is reported too.
void ExplorerPane::RunLecBatch(LecBatch batch, const QString& heading, const std::vector<std::string>& files,
                               const QString& passphrase, const LecBatchOptions& options, QStringList failures) {
    const std::string pass = passphrase.toLocal8Bit().toStdString();
    s_.runLong([&](ProgressSink& sink) {
        sink.SizeRange(static_cast<int>(files.size()));
        int done = 0;
        for (const std::string& f : files) {
            if (sink.AbortRequested()) {
                failures << QStringLiteral("Stopped after %1 of %2 files.").arg(done).arg(files.size());
                break;
            }
            InnerProgress inner(sink);
            for (const LecOutcome& o : batch({f}, pass, options, inner))
                if (o.status == LecOutcome::Failed || (o.status == LecOutcome::Done && !o.message.empty()))
                    failures << ShownName(o.file) + QStringLiteral(": ") + QString::fromLocal8Bit(o.message);
            sink.SizeProgress(++done);
        }
    });
    ShowFailures(heading, failures);
}

void ExplorerPane::EncryptSelection(bool removeOrigin) {
    // The selection is checked before asking for the password; SelectedFiles reads it again
    // afterwards.
    if (Selection().empty()) {
        s_.prompts.Message(QString::fromLatin1(kSelectFilesFirst));
        return;
    }
    std::optional<QString> pass = s_.prompts.Password(QStringLiteral("Encrypt files in archive"), QStringLiteral("Enter password"));
    if (!pass || !s_.runLong) return;
    std::vector<std::string> links;
    const std::vector<std::string> files = SelectedFiles(&links);
    LecBatchOptions options;
    if (removeOrigin) {
        // Only with removal asked for: setting 0 shreds, 2 recycles, and any other value deletes;
        // without the service the default of 1 deletes.
        switch (s_.encryptionRemoval ? s_.encryptionRemoval() : 1) {
        case 0: options.removal = SourceRemoval::Shred; break;
        case 2: options.removal = SourceRemoval::Recycle; break;
        default: options.removal = SourceRemoval::Delete; break;
        }
    }
    options.shred_passes = s_.shredPasses ? s_.shredPasses() : 4;
    options.recycle = Recycler();
    QStringList notes;
    // Links are not encrypted; each is listed among the notes shown with the results.
    for (const std::string& l : links)
        notes << ShownName(l) + QStringLiteral(": a symbolic link, left as it is");
    RunLecBatch(&EncryptFiles, QStringLiteral("Encryption:"), files, *pass, options, notes);
}

void ExplorerPane::DecryptSelection(bool removeOrigin) {
    if (Selection().empty()) {
        s_.prompts.Message(QString::fromLatin1(kSelectFilesFirst));
        return;
    }
    std::optional<QString> pass = s_.prompts.Password(QStringLiteral("Decrypt files"), QStringLiteral("Enter password"));
    if (!pass || !s_.runLong) return;
    LecBatchOptions options;
    // Decryption only ever recycles the originals, whatever the encryption setting is, and
    // selected links are left out without a note.
    if (removeOrigin) options.removal = SourceRemoval::Recycle;
    options.recycle = Recycler();
    RunLecBatch(&DecryptFiles, QStringLiteral("Decryption:"), SelectedFiles(), *pass, options, {});
}

void ExplorerPane::ShredPickedFiles() {
    // The files come from a file dialog opened on the list's folder, not from the list's
    // selection.
    const QStringList picked = s_.prompts.OpenFiles(QStringLiteral("File shredder"), QStringLiteral("All files (*)|*"), list_->Folder());
    if (picked.isEmpty() || !s_.runLong) return;
    std::vector<std::string> files;
    for (const QString& p : picked) files.push_back(gui::ToBytes(p));
    const QString question = QStringLiteral("Do you really want to delete the following files") +
                             QStringLiteral(" with the file shredder ") + QStringLiteral("?\n") + Lines(files);
    if (s_.prompts.Ask(question, Prompts::Buttons::YesCancel, Prompts::Kind::Warning) != Prompts::Answer::Yes) return;
    std::vector<std::string> shredded;
    QString error;
    s_.runLong([&](ProgressSink& sink) {
        sink.SizeRange(static_cast<int>(files.size()));
        for (const std::string& f : files) {
            // Unlike DeleteSelection, the first failure ends the run; the files after it are left
            // untouched.
            if (sink.AbortRequested()) break;
            InnerProgress inner(sink);
            const ShredResult r = ShredFile(f, s_.shredPasses ? s_.shredPasses() : 4, inner);
            if (!r.ok) {
                error = QString::fromLocal8Bit(r.message);
                break;
            }
            shredded.push_back(f);
            // The gauge counts only files actually shredded.
            sink.SizeProgress(static_cast<int>(shredded.size()));
        }
    });
    // The error is shown first, then the list of files that were shredded before it.
    if (!error.isEmpty()) s_.prompts.Message(error, Prompts::Kind::Error);
    if (!shredded.empty())
        s_.prompts.Message(QString::fromLatin1(kShredderSummary) + QLatin1Char('\n') + Lines(shredded));
}

void ExplorerPane::OpenItem(const QString& path) {
    if (path.isEmpty()) return;
    // Folders open in the pane, and only other items are handed out to be opened.
    if (QFileInfo(path).isDir()) {
        ShowFolder(path);
        return;
    }
    const std::string bytes = gui::ToBytes(path);
    // Programs are run only after a Yes.
    if (IsProgram(bytes)) {
        const QString question = QStringLiteral("\"%1\" is a program. Run it?").arg(ShownName(gui::ToBytes(QFileInfo(path).fileName())));
        if (s_.prompts.Ask(question, Prompts::Buttons::YesNo, Prompts::Kind::Warning) != Prompts::Answer::Yes) return;
    }
    // Without an openFile service nothing is opened and no message appears.
    if (s_.openFile && !s_.openFile(bytes))
        s_.prompts.Message(QStringLiteral("No program could open \"%1\".").arg(ShownName(bytes)), Prompts::Kind::Error);
}

bool ExplorerPane::DropFiles(const QMimeData* data, const std::string& target, bool copy) {
    const ClipboardFiles files = ReadFiles(data);
    if (!files.refused.empty()) {
        QStringList refused(files.refused.begin(), files.refused.end());
        ShowFailures(QStringLiteral("Only local files can be dropped; these are left out:"), refused);
    }
    if (files.paths.empty()) return false;
    // DropRefusal can veto the whole drop for these paths and this target; its reason is shown as
    // a warning.
    if (std::optional<QString> why = DropRefusal(files.paths, target)) {
        s_.prompts.Message(*why, Prompts::Kind::Warning);
        return false;
    }
    return Transfer(files.paths, target, copy ? FO_COPY : FO_MOVE);
}

bool ExplorerPane::HandleDrag(QObject* watched, QEvent* event) {
    const bool onTree = watched == dirTree_->viewport();
    // DragEnter and DragMove events derive from QDropEvent, so the cast holds for all three events
    // sent here.
    auto* drag = static_cast<QDropEvent*>(event);
    const bool fromList = drag->source() == list_->DetailsView() || drag->source() == list_->IconView();
    // Without URLs the event goes on to the view unhandled.
    if (!drag->mimeData()->hasUrls()) return false;
    const QModelIndex node = onTree ? dirTree_->indexAt(drag->position().toPoint()) : QModelIndex();
    // The tree takes items of the list over one of its folders; the list takes only drops
    // from other programs (a drop of its own items on it does nothing).
    const bool acceptable = onTree ? node.isValid() && (fromList || drag->source() == nullptr) : !fromList;
    const bool copy = !fromList || (drag->modifiers() & Qt::ControlModifier);
    if (event->type() != QEvent::Drop) {
        if (!acceptable) {
            drag->ignore();
            return true;
        }
        // Enter and move events only show the action; the work waits for the drop.
        drag->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
        drag->accept();
        return true;
    }
    if (!acceptable) {
        drag->ignore();
        return true;
    }
    // The source's move must not remove anything itself: the transfer does the work.
    drag->setDropAction(Qt::CopyAction);
    drag->accept();
    const std::string target = gui::ToBytes(onTree ? dirModel_->filePath(node) : list_->Folder());
    // The drop's data is copied into a QMimeData owned by the deferred call, instead of keeping
    // the event's pointer past this handler.
    std::shared_ptr<QMimeData> data(new QMimeData);
    for (const QString& f : drag->mimeData()->formats()) data->setData(f, drag->mimeData()->data(f));
    // Questions and progress wait until the drag has ended.
    QTimer::singleShot(0, this, [this, data, target, copy] { DropFiles(data.get(), target, copy); });
    return true;
}

bool ExplorerPane::eventFilter(QObject* watched, QEvent* event) {
    // Drag events of every watched viewport go to HandleDrag; anything else goes to the base
    // filter.
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return HandleDrag(watched, event);
    default:
        return QWidget::eventFilter(watched, event);
    }
}

}  // namespace vantum::explorer
