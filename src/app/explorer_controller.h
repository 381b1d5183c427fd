#pragma once
// Wires the explorer pane into the window: the pane on the page "explorer list", linked to the
// explorer tree; its long commands in the busy state with the gauge, Escape and Timer3; the
// desktop's "open" for files; files dropped on the window from other programs; and the .lec
// file given on the command line.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "app/help_controller.h"
#include "app/prompt_file_questions.h"

class QFileSystemModel;
class QTreeView;
class QWidget;

namespace vantum {
class Prompts;
namespace settings {
struct MainWindowSettings;
}
namespace explorer {
class ExplorerPane;
}
}  // namespace vantum

namespace vantum::app {

class CommandStates;
class EscapeWatcher;
class GaugeStatus;
class Navigation;

class ExplorerController : public QObject {
    Q_OBJECT
public:
    struct Parts {
        QWidget* window;  // takes files dropped from other programs
        QWidget* page;    // the explorer list page the pane fills
        QTreeView* dirTree;
        QFileSystemModel* dirModel;
        Prompts& prompts;
        GaugeStatus& status;
        CommandStates& states;
        EscapeWatcher& escape;
        Navigation& nav;
        std::function<const settings::MainWindowSettings&()> settings;
        HelpController::UrlOpener openUrl;
    };
    explicit ExplorerController(const Parts& parts, QObject* parent = nullptr);
    ~ExplorerController() override;

    explorer::ExplorerPane& Pane() const { return *pane_; }

    // The .lec file of the command line, decrypted to target with the passphrase; a failure
    // is shown with its reason.
    void DecryptFromCommandLine(const QString& target, const QString& source, const QString& passphrase);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Parts p_;
    PromptFileQuestions questions_;
    explorer::ExplorerPane* pane_ = nullptr;
};

}  // namespace vantum::app
