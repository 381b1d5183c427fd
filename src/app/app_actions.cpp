/*
 * Creates every QAction of the main window through one helper that sets its object name, hint,
 * window-wide shortcut and checkability, and lays them out in the main menu. CreateActions pushes
 * each action it makes into `all`, in creation order, so Find can look one up by object name; the
 * chart and traces helpers push into the same list. SetStartStates then disables what cannot run
 * at start. MarkNotAvailable and MarkAvailable swap an action's hint for the "not available" text
 * and back, keeping the real hint in a dynamic property on the action. BuildMainMenu, ForCharts
 * and Find read the member pointers, so they need CreateActions to have run first.
 */
#include "app/app_actions.h"

#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <string_view>

#include "cleaning/traces_ui/traces_page.h"

namespace vantum::app {

namespace {

// The owner becomes the QAction's parent and so deletes it. The object name is what Find matches
// on. An empty hint sets neither tip, so Qt's tool tip falls back to the caption without its '&'.
QAction* Make(QObject* owner, const char* name, const QString& text, const QString& hint,
              const QKeySequence& key = {}, bool checkable = false) {
    auto* a = new QAction(text, owner);
    a->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty()) {
        a->setToolTip(hint);
        a->setStatusTip(hint);
    }
    if (!key.isEmpty()) {
        a->setShortcut(key);
        // The shortcut fires while the action's window is active, not only while a particular
        // widget has focus.
        a->setShortcutContext(Qt::WindowShortcut);
    }
    a->setCheckable(checkable);
    return a;
}

}  // namespace

namespace {
constexpr const char* kNotAvailableProperty = "notAvailable";
constexpr const char* kHintProperty = "availableHint";
}  // namespace

// The real hint is saved only when the action is not already marked. A second call would otherwise
// save "Not available yet" as the hint, and MarkAvailable would then restore that text instead of
// the original.
void MarkNotAvailable(QAction* action) {
    if (!action->property(kNotAvailableProperty).toBool()) action->setProperty(kHintProperty, action->statusTip());
    action->setEnabled(false);
    action->setToolTip(QString::fromLatin1(kNotAvailableYet));
    action->setStatusTip(QString::fromLatin1(kNotAvailableYet));
    action->setProperty(kNotAvailableProperty, true);
}

// Does nothing for an action that was never marked, so calling it on an action that is already
// available keeps its current tips and enabled state.
void MarkAvailable(QAction* action) {
    if (!action->property(kNotAvailableProperty).toBool()) return;
    const QString hint = action->property(kHintProperty).toString();
    action->setToolTip(hint);  // empty: the caption, as for any action without a hint
    action->setStatusTip(hint);
    action->setProperty(kNotAvailableProperty, false);
    action->setEnabled(true);
}

