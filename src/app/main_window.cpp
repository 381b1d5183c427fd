/*
 * Builds the main window and wires its controllers together. The constructor first creates the
 * shared parts (tree, escape watcher, command states, gauge status, navigation), then controllers
 * that hold references to them, so the order of the three Create steps follows those dependencies.
 * main then installs the size views and calls Activate, which reads the command line, loads
 * settings and shows the window. Hooks left empty get defaults routed to the controllers. A close
 * during a busy command is deferred until CommandStates reports idle, and settings are saved at
 * most once.
 */
#include "app/main_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLayout>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <QUrl>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

#include "app/archive_controller.h"
#include "app/about_box.h"
#include "app/chart_output_controller.h"
#include "app/color_scheme.h"
#include "app/command_states.h"
#include "app/comparison_controller.h"
#include "app/escape_watcher.h"
#include "app/explorer_controller.h"
#include "explorer/explorer_pane.h"
#include "app/file_search_controller.h"
#include "app/gauge_status.h"
#include "app/history_controller.h"
#include "app/navigation.h"
#include "app/preferences_controller.h"
#include "gui/path_text.h"
#include "gui/qt_prompts.h"
#include "app/scan_controller.h"
#include "app/shortcut_page_controller.h"
#include "app/size_log_controller.h"
#include "app/size_views.h"
#include "app/sort_mode.h"
#include "app/tip_window.h"
#include "app/traces_controller.h"
#include "app/tree_file_controller.h"
#include "app/tree_presenter.h"
#include "app/update_controller.h"
#include "app/view_switches.h"
#include "app/welcome_window.h"
#include "app/temp_page_controller.h"
#include "app/window_settings.h"
#include "cleaning/pages/temp_page.h"
#include "cleaning/traces_ui/traces_page.h"
#include "core/size_tree.h"
#include "export/export_command.h"
#include "settings/settings_path.h"

// The resources live in a static library; they are registered explicitly so that the linker
// keeps them.
static void InitAppResources() { Q_INIT_RESOURCE(app); }

