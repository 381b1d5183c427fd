#include "app/tree_file_controller.h"

#include <QAction>
#include <algorithm>
#include <exception>

#include "app/command_states.h"
#include "app/gauge_status.h"
#include "app/navigation.h"
#include "gui/path_text.h"
#include "gui/prompts.h"
#include "app/tree_presenter.h"
#include "core/size_tree.h"
#include "core/tree_file.h"

namespace vantum::app {

namespace {

QString ErrorText(const std::exception& e) { return QString::fromLocal8Bit(e.what()); }

}  // namespace

TreeFileController::TreeFileController(const Parts& parts, QObject* parent)
    : QObject(parent), p_(parts), sink_(parts.status, parts.escape) {
    connect(p_.actSave, &QAction::triggered, this, &TreeFileController::actSaveExecute);
    connect(p_.actOpen, &QAction::triggered, this, &TreeFileController::actOpenExecute);
}

void TreeFileController::actSaveExecute() {
    if (p_.states.IsBusy()) return;
    TSizeFolder* current = p_.navigation.CurrentFolder();
    if (!current || !p_.tree.Top()) return;
    // The whole tree is saved; the title only names the current folder.
    std::optional<Prompts::FileChoice> choice =
        p_.prompts.SaveFile(QString::fromLatin1(kSaveTreeTitle) + gui::FromBytes(current->Name),
                            QString::fromLatin1(kTreeFileFilter), QString::fromLatin1(kTreeFileExtension), QString(),
                            QString(), true);
    if (!choice || choice->path.isEmpty()) return;

    QString error;
    {
        CommandStates::BusyScope busy(p_.states);
        // The range is the number of records: FolderCount belongs to the last scan and is
        // stale once a tree has been read from a file.
        p_.status.ShowGauge(std::max(1, p_.tree.CountFolders(p_.tree.Root.get())));
        sink_.Reset();
        try {
            SinkScope sinkScope(p_.tree, sink_);
            SaveToFile(p_.tree, gui::ToBytes(choice->path));
            p_.status.SetPosition(p_.status.Maximum());
        } catch (const std::exception& e) {
            error = ErrorText(e);
        }
    }
    if (!error.isEmpty()) p_.prompts.Message(error, Prompts::Kind::Error);
    p_.status.CommandEnded();
}

void TreeFileController::actOpenExecute() {
    if (p_.states.IsBusy()) return;
    std::optional<Prompts::FileChoice> choice =
        p_.prompts.OpenFile(QStringLiteral("Open stored size tree"), QString::fromLatin1(kTreeFileFilter),
                            QString::fromLatin1(kTreeFileExtension), QString());
    if (!choice || choice->path.isEmpty()) return;
    // The reader sets the real range from the file's size.
    p_.status.ShowGauge(1000);
    ReloadTreeFile(choice->path);
    p_.status.CommandEnded();
}

bool TreeFileController::ReloadTreeFile(const QString& fileName) {
    if (p_.states.IsBusy()) return false;
    QString error;
    {
        CommandStates::BusyScope busy(p_.states);
        p_.presenter.DropTree();
        sink_.Reset();
        try {
            SinkScope sinkScope(p_.tree, sink_);
            LoadFromFile(p_.tree, gui::ToBytes(fileName));
        } catch (const std::exception& e) {
            error = ErrorText(e);
        }
        if (error.isEmpty() && !p_.tree.Top()) error = QStringLiteral("Stream read error");
        // The part read before an error is never shown; drop it so that nothing can reach it.
        if (error.isEmpty()) p_.presenter.ShowTree(p_.tree.Top(), TreePresenter::Origin::File);
        else p_.presenter.DropTree();
    }
    if (!error.isEmpty()) p_.prompts.Message(error, Prompts::Kind::Error);
    return error.isEmpty();
}

bool TreeFileController::TreeReloaded() const { return p_.presenter.TreeReloaded(); }

}  // namespace vantum::app