namespace {

// The local `add` pushes into the same `all` as CreateActions, so Find also sees the chart
// actions. QApplication::style() is read here, so a QApplication must already exist.
void AddChartViewActions(AppActions& a, QObject* o) {
    auto add = [&](QAction* act) {
        a.all.push_back(act);
        return act;
    };
    const QKeySequence none;
    a.act3D = add(Make(o, "act3D", "&3D View", "Toggle between 2D and 3D mode", none, true));
    a.actExplode = add(Make(o, "actExplode", "&Explode Biggest", "Shows biggest pie cut out", none, true));
    a.actLabels = add(Make(o, "actLabels", "&Show labels", "Toggle Labels", none, true));
    a.actshowLegend = add(Make(o, "actshowLegend", "S&how Legend", {}, none, true));
    a.actFreeSpace = add(Make(o, "actFreeSpace", "Sho&w free space", "Include free space", none, true));
    a.actElypticPie = add(Make(o, "actElypticPie", "Sh&ow elyptic pie", {}, none, true));
    a.actRotateLeft = add(Make(o, "actRotateLeft", "&Rotate left", "Rotate pie chart",
                               QKeySequence(Qt::CTRL | Qt::Key_L), true));
    a.actRotateRight = add(Make(o, "actRotateRight", "Ro&tate right", {}, QKeySequence(Qt::CTRL | Qt::Key_R), true));
    a.actSortName = add(Make(o, "actSortName", "Sort \"&Names\"", "Sort listview and barchart", none, true));
    a.actSortSize = add(Make(o, "actSortSize", "Sort \"S&ize\"", "Sort listview and barchart", none, true));
    a.actShowGrowth = add(Make(o, "actShowGrowth", "Show &growth",
                               "The bar chart shows each folder's change since the compared size tree", none, true));
    a.actRankByGrowth = add(Make(o, "actRankByGrowth", "Ran&k by growth",
                                 "The size ranking ranks folders by the growth of their files", none, true));
    // The four bar-paging actions are not checkable, and their caption doubles as their hint.
    a.actBarsSpread = add(Make(o, "actBarsSpread", "Bars spread", "Bars spread"));
    a.actBarsUp = add(Make(o, "actBarsUp", "Bars one page up", "Bars one page up"));
    a.actBarsDown = add(Make(o, "actBarsDown", "Bars one page down", "Bars one page down"));
    a.actBarsNormal = add(Make(o, "actBarsNormal", "Bars normal", "Bars normal"));
    QStyle* style = QApplication::style();
    a.actBarsSpread->setIcon(style->standardIcon(QStyle::SP_TitleBarUnshadeButton));
    a.actBarsUp->setIcon(style->standardIcon(QStyle::SP_ArrowUp));
    a.actBarsDown->setIcon(style->standardIcon(QStyle::SP_ArrowDown));
    a.actBarsNormal->setIcon(style->standardIcon(QStyle::SP_TitleBarShadeButton));
}

// What may not run yet: the views' commands until they are in the window, commands that need a
// tree, a comparison or a place to go back to.
void SetStartStates(AppActions& a) {
    // Carried out by the size views: not available until they are in the window.
    for (QAction* act : {a.actExpandSizeTree, a.Action5, a.act3D, a.actExplode, a.actLabels, a.actshowLegend,
                         a.actFreeSpace, a.actElypticPie, a.actRotateLeft, a.actRotateRight, a.actBarsSpread,
                         a.actBarsUp, a.actBarsDown, a.actBarsNormal})
        MarkNotAvailable(act);
    // Up starts disabled; Back, Refresh and Full Size Tree follow the navigation state.
    a.actUpOneDir->setEnabled(false);
    // actBack and actrefresh are both created by CreateActions, so SetStartStates can only run
    // after every action exists.
    a.actBack->setEnabled(false);
    a.actrefresh->setEnabled(false);
    a.actToggleCharts->setEnabled(false);
    // Comparing needs a tree and, for the rest, a comparison.
    for (QAction* act : {a.actCompare, a.actStopCompare, a.actShowGrowth, a.actRankByGrowth}) act->setEnabled(false);
}

}  // namespace

