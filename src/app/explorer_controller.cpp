/*
 * Creates the explorer pane and fills its services with the window's prompts, gauge, navigation
 * and settings. Its toolbar and list are registered so that they follow the busy state. Long pane
 * work runs through runLong inside a BusyScope with a PaneProgress sink. The controller also
 * filters the main window's drag and drop, so that files from other programs land in the pane
 * folder. It also decrypts a .lec file named on the command line.
 */
#include "app/explorer_controller.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QLayout>
#include <QMainWindow>
#include <QMimeData>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeView>

#include "app/command_states.h"
#include "app/escape_watcher.h"
#include "app/file_manager.h"
#include "app/gauge_status.h"
#include "app/navigation.h"
#include "core/progress.h"
#include "explorer/explorer_pane.h"
#include "filemgr/lec_file.h"
#include "gui/path_text.h"
#include "gui/prompts.h"
#include "settings/settings_load.h"

namespace vantum::app {

namespace {

// The gauge of the pane's commands; Escape stops them between items, and the window keeps
// painting while they run.
class PaneProgress : public ProgressSink {
public:
    // since_ starts at construction, so an Idle call in the first 15 ms pumps no events.
    PaneProgress(GaugeStatus& status, EscapeWatcher& escape) : status_(status), escape_(escape) { since_.start(); }
    void SizeRange(int maximum) override { status_.ShowGauge(maximum); }
    void SizeProgress(int position) override {
        status_.SetPosition(position);
        Idle();
    }
    bool AbortRequested() override {
        Idle();
        // Once Escape is taken, aborted_ stays set: later calls answer true without a new key
        // press, and StopPending reports it as well.
        if (escape_.TakeAbortRequest()) aborted_ = true;
        return aborted_;
    }
    bool StopPending() override { return aborted_; }
    void Idle() override {
        // Events are processed at most about every 15 ms, so frequent progress calls do not spend
        // their time repainting.
        if (since_.elapsed() < 15) return;
        QCoreApplication::processEvents();
        since_.restart();
    }

private:
    GaugeStatus& status_;
    EscapeWatcher& escape_;
    QElapsedTimer since_;
    bool aborted_ = false;
};

}  // namespace

ExplorerController::ExplorerController(const Parts& parts, QObject* parent)
    : QObject(parent), p_(parts), questions_(parts.prompts) {
    explorer::PaneServices s(p_.prompts);
    s.questions = &questions_;
    s.runLong = [this](const std::function<void(ProgressSink&)>& work) {
        // A long command that arrives while the window is busy is dropped without running.
        if (p_.states.IsBusy()) return;
        // Each command gets a fresh sink, so a stop from an earlier command does not carry over.
        PaneProgress progress(p_.status, p_.escape);
        {
            CommandStates::BusyScope busy(p_.states);
            p_.escape.ClearAbort();
            work(progress);
        }
        // The gauge ends after the busy state has been left.
        p_.status.CommandEnded();
    };
    // An empty openUrl answers false: the file was not opened.
    s.openFile = [this](const std::string& path) { return p_.openUrl && p_.openUrl(FileUrl(path)); };
    s.navigate = [this](const QString& path) { p_.nav.GoToPath(path, false); };
    s.showStatusPath = [this](const QString& text) { p_.status.SetPanel(0, text); };
    s.shredPasses = [this] { return p_.settings().shredderCount; };
    s.encryptionRemoval = [this] { return p_.settings().explorerShredder; };

    pane_ = new explorer::ExplorerPane(std::move(s), p_.dirTree, p_.dirModel, p_.page);
    p_.page->layout()->addWidget(pane_);
    // The pane changes files: not while a scan reads them, nor twice at once.
    p_.states.RegisterTreeWidget(pane_->ToolBar());
    p_.states.RegisterTreeWidget(&pane_->List());

    p_.window->setAcceptDrops(true);
    p_.window->installEventFilter(this);
}

ExplorerController::~ExplorerController() {
    if (p_.window) p_.window->removeEventFilter(this);
}

void ExplorerController::DecryptFromCommandLine(const QString& target, const QString& source, const QString& passphrase) {
    // The passphrase goes as local 8-bit bytes, the paths through ToBytes.
    const QByteArray pass = passphrase.toLocal8Bit();
    const LecResult r = DecryptFile(gui::ToBytes(source), gui::ToBytes(target), pass.toStdString());
    if (!r.ok) p_.prompts.Message(QString::fromLocal8Bit(r.message), Prompts::Kind::Error);
}

bool ExplorerController::eventFilter(QObject* watched, QEvent* event) {
    // Only drag-enter, drag-move and drop events on the main window itself are handled here;
    // everything else goes to the base class.
    if (watched != p_.window) return QObject::eventFilter(watched, event);
    const QEvent::Type t = event->type();
    if (t != QEvent::DragEnter && t != QEvent::DragMove && t != QEvent::Drop) return QObject::eventFilter(watched, event);
    // Files from other programs dropped anywhere on the window are copied into the pane folder.
    auto* drop = static_cast<QDropEvent*>(event);
    const QString folder = pane_->Folder();
    // Drags with a source come from this application and are ignored, as are drops without URLs,
    // without a pane folder or while busy; returning true keeps the window from handling them.
    if (drop->source() != nullptr || !drop->mimeData()->hasUrls() || folder.isEmpty() || p_.states.IsBusy()) {
        drop->ignore();
        return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (t == QEvent::Drop) {
        // The event's MIME data ends with the event, so each format is copied into a shared copy
        // owned by the deferred call.
        std::shared_ptr<QMimeData> data(new QMimeData);
        for (const QString& f : drop->mimeData()->formats()) data->setData(f, drop->mimeData()->data(f));
        // Deferred to the event loop so the copy runs after the drop event has returned; the
        // folder is the one at drop time.
        QTimer::singleShot(0, this, [this, data, folder] { pane_->DropFiles(data.get(), gui::ToBytes(folder), true); });
    }
    return true;
}

}  // namespace vantum::app