namespace vantum::app {

// Options may supply prompts, a URL opener and a settings path. Each one left empty falls back to
// QtPrompts, QDesktopServices::openUrl or settings::SettingsPath.
MainWindow::MainWindow(MainWindowOptions options, MainWindowHooks hooks)
    : options_(std::move(options)), hooks_(std::move(hooks)) {
    InitAppResources();
    setObjectName(QStringLiteral("Form1"));
    setMinimumSize(500, 400);
    // Created off screen; the activation steps make it visible.
    move(-1000, 50);
    resize(900, 600);

    if (options_.prompts) {
        prompts_ = options_.prompts;
    } else {
        // ownPrompts_ keeps the created prompts alive. prompts_ points either to them or to the
        // injected ones, which the caller has to keep alive.
        ownPrompts_ = std::make_unique<gui::QtPrompts>(this);
        prompts_ = ownPrompts_.get();
    }
    opener_ = options_.openUrl;
    if (!opener_) opener_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    // The tree exists before every controller, since most of them take a reference to it.
    tree_ = std::make_unique<TSizeTree>();
    actions_ = CreateActions(this);
    widgets_ = BuildWindowLayout(this, actions_);

    // Later steps use parts made by earlier ones: settings_ takes scan_ and switches_, the area
    // controllers take settings_, and ConnectCommands reaches explorer_, traces_, archives_ and
    // preferences_.
    CreateWindowParts();
    CreateTreeControllers();
    CreateAreaControllers();
    widgets_.fpc2->setCurrentIndex(kExplorerTreePage);
    RegisterTreeCommands();
    ConnectCommands();
}

void MainWindow::CreateWindowParts() {
    escape_ = std::make_unique<EscapeWatcher>();
    tips_ = std::make_unique<TipController>(this);
    states_ = std::make_unique<CommandStates>();
    // The lambdas read navigation_ and the history action only when Timer3 fires, so navigation_
    // may be created after the gauge status.
    status_ = std::make_unique<GaugeStatus>(GaugeStatus::Parts{
        this, widgets_.gauge, widgets_.panels, widgets_.label5, widgets_.label4,
        [this] { return navigation_->CurrentPath(); }, [this] { return actions_.actFolderHistory->isChecked(); }});
    // views_ is still empty here; InstallSizeViews fills it later.
    navigation_ = std::make_unique<Navigation>(Navigation::Parts{
        *tree_, widgets_.dirTree, widgets_.dirModel, widgets_.historyCombo, widgets_.fpc2, views_, *status_});
    history_ = std::make_unique<HistoryController>(widgets_.historyCombo, *navigation_, *prompts_);
    sort_ = std::make_unique<SortModeSwitch>(actions_.actSortName, actions_.actSortSize, views_,
                                             [this] { return navigation_->CurrentFolder(); });
    switches_ = std::make_unique<ViewSwitches>(ViewSwitches::Parts{
        this, widgets_.splitter, widgets_.fpc2, widgets_.pages, widgets_.pageButtons, widgets_.explorerTreeButton,
        widgets_.sizeTreeButton, widgets_.comboPanel, widgets_.historyCombo, actions_.actToggleDirTree,
        actions_.actToggleCharts, actions_.actFolderHistory, actions_.actShowHints2, actions_.Action8, *navigation_,
        *status_, views_, *tips_, [this] { ApplyColors(); }});
    presenter_ = std::make_unique<TreePresenter>(
        TreePresenter::Parts{*tree_, widgets_.fpc2, widgets_.pages, *navigation_, *status_, *sort_, views_});
    // The scan controller takes the presenter, history and navigation, so it is created last in
    // this step.
    scan_ = std::make_unique<ScanController>(ScanController::Parts{*tree_, widgets_.historyCombo, *navigation_,
                                                                   *status_, *states_, *history_, *presenter_,
                                                                   *escape_, *prompts_});
}

void MainWindow::CreateTreeControllers() {
    // opener is just another name for opener_, which the constructor already filled.
    const HelpController::UrlOpener& opener = opener_;
    help_ = std::make_unique<HelpController>(
        HelpController::Actions{actions_.acthelp, actions_.actHelpCnt, actions_.actHelpIDX}, *prompts_, opener);
    treeFiles_ = std::make_unique<TreeFileController>(TreeFileController::Parts{
        actions_.actSave, actions_.actOpen, *tree_, *navigation_, *status_, *states_, *presenter_, *escape_,
        *prompts_, [this] { return scan_->ApparentSizes; }});
    comparison_ = std::make_unique<ComparisonController>(ComparisonController::Parts{
        *tree_, *navigation_, *status_, *states_, views_, *escape_, *prompts_, actions_.actCompare,
        actions_.actStopCompare, actions_.actShowGrowth, actions_.actRankByGrowth,
        [this] { return scan_->ApparentSizes; }});
    // Every new tree is compared again with the older one, or ends the comparison.
    presenter_->treeDropped = [this] { comparison_->TreeDropped(); };
    presenter_->treeShown = [this] { comparison_->TreeShown(); };
    // A hook given in the options wins; only an empty one is routed to the tree file controller.
    if (!hooks_.reloadTreeFile) hooks_.reloadTreeFile = [this](const QString& f) { treeFiles_->ReloadTreeFile(f); };
    fileSearch_ = std::make_unique<FileSearchController>(FileSearchController::Parts{
        actions_.actFindFiles, actions_.actfindfilescurrent, *tree_, *navigation_, *status_, *states_, *escape_,
        *prompts_, opener, this});
    settings_ = std::make_unique<WindowSettings>(
        options_.settingsPath.empty() ? settings::SettingsPath() : options_.settingsPath,
        WindowSettings::Parts{*this, widgets_.pages, actions_.ForCharts(), *switches_, *sort_, *scan_, *history_,
                              *navigation_},
        *prompts_);
}

void MainWindow::CreateAreaControllers() {
    const HelpController::UrlOpener& opener = opener_;
    sizeLog_ = std::make_unique<SizeLogController>(
        actions_.actHardDiskSpace, *prompts_,
        (std::filesystem::path(SettingsFile()).parent_path() / settings::kSizeLogFileName).string(), this);
    tempPage_ = std::make_unique<TempPageController>(TempPageController::Parts{
        *tree_, widgets_.pages, *navigation_, *status_, *states_, *escape_, *prompts_,
        [this] { return treeFiles_->TreeReloaded(); }, opener, SettingsFile()});
    // The temp folder list is taken from the page when settings are saved, so later edits on the
    // page count.
    settings_->SetTempFoldersSource([this] { return tempPage_->Page()->TempFolders(); });
    if (!hooks_.recordFreeSpaceBaseline)
        hooks_.recordFreeSpaceBaseline = [this] { sizeLog_->RecordBaseline(settings_->Values().spaceGainShow); };
    if (!hooks_.closeQuery) hooks_.closeQuery = [this] { sizeLog_->WindowClosing(); };
    updates_ = std::make_unique<UpdateController>(UpdateController::Parts{
        actions_.actCheckForUpdate, *prompts_, *status_, *states_, *escape_,
        QFile::decodeName(settings::ReplaceExtension(SettingsFile(), ".kbw").c_str())});
    archives_ = std::make_unique<ArchiveController>(ArchiveController::Parts{
        *tree_, *prompts_, *status_, *states_, *scan_, *escape_, *settings_,
        settings::ReplaceExtension(SettingsFile(), ".log"),
        [this] { return gui::ToBytes(navigation_->CurrentPath()); }, this});
    shortcuts_ = std::make_unique<ShortcutPageController>(ShortcutPageController::Parts{
        widgets_.pages, widgets_.historyCombo, *navigation_, *status_, *states_, *escape_, *prompts_, opener});
    // addWidget gives the page widget ownership of the traces page.
    auto* tracesPage = new cleaning::TracesPage;
    widgets_.pages->widget(kTracesPage)->layout()->addWidget(tracesPage);
    traces_ = std::make_unique<TracesController>(
        TracesController::Parts{*tracesPage,
                                {actions_.actClearIECache, actions_.actCleanIEHistory, actions_.actClearDocs,
                                 actions_.actClearMedia, actions_.actClearURL},
                                widgets_.cleanAllButton, *prompts_, SettingsFile(),
                                std::filesystem::path(SettingsFile()).parent_path().string(), opener_, this,
                                [this](bool listOnly) {
                                    cleaning::TempPage& page = *tempPage_->Page();
                                    // The traces controller borrows the temp page: listOnly
                                    // previews the temp folders, otherwise they are cleaned with
                                    // false passed on.
                                    return listOnly ? page.PreviewTempFolders() : page.CleanTempFolders(false);
                                }},
        TracesController::Desktop{});

    explorer_ = std::make_unique<ExplorerController>(ExplorerController::Parts{
        widgets_.window, widgets_.pages->widget(kExplorerPage), widgets_.dirTree, widgets_.dirModel, *prompts_, *status_, *states_, *escape_, *navigation_,
        [this]() -> const settings::MainWindowSettings& { return settings_->Values(); }, opener_});
    if (!hooks_.decryptFile)
        hooks_.decryptFile = [this](const QString& target, const QString& source, const QString& password) {
            explorer_->DecryptFromCommandLine(target, source, password);
        };
    chartOutput_ = std::make_unique<ChartOutputController>(ChartOutputController::Parts{
        actions_.actPrint, actions_.actPrintVST, actions_.actBarClbd, actions_.actPieClbd, actions_.actSaveAsPicture,
        widgets_.pages, widgets_.barsHost, widgets_.piesHost, widgets_.sizeTreeHost, *prompts_, *states_,
        [this] { return navigation_->CurrentFolder() != nullptr; }, this});
    preferences_ = std::make_unique<PreferencesController>(PreferencesController::Parts{
        actions_.actPreferences, *prompts_, settings_->Path(),
        PreferencesController::DesktopServices(settings_->Path()), this});
}

MainWindow::~MainWindow() {
    // A window destroyed without a close event still saves. After closeEvent has saved, this call
    // does nothing.
    SaveSettingsOnce();
    // The views hold references into the tree: they go first.
    views_.Set(nullptr);
}

bool MainWindow::IsBusy() const { return states_->IsBusy(); }

SizeViews& MainWindow::InstallSizeViews() {
    // The find-files actions given here are the same ones the file search controller received.
    auto views = std::make_unique<SizeViews>(SizeViews::Parts{
        this, *tree_, *prompts_, opener_, widgets_.sizeTreeHost, widgets_.rankingHost, widgets_.barsHost,
        widgets_.piesHost, widgets_.fpc2, widgets_.pages, widgets_.dirTree, actions_.ForCharts(),
        {actions_.actExpandSizeTree, actions_.Action5}, actions_.actFindFiles, actions_.actfindfilescurrent,
        *navigation_, *status_, *states_, *escape_, *scan_, *archives_, *sort_});
    // The reference is taken before the unique_ptr moves into views_. The moved pointer leaves the
    // object in place, so the reference stays valid.
    SizeViews& installed = *views;
    views_.Set(std::move(views));
    return installed;
}

void MainWindow::RegisterTreeCommands() {
    CommandStates& s = *states_;
    Navigation* nav = navigation_.get();
    auto haveFolder = [nav] { return nav->CurrentFolder() != nullptr; };
    s.RegisterTreeCommand(actions_.actRun);
    s.RegisterTreeWidget(widgets_.scanButton);
    s.RegisterTreeWidget(widgets_.scanAllButton);
    // The lambdas give a command its own condition: a current folder, a way up, or a non-empty
    // back history.
    s.RegisterTreeCommand(actions_.actrefresh, haveFolder);
    s.RegisterTreeCommand(actions_.actToggleCharts, haveFolder);
    s.RegisterTreeCommand(actions_.actUpOneDir, [nav] { return nav->UpAllowed(); });
    s.RegisterTreeCommand(actions_.actBack, [nav] { return !nav->BackHistory().empty(); });
    s.RegisterTreeCommand(actions_.actSortName);
    s.RegisterTreeCommand(actions_.actSortSize);
    s.RegisterTreeCommand(actions_.actSave, haveFolder);
    s.RegisterTreeCommand(actions_.actExport, haveFolder);
    s.RegisterTreeCommand(actions_.actOpen);
    s.RegisterTreeCommand(actions_.actFindFiles);
    s.RegisterTreeCommand(actions_.actfindfilescurrent);
    for (QWidget* host : {widgets_.sizeTreeHost, widgets_.barsHost, widgets_.piesHost, widgets_.rankingHost})
        s.RegisterTreeWidget(host);
    // Commands that open a dialog or change what a running command reads: their dialogs would
    // run inside the command's event pumping. Those not built yet stay disabled.
    for (QAction* a : {actions_.actBrowseDir, actions_.acthelp, actions_.actHelpCnt, actions_.actHelpIDX,
                       actions_.actExport, actions_.actPreferences,
                       actions_.actAbout, actions_.actCheckForUpdate, actions_.actHardDiskSpace,
                       history_->ClearAllAction(), history_->DeleteItemAction(), history_->InsertPathAction()})
        if (a && a->isEnabled()) s.RegisterTreeCommand(a);
    // Every navigation change makes CommandStates re-evaluate the registered conditions.
    connect(navigation_.get(), &Navigation::StateChanged, states_.get(), &CommandStates::Update);
}

void MainWindow::ConnectCommands() {
    const AppActions& a = actions_;
    connect(a.actRun, &QAction::triggered, scan_.get(), &ScanController::actRunExecute);
    // false scans the selected folder's branch, true passes the "all" choice to the same handler.
    connect(widgets_.scanButton, &QToolButton::clicked, scan_.get(), [this] { scan_->ScanButtonClick(false); });
    connect(widgets_.scanAllButton, &QToolButton::clicked, scan_.get(), [this] { scan_->ScanButtonClick(true); });
    connect(a.actrefresh, &QAction::triggered, scan_.get(),
            [this] { scan_->RefreshBranch(navigation_->CurrentFolder()); });
    connect(a.actUpOneDir, &QAction::triggered, navigation_.get(), &Navigation::GoUp);
    connect(a.actBack, &QAction::triggered, navigation_.get(), &Navigation::GoBack);
    connect(a.actBrowseDir, &QAction::triggered, navigation_.get(), [this] { navigation_->BrowseDir(*prompts_); });
    connect(a.actExit, &QAction::triggered, this, &QWidget::close);
    connect(a.actAbout, &QAction::triggered, this, [this] {
        // open() shows the box without blocking, and WA_DeleteOnClose frees it when closed.
        auto* box = new AboutBox(this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });
    connect(a.actExport, &QAction::triggered, this, [this] {
        // The settings path is chosen as in SettingsFile. The exported file is opened through
        // opener_ as a local file URL.
        exporting::RunExportCommand({navigation_->CurrentFolder(), widgets_.barsHost, widgets_.piesHost, *prompts_,
                                     options_.settingsPath.empty() ? settings::SettingsPath() : options_.settingsPath,
                                     settings::AppDataFolder(),
                                     [this](const std::string& f) { opener_(QUrl::fromLocalFile(QFile::decodeName(f.c_str()))); },
                                     this});
    });
    connect(preferences_.get(), &PreferencesController::Closed, this,
            [this](const prefs::PreferenceValues& before, const prefs::PreferenceValues& after) {
                settings_->ReloadAfterPreferences();
                views_->SettingsLoaded(settings_->Collect());
                // A rescan is offered only if size counting changed, the root has subfolders, and
                // the user answers Yes.
                if (SizeCountingChanged(before, after) && !tree_->Root->SubFolders.empty() &&
                    prompts_->Ask(QString::fromLatin1(kRescanQuestion), Prompts::Buttons::YesNo) == Prompts::Answer::Yes)
                    scan_->Rescan();
            });
    // The pane's archive and copy buttons run through the archive controller; the traces page
    // borrows the temp page's folder clean and the pane's shredder.
    explorer::ExplorerPane& pane = explorer_->Pane();
    // Each archive call returns whether files changed, and only then is the pane refreshed.
    const auto refreshPaneIf = [&pane](bool changed) {
        if (changed) pane.RefreshPane();
    };
    connect(&pane, &explorer::ExplorerPane::zipRequested, archives_.get(), [this, &pane, refreshPaneIf](bool right) {
        refreshPaneIf(archives_->Zip(pane.SelectedPaths(), gui::ToBytes(pane.Folder()), right));
    });
    connect(&pane, &explorer::ExplorerPane::unzipRequested, archives_.get(),
            [this, &pane, refreshPaneIf](bool right, bool ctrl) {
                refreshPaneIf(archives_->Unzip(pane.SelectedPaths(), right, ctrl));
            });
    connect(&pane, &explorer::ExplorerPane::copyOverwriteRequested, archives_.get(), [this, &pane, refreshPaneIf] {
        refreshPaneIf(archives_->CopyOverwriteOlder(pane.SelectedPaths(), gui::ToBytes(pane.Folder()),
                                                    gui::ToBytes(pane.ClickedFolderPath())));
    });
    // The shredder request goes straight to the explorer pane's ShredPickedFiles.
    connect(traces_.get(), &TracesController::shredderRequested, &pane, &explorer::ExplorerPane::ShredPickedFiles);
    connect(traces_.get(), &TracesController::tempFoldersCleanRequested, this,
            [this] { tempPage_->Page()->AskAndCleanTempFolders(); });
    // A close asked for during a long command waits for the command to end.
    connect(states_.get(), &CommandStates::BusyChanged, this, [this](bool busy) {
        // The zero-delay timer runs the repeated close from the event loop, after BusyChanged has
        // returned.
        if (!busy && closePending_) QTimer::singleShot(0, this, &QWidget::close);
    });
}

void MainWindow::ApplyColors() {
    // Action8 picks the colour scheme applied to the listed widgets.
    ApplyColorScheme({this, widgets_.menuBar, widgets_.statusBar, widgets_.coolBar, widgets_.historyCombo,
                      widgets_.gauge},
                     actions_.Action8->isChecked());
}

void MainWindow::Activate(const QStringList& arguments, const std::function<void()>& onVisible) {
    // Activate runs once; later calls return at once.
    if (activated_) return;
    activated_ = true;
    // The help file is located before anything can open the manual.
    help_->FindHelpFile();
    const QString first = arguments.isEmpty() ? QString() : arguments.front();
    // A first argument containing .vtr or ending in .json is reloaded as a tree file. The test
    // ignores case.
    if ((first.toLower().contains(QLatin1String(".vtr")) || first.toLower().endsWith(QLatin1String(".json"))) &&
        hooks_.reloadTreeFile)
        hooks_.reloadTreeFile(first);
    if (first.toLower().contains(QLatin1String(".lec")) && hooks_.decryptFile) {
        std::optional<QString> password;
        // The password is asked for only when the file exists. Otherwise an error is shown,
        // password stays empty, and nothing is decrypted.
        if (QFileInfo(first).isFile())
            password = prompts_->Password(QStringLiteral("Decrypt files"), QStringLiteral("Enter password"));
        else
            prompts_->Message(QStringLiteral("Cannot decrypt \"%1\": there is no such file.").arg(first),
                              Prompts::Kind::Error);
        if (password) {
            // The target drops the last four characters: "notes.txt.lec" becomes "notes.txt".
            const QString target = first.left(first.size() - 4);
            prompts_->Message(target + QLatin1Char(' ') + first, Prompts::Kind::Information);
            hooks_.decryptFile(target, first, *password);
        }
    }
    ApplyColors();
    std::function<void()> welcome = options_.showWelcome;
    // The default welcome runs TWelcomeForm modally. Load receives it as a callback.
    if (!welcome) welcome = [this] {
        TWelcomeForm form(this);
        form.exec();
    };
    // Load comes first because the following lines read settings_->Values() and StartFolder.
    settings_->Load(welcome);
    views_->SettingsLoaded(settings_->Values());
    tempPage_->SettingsLoaded(settings_->Values().tempFolders, settings_->Values().useExternalExplorer);
    navigation_->ShowStartFolder(settings_->StartFolder());
    // A tree reloaded from the command line stays current: it is shown, and saving or
    // searching it must work.
    if (!treeFiles_->TreeReloaded()) navigation_->SetCurrentFolder(nullptr);
    setWindowTitle(QStringLiteral("Vantum v.") + QStringLiteral(VANTUM_VERSION));
    if (hooks_.recordFreeSpaceBaseline) hooks_.recordFreeSpaceBaseline();
    // The window, placed off screen in the constructor, is shown only after the settings were
    // loaded.
    show();
    raise();
    activateWindow();
    // The widths are fitted after show so they use the visible size.
    FitToWindowWidth(widgets_);
    switches_->WindowResized();
    // onVisible runs last; main uses it to roll up the splash.
    if (onVisible) onVisible();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A busy window ignores the close.
    if (states_->IsBusy()) {
        // A scan or search ends at its next check, a save or an open completes; the close is
        // repeated when the command has ended.
        closePending_ = true;
        // Every controller that can run a long command gets a stop request. The close is repeated
        // through BusyChanged.
        scan_->RequestStop();
        fileSearch_->RequestStop();
        tempPage_->RequestStop();
        shortcuts_->RequestStop();
        event->ignore();
        return;
    }
    closePending_ = false;
    // closeQuery, by default the size log's WindowClosing, runs before the settings are saved.
    if (hooks_.closeQuery) hooks_.closeQuery();
    SaveSettingsOnce();
    event->accept();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // A resize can arrive before CreateWindowParts has built the switches; until then nothing is
    // refitted.
    if (!switches_) return;
    FitToWindowWidth(widgets_);
    switches_->WindowResized();
}

std::string MainWindow::SettingsFile() const {
    // Same choice as the constructor and the export command: the options' path, else the default
    // settings path.
    return options_.settingsPath.empty() ? settings::SettingsPath() : options_.settingsPath;
}

void MainWindow::SaveSettingsOnce() {
    // Nothing is saved twice, nor before Load, so values never read from the file are not written
    // to it.
    if (settingsSaved_ || !settings_ || !settings_->Loaded()) return;
    settingsSaved_ = true;
    // The temp page saves its types before the settings file is written.
    tempPage_->SaveTypes();
    settings_->Save();
}

}  // namespace vantum::app