// Ordering here decides the order of `all`, and Find returns the first action with a matching
// name.
AppActions CreateActions(QObject* o) {
    AppActions a;
    auto add = [&](QAction* act) {
        a.all.push_back(act);
        return act;
    };
    const QKeySequence none;
    // File
    a.actBrowseDir = add(Make(o, "actBrowseDir", "&BrowseDir", "Opens browse dir dialog"));
    a.actRun = add(Make(o, "actRun", "&Scan", "Calclulate Size of selected directory incl. all sub dirs ",
                        QKeySequence(Qt::Key_F9)));
    a.actrefresh = add(Make(o, "actrefresh", "&Refresh", "Refresh current branch without scanning entire tree"));
    a.actUpOneDir = add(Make(o, "actUpOneDir", "&UpOneDir", "Up to Parent Directory", QKeySequence(Qt::Key_F8)));
    a.actSave = add(Make(o, "actSave", "S&ave size tree as", "Save current file size tree",
                         QKeySequence(Qt::CTRL | Qt::Key_S)));
    a.actExport = add(Make(o, "actExport", "&Export", "Save size list data to file, print or generate HTML Report"));
    a.actOpen = add(Make(o, "actOpen", "&Open stored size tree", "Open current file size tree",
                         QKeySequence(Qt::CTRL | Qt::Key_O)));
    a.actCompare = add(Make(o, "actCompare", "&Compare with size tree...",
                            "Show what grew and shrank since an older size tree (.vtr) or ncdu/gdu export"));
    a.actStopCompare = add(Make(o, "actStopCompare", "S&top comparing", "Show sizes only again"));
    a.actPrint = add(Make(o, "actPrint", "&Print visible chart",
                          "Plain print of the active and visible sheet. For more print options go to Export/Print",
                          QKeySequence(Qt::CTRL | Qt::Key_P)));
    a.actPrintVST = add(Make(o, "actPrintVST", "Pr&int tree view", {}));
    a.actExit = add(Make(o, "actExit", "E&xit", "Exit", QKeySequence(Qt::CTRL | Qt::Key_Q)));
    // View
    a.actFolderHistory = add(Make(o, "actFolderHistory", "&Folder History off / on",
                                  "Toggle folder history on- off.", none, true));
    a.actToggleDirTree = add(Make(o, "actToggleDirTree", "S&how DirTree", "Toggles Explorer panel",
                                  QKeySequence(Qt::CTRL | Qt::Key_T)));
    a.actToggleCharts = add(Make(o, "actToggleCharts", "F&ull Size Tree", "Toggles Full page \"Size Tree\"",
                                 none, true));
    a.actExpandSizeTree = add(Make(o, "actExpandSizeTree", "S&ize Tree expand", {}));
    a.Action5 = add(Make(o, "Action5", "Si&ze Tree collapse", {}));
    a.Action8 = add(Make(o, "Action8", "Blue Design", {}, none, true));
    // Called between the View and pop-up actions, so the chart actions sit at that point in `all`.
    AddChartViewActions(a, o);
    // Pop-ups
    a.actFindFiles = add(Make(o, "actFindFiles", "Find files in Root", "Fast search for files in size tree"));
    a.actfindfilescurrent = add(Make(o, "actfindfilescurrent", "Find files in current folder",
                                     "Fast search for files in size tree"));
    // Functions
    a.actSaveAsPicture = add(Make(o, "actSaveAsPicture", "&Save as picture", "Save Picture to File"));
    a.actBarClbd = add(Make(o, "actBarClbd", "&Copy bars to clipboard", {}));
    a.actPieClbd = add(Make(o, "actPieClbd", "C&opy pies to clipboard", {}));
    // Tools
    a.actPreferences = add(Make(o, "actPreferences", "&Preferences", {}));
    // Help
    a.actAbout = add(Make(o, "actAbout", "&About", {}));
    a.actCheckForUpdate = add(Make(o, "actCheckForUpdate", "Check for update", {}));
    a.acthelp = add(Make(o, "acthelp", "&Help", "Help"));
    a.actHelpCnt = add(Make(o, "actHelpCnt", "H&elp contents", "Help contents"));
    a.actHelpIDX = add(Make(o, "actHelpIDX", "He&lp Index", "Help Index"));
    // Tool bars
    a.actShowHints2 = add(Make(o, "actShowHints2", "Toggle hints", "Toggle hints", none, true));
    a.actHardDiskSpace = add(Make(o, "actHardDiskSpace", "Hard disk space", "show disk stats"));
    a.actBack = add(Make(o, "actBack", "Back", "Back", QKeySequence(Qt::ALT | Qt::Key_Left)));
    // Adds the traces page's cleaner actions, named and captioned from that page's button table.
    CreateTracesActions(a, o);
    // The desktop's keys for going up and back, beside the program's own F8.
    a.actUpOneDir->setShortcuts({QKeySequence(Qt::Key_F8), QKeySequence(Qt::ALT | Qt::Key_Up)});

    // Must come last: it dereferences actions created by the helpers above, and any that was still
    // null would crash here.
    SetStartStates(a);
    return a;
}

// Each table entry names the member to fill, the object name and the traces page button to copy
// the caption and hint from. The entry is matched by button name against cleaning::kTracesButtons.
// If no button has that name, the member stays null and nothing is added to `all`. These actions
// get no shortcut and are not checkable.
void CreateTracesActions(AppActions& a, QObject* o) {
    struct Traced {
        // A pointer to a member of AppActions, so one loop can assign a different field for each
        // entry.
        QAction* AppActions::*slot;
        const char* name;
        std::string_view button;  // the page's button that shows it, and its texts
    };
    const Traced traces[] = {
        {&AppActions::actClearIECache, "actClearIECache", "SpeedButton20"},
        {&AppActions::actCleanIEHistory, "actCleanIEHistory", "SpeedButton2"},
        {&AppActions::actClearDocs, "actClearDocs", "SpeedButton6"},
        {&AppActions::actClearMedia, "actClearMedia", "SpeedButton19"},
        {&AppActions::actClearURL, "actClearURL", "SpeedButton18"},
    };
    for (const Traced& t : traces)
        for (const cleaning::TracesButton& b : cleaning::kTracesButtons)
            if (b.name == t.button) {
                // Assigns through the member pointer, for example setting a.actClearDocs when the
                // entry is the "SpeedButton6" one.
                a.*t.slot = Make(o, t.name, QString::fromLatin1(b.caption), QString::fromLatin1(b.hint));
                a.all.push_back(a.*t.slot);
            }
}

// A linear search over `all` in creation order. It returns null for any name not created through
// CreateActions, including the hidden menu copy of "Blue Design".
QAction* AppActions::Find(const QString& name) const {
    for (QAction* act : all)
        if (act->objectName() == name) return act;
    return nullptr;
}

// Aggregate brace initialisation is positional, so this order must match the field order of
// views::ChartActions. It also hands out actShowHints2, a tool bar action, beside the chart ones.
views::ChartActions AppActions::ForCharts() const {
    return {actLabels,      actshowLegend,  act3D,     actExplode,  actElypticPie, actFreeSpace, actShowHints2,
            actRotateLeft,  actRotateRight, actBarsSpread, actBarsUp, actBarsDown,  actBarsNormal};
}

// Each menu is created and owned by the menu bar, gets a fixed object name and shows its actions'
// tool tips. The tool bar, pop-up and traces actions are not placed in any menu here.
void BuildMainMenu(QMenuBar* bar, const AppActions& a) {
    auto menu = [&](const char* title, const char* name) {
        QMenu* m = bar->addMenu(QString::fromUtf8(title));
        m->setObjectName(QString::fromLatin1(name));
        m->setToolTipsVisible(true);
        return m;
    };
    QMenu* file = menu("&File", "File1");
    file->addAction(a.actBrowseDir);
    file->addSeparator();
    file->addAction(a.actRun);
    file->addAction(a.actrefresh);
    file->addAction(a.actUpOneDir);
    file->addAction(a.actBack);
    file->addSeparator();
    file->addAction(a.actSave);
    file->addAction(a.actExport);
    file->addAction(a.actOpen);
    file->addAction(a.actCompare);
    file->addAction(a.actStopCompare);
    file->addSeparator();
    file->addAction(a.actPrint);
    file->addAction(a.actPrintVST);
    file->addSeparator();
    file->addAction(a.actExit);

    QMenu* view = menu("V&iew", "View1");
    view->addAction(a.actFolderHistory);
    view->addAction(a.actToggleDirTree);
    view->addAction(a.actToggleCharts);
    view->addSeparator();
    view->addAction(a.actExpandSizeTree);
    view->addAction(a.Action5);
    // "Blue Design" has a hidden menu entry; the action itself stays triggerable.
    QAction* blue = view->addAction(a.Action8->text());
    blue->setVisible(false);
    QObject::connect(blue, &QAction::triggered, a.Action8, &QAction::trigger);

    QMenu* chart = menu("&Chart view", "Chartview1");
    chart->addAction(a.act3D);
    chart->addAction(a.actExplode);
    chart->addAction(a.actLabels);
    chart->addAction(a.actshowLegend);
    chart->addAction(a.actFreeSpace);
    chart->addAction(a.actElypticPie);
    chart->addSeparator();
    chart->addAction(a.actRotateLeft);
    chart->addAction(a.actRotateRight);
    chart->addSeparator();
    chart->addAction(a.actSortName);
    chart->addAction(a.actSortSize);
    chart->addSeparator();
    chart->addAction(a.actShowGrowth);
    chart->addAction(a.actRankByGrowth);
    chart->addSeparator();
    // The paging actions go last, after the separator, in spread, up, down, normal order.
    for (QAction* paging : {a.actBarsSpread, a.actBarsUp, a.actBarsDown, a.actBarsNormal}) chart->addAction(paging);

    QMenu* functions = menu("F&unctions", "Functions1");
    functions->addAction(a.actSaveAsPicture);
    functions->addAction(a.actBarClbd);
    functions->addAction(a.actPieClbd);

    QMenu* tools = menu("&Tools", "Tools1");
    tools->addAction(a.actPreferences);

    QMenu* help = menu("&Help", "Help1");
    help->addAction(a.actAbout);
    help->addAction(a.actCheckForUpdate);
    help->addSeparator();
    help->addAction(a.acthelp);
    help->addAction(a.actHelpCnt);
    help->addAction(a.actHelpIDX);
}

}  // namespace vantum::app
