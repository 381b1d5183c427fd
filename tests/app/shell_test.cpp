// The window's controls, switches, gauge, tips and sizing rules.
#include <gtest/gtest.h>

#include <QTextBrowser>

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QLayout>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include "app/escape_watcher.h"
#include "app/gauge_status.h"
#include "app/layout_rules.h"
#include "app/navigation.h"
#include "app/tip_window.h"
#include "app/view_switches.h"
#include "app/window_layout.h"
#include "app/wrap_tool_bar.h"
#include "core/size_tree.h"
#include "window_harness.h"

using namespace vantum;
using namespace vantum::app;
using vantum::test::TestWindow;

namespace {

// Looks up a descendant of the window by object name and type T, giving null when no child has
// that name or it is not a T. The default QWidget lets the existence checks below skip naming a
// type.
template <class T = QWidget>
T* Child(MainWindow& w, const char* name) {
    return w.findChild<T*>(QString::fromLatin1(name));
}

// The object names checked here are what the tests and lookups by name go by, so renaming a
// control breaks them even when the window still looks the same.
TEST(Shell, ControlsCarryTheirNamesAndCaptions) {
    TestWindow t;
    MainWindow& w = *t;
    w.Activate();
    EXPECT_EQ(w.objectName(), "Form1");
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Vantum v.") + VANTUM_VERSION);
    EXPECT_GE(w.minimumWidth(), 500);
    EXPECT_GE(w.minimumHeight(), 400);
    // Each name only has to resolve to some widget. Streaming the name into the expectation makes
    // a failure report which control is missing while the loop checks the rest.
    for (const char* name : {"ActionMainMenuBar1", "CoolBar1", "ToolBar7", "ToolBar1", "ToolBar9", "Splitter1",
                             "Panel1", "ToolBar8", "FPC2", "TabSheet7", "TabSheet8", "DirTree", "Label5", "Label4",
                             "Gauge", "Panel2", "ToolBar2", "FlatPageControl1", "ComboPanel", "HistoryCombo",
                             "StatusBar1"})
        EXPECT_NE(Child(w, name), nullptr) << name;
    // Pairs a tool button's object name with the caption it must show.
    struct Button {
        const char* name;
        const char* text;
    };
    for (Button b : {Button{"ToolButton10", "Scan"}, {"ToolButton38", "Scan all"}, {"ToolButton12", "Explorer tree"},
                     {"ToolButton13", "SizeTree"}, {"ToolButton3", "Bar chart"}, {"ToolButton6", "Pie chart"},
                     {"ToolButton45", "Size ranking"}, {"ToolButton5", "Explorer list view"},
                     {"ToolButton7", "Clean temp files"}, {"ToolButton8", "Clean shortcuts"},
                     {"ToolButton47", "Clean browser traces"}, {"ToolButton14", "Clean all"}}) {
        auto* tb = Child<QToolButton>(w, b.name);
        // ASSERT rather than EXPECT ends the test at the first missing button, because the next
        // line would read the text through a null pointer.
        ASSERT_NE(tb, nullptr) << b.name;
        EXPECT_EQ(tb->text(), QString::fromLatin1(b.text));
    }
    // These buttons are only checked to exist here; the captions and hints of several of them are
    // checked against their actions in ButtonsKeepTheirOwnCaptionsAndHintsWhateverTheirActionsDo.
    for (const char* name : {"ToolButton54", "ToolButton11", "ToolButton4", "ToolButton33", "ToolButton34",
                             "ToolButton24", "ToolButton32"})
        EXPECT_NE(Child<QToolButton>(w, name), nullptr) << name;
    // ToolButton32 keeps a hint of its own that differs from the one its action carries.
    EXPECT_EQ(Child<QToolButton>(w, "ToolButton32")->toolTip(), "foreward");

    // Seven right pages in order, two left pages; the view places exist and take a layout.
    auto* pages = Child<QStackedWidget>(w, "FlatPageControl1");
    // The count is asserted first because the loop below reads widget(i) for i up to 6, and a
    // missing page would give a null widget.
    ASSERT_EQ(pages->count(), 7);
    const char* pageNames[] = {"TabSheet3", "TabSheet4", "TabSheet6", "TabSheet2", "TabSheet1", "TabSheet5", "TabSheet9"};
    // The order matters: index constants such as kExplorerPage and kShortcutsPage are used as
    // indices into this same stack.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(pages->widget(i)->objectName(), pageNames[i]);
    for (QWidget* host : {w.Widgets().sizeTreeHost, w.Widgets().barsHost, w.Widgets().piesHost,
                          w.Widgets().rankingHost})
        EXPECT_NE(host->layout(), nullptr);

    // Status bar panels.
    EXPECT_EQ(w.Widgets().panels[0]->width(), 270);
    // Panels 0 and 2 have fixed widths of 270 and 90. Panel 1 is left out because its width
    // follows the status bar width through StatusPanel1Width.
    EXPECT_EQ(w.Widgets().panels[2]->width(), 90);
}

TEST(Shell, MenusAndShortcuts) {
    TestWindow t;
    AppActions& a = t->Actions();
    QStringList menus;
    // Compares the raw titles of the top-level menus in order, so the ampersand mnemonic markers
    // are part of the expected text.
    for (QAction* m : t->Widgets().menuBar->actions()) menus << m->text();
    EXPECT_EQ(menus, (QStringList{"&File", "V&iew", "&Chart view", "F&unctions", "&Tools", "&Help"}));
    EXPECT_EQ(a.actRun->shortcut(), QKeySequence(Qt::Key_F9));
    EXPECT_EQ(a.actUpOneDir->shortcut(), QKeySequence(Qt::Key_F8));
    EXPECT_EQ(a.actExit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(a.actToggleDirTree->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    EXPECT_EQ(a.actBrowseDir->text(), "&BrowseDir");
    EXPECT_EQ(a.actToggleDirTree->toolTip(), "Toggles Explorer panel");
    EXPECT_EQ(a.actUpOneDir->toolTip(), "Up to Parent Directory");
    // These four actions must work with no folder scanned yet.
    for (QAction* act : {a.actAbout, a.actCheckForUpdate, a.actHardDiskSpace}) EXPECT_TRUE(act->isEnabled());
    EXPECT_TRUE(a.actPreferences->isEnabled());
    // Chart output needs a current folder.
    for (QAction* act : {a.actPrint, a.actPrintVST, a.actSaveAsPicture, a.actBarClbd, a.actPieClbd})
        EXPECT_FALSE(act->isEnabled()) << act->objectName().toStdString();
    EXPECT_EQ(a.actPrint->toolTip(), "Plain print of the active and visible sheet. For more print options go to Export/Print");
    // The tree commands start disabled: there is no current folder.
    EXPECT_FALSE(a.actExport->isEnabled());
    EXPECT_EQ(a.actExport->toolTip(), "Save size list data to file, print or generate HTML Report");
    EXPECT_FALSE(a.actrefresh->isEnabled());
    EXPECT_FALSE(a.actToggleCharts->isEnabled());
    EXPECT_FALSE(a.actUpOneDir->isEnabled());
    EXPECT_FALSE(a.actBack->isEnabled());
    // Run stays enabled from the start: it is the command that produces a current folder.
    EXPECT_TRUE(a.actRun->isEnabled());
}

// Checks the pure toggle rule without a window. It takes the panel width, the remembered width and
// the window width, and gives the new panel width and what to remember.
TEST(Shell, DirPanelToggleRule) {
    struct Case {
        int panel, remembered, window;
        DirPanelToggle want;
    };
    // Worked cases: 233 is open, so it collapses to 1 and 233 is kept. A width of 1 with 233
    // remembered opens to 233. With nothing remembered it opens at 150. 100 still counts as
    // collapsed, while 101 is open and collapses. A remembered 950 does not fit a 900 window, so
    // 150 is used and 950 stays remembered.
    for (Case c : {Case{233, 0, 900, {1, 233}},    // collapse remembers
                   Case{1, 233, 900, {233, 233}},  // restore to the remembered width
                   Case{1, 0, 900, {150, 0}},      // nothing remembered
                   Case{100, 0, 900, {150, 0}},    // 100 counts as collapsed
                   Case{1, 950, 900, {150, 950}},  // remembered width no longer fits
                   Case{101, 50, 900, {1, 101}}}) {
        DirPanelToggle got = ToggleDirPanel(c.panel, c.remembered, c.window);
        EXPECT_EQ(got.panelWidth, c.want.panelWidth) << c.panel << "/" << c.remembered;
        EXPECT_EQ(got.remembered, c.want.remembered) << c.panel << "/" << c.remembered;
    }
}

// The same rule reached through the action: 240 is open, so the first trigger collapses the panel
// to 1 and the second brings back the 240 it kept.
TEST(Shell, CollapseAndRestoreThePanel) {
    TestWindow t;
    t->Activate();
    ViewSwitches& s = t->Switches();
    s.SetDirPanelWidth(240);
    ASSERT_EQ(s.DirPanelWidth(), 240);
    t->Actions().actToggleDirTree->trigger();
    EXPECT_EQ(s.DirPanelWidth(), 1);
    t->Actions().actToggleDirTree->trigger();
    EXPECT_EQ(s.DirPanelWidth(), 240);
}

// A true flag marks a button after which a new row starts. Five 30-pixel buttons in a 100-pixel
// bar break after the third, giving rows of three and two, and a bar wide enough for all of them
// breaks nowhere.
TEST(Shell, WrapRuleCountsEachButtonTwice) {
    EXPECT_EQ(WrapFlags({30, 30, 30, 30, 30}, 100), (std::vector<bool>{false, false, true, false, false}));
    EXPECT_EQ(WrapFlags({30, 30}, 1000), (std::vector<bool>{false, false}));
    EXPECT_EQ(WrapFlags({}, 10), std::vector<bool>{});
    // A button wider than the bar ends its own row.
    EXPECT_EQ(WrapFlags({200, 10}, 100), (std::vector<bool>{true, false}));
}

// The same bar is measured wide and then narrow. processEvents lets the posted resize and layout
// events run before RowCount is read.
TEST(Shell, ToolBarsWrapInANarrowWindow) {
    TestWindow t;
    t->Activate();
    t->resize(1600, 600);
    QApplication::processEvents();
    WrapToolBar* bar = t->Widgets().toolBar1;
    const int wideRows = bar->RowCount();
    t->resize(600, 600);
    QApplication::processEvents();
    EXPECT_GT(bar->RowCount(), wideRows);
    // Buttons stay inside the bar, and the bar is as tall as its rows.
    for (QToolButton* b : bar->Buttons()) EXPECT_LE(b->geometry().right(), bar->width());
    // The first button's height stands for the row height, so the bar must have at least one
    // button and be at least rows times that height tall.
    EXPECT_GE(bar->height(), bar->RowCount() * bar->Buttons().front()->height());
    // Status panel 1 takes what the others leave.
    EXPECT_EQ(t->Widgets().panels[1]->width(),
              StatusPanel1Width(t->Widgets().statusBar->width(), 270, 90));
}

// The right stack is pages and the left one is fpc2. Only some page buttons move the left page,
// and the bar chart button does so only while a current folder is set.
TEST(Shell, PageButtonsSwitchPages) {
    TestWindow t;
    t->Activate();
    WindowWidgets& w = t->Widgets();
    // Without a current folder the chart buttons leave the left page alone.
    w.fpc2->setCurrentIndex(kExplorerTreePage);
    w.pageButtons[kPiesPage]->click();
    EXPECT_EQ(w.pages->currentIndex(), kPiesPage);
    EXPECT_EQ(w.fpc2->currentIndex(), kExplorerTreePage);
    w.pageButtons[kTracesPage]->click();
    EXPECT_EQ(w.pages->currentIndex(), kTracesPage);
    // sizeTreeButton moves only the left stack. It sets the size tree page so the explorer button
    // below can be seen moving it back to the explorer tree.
    w.sizeTreeButton->click();
    EXPECT_EQ(w.fpc2->currentIndex(), kSizeTreePage);
    w.pageButtons[kExplorerPage]->click();
    EXPECT_EQ(w.pages->currentIndex(), kExplorerPage);
    EXPECT_EQ(w.fpc2->currentIndex(), kExplorerTreePage);
    // The ranking button does not touch the left page, even after the explorer button has set it.
    w.pageButtons[kRankingPage]->click();
    EXPECT_EQ(w.fpc2->currentIndex(), kExplorerTreePage);
    // With one, the bar chart button brings the size tree along.
    t->Nav().SetCurrentFolder(t->Tree().Root->AddSubFolder("/x/"));
    w.pageButtons[kBarsPage]->click();
    EXPECT_EQ(w.pages->currentIndex(), kBarsPage);
    EXPECT_EQ(w.fpc2->currentIndex(), kSizeTreePage);
    EXPECT_TRUE(w.pageButtons[kBarsPage]->isChecked());
    // Clears the current folder again so the test ends with none set.
    t->Nav().SetCurrentFolder(nullptr);
}

TEST(Shell, FolderHistorySwitch) {
    TestWindow t;
    t->Activate();
    WindowWidgets& w = t->Widgets();
    // The history panel starts hidden; each trigger of the action flips it. Label5's height
    // follows it, 20 when shown and 0 when hidden.
    ASSERT_FALSE(w.comboPanel->isVisible());
    t->Actions().actFolderHistory->trigger();
    EXPECT_TRUE(w.comboPanel->isVisible());
    EXPECT_TRUE(w.historyCombo->isVisible());
    EXPECT_EQ(w.label5->height(), 20);
    t->Actions().actFolderHistory->trigger();
    EXPECT_FALSE(w.comboPanel->isVisible());
    EXPECT_EQ(w.label5->height(), 0);
}

TEST(Shell, GaugeAndTimer3) {
    TestWindow t;
    t->Activate();
    GaugeStatus& g = t->Status();
    // Zero as a maximum leaves the gauge hidden.
    g.ShowGauge(0);
    EXPECT_FALSE(g.GaugeVisible());
    g.StartTimer3();
    g.ShowGauge(40);  // stops the timer
    EXPECT_FALSE(g.Timer3().isActive());
    EXPECT_TRUE(g.GaugeVisible());
    EXPECT_EQ(g.Maximum(), 40);
    // Label4's height follows the gauge: 6 while the gauge shows and 0 once the timer has hidden
    // it.
    EXPECT_EQ(t->Widgets().label4->height(), 6);
    // Positions clamp to the range 0 to maximum: 133 gives 40 and -3 gives 0.
    g.SetPosition(133);  // clamps
    EXPECT_EQ(g.Position(), 40);
    g.SetPosition(-3);
    EXPECT_EQ(g.Position(), 0);
    g.SetPanel(1, "working");
    g.StartTimer3();
    EXPECT_TRUE(g.Timer3().isActive());
    EXPECT_EQ(g.Timer3().interval(), 2000);
    // Calls the timer handler directly instead of waiting out the 2000 ms interval. The handler
    // hides the gauge, clears panel 1 and puts the current path back in panel 0.
    g.Timer3Timer();
    EXPECT_FALSE(g.GaugeVisible());
    EXPECT_EQ(g.Panel(1), "");
    EXPECT_EQ(g.Panel(0), t->Nav().CurrentPath());
    EXPECT_EQ(t->Widgets().label4->height(), 0);
}

TEST(Shell, EscapeIsSeenAndPassedOn) {
    TestWindow t;
    t->Activate();
    EscapeWatcher& e = t->Escape();
    // EscapePressed is reset by hand before each key so the check reads only what that key did.
    e.EscapePressed = false;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(t->Widgets().dirTree, &press);
    EXPECT_TRUE(e.EscapePressed);
    // The abort request is handed out once per press: the second take finds it already taken.
    EXPECT_TRUE(e.TakeAbortRequest());
    EXPECT_FALSE(e.TakeAbortRequest());  // taken once
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    e.EscapePressed = false;
    QApplication::sendEvent(t->Widgets().dirTree, &other);
    EXPECT_FALSE(e.EscapePressed);
}

TEST(Shell, TipWindowDrawsItsFrameAndHidesAfterTenSeconds) {
    vantum::test::App();
    TMyHintWindow tip;
    tip.ShowTip(QPoint(10, 10), "Line one\r\nline two");
    // The CR LF line break in the given text is stored as a single LF.
    EXPECT_EQ(tip.text(), "Line one\nline two");
    QImage img = tip.grab().toImage();
    ASSERT_FALSE(img.isNull());
    const QColor frame(0xFF, 0xCC, 0x00);
    // Samples the middle of the left edge and the middle of the bottom edge, which must both be
    // the frame colour. A point just below the centre must be something else, so the frame is a
    // border and not a fill.
    EXPECT_EQ(QColor(img.pixel(0, img.height() / 2)), frame);
    EXPECT_EQ(QColor(img.pixel(img.width() / 2, img.height() - 1)), frame);
    EXPECT_EQ(QColor(img.pixel(img.width() / 2, img.height() / 2 + 2)).rgb() != frame.rgb(), true);
    // The tip hides after 10000 ms; only the constant is checked, so the test does not wait ten
    // seconds.
    EXPECT_EQ(TMyHintWindow::kHidePause, 10000);
}

TEST(Shell, HintsOffShowNoTips) {
    TestWindow t;
    t->Activate();
    QToolButton* b = t->Widgets().scanButton;
    // Sends the tooltip request directly instead of hovering, so no mouse movement or delay is
    // needed.
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), b->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(b, &help);
    EXPECT_TRUE(t->Tips().Tip().isVisible());
    EXPECT_TRUE(t->Tips().Tip().text().startsWith("Scan selected dir:"));
    // The first tip is hidden before hints are switched off, so the last check cannot pass or fail
    // because of a tip left showing.
    t->Tips().Tip().hide();
    t->Actions().actShowHints2->trigger();  // off
    EXPECT_FALSE(t->Actions().actShowHints2->isChecked());
    QHelpEvent again(QEvent::ToolTip, QPoint(2, 2), b->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(b, &again);
    EXPECT_FALSE(t->Tips().Tip().isVisible());
}

TEST(Shell, BlueDesignColoursTheMenuBar) {
    TestWindow t;
    t->Activate();
    QWidget* bar = t->Widgets().menuBar;
    // Before the switch the menu bar's background colour is white, both in its palette and in what
    // it draws.
    EXPECT_EQ(bar->palette().color(QPalette::Window), QColor(Qt::white));
    QImage plain = bar->grab().toImage();
    // The pixel is taken 3 pixels from the right end at half height, a spot that the test expects
    // to show only the bar's background.
    EXPECT_EQ(QColor(plain.pixel(plain.width() - 3, plain.height() / 2)), QColor(Qt::white));
    // After Action8 the same colour appears in the drawn bar, the bar's palette and the main
    // window's palette.
    t->Actions().Action8->trigger();
    QImage blue = bar->grab().toImage();
    EXPECT_EQ(QColor(blue.pixel(blue.width() - 3, blue.height() / 2)), QColor(0xA6, 0xCA, 0xF0));
    EXPECT_EQ(bar->palette().color(QPalette::Window), QColor(0xA6, 0xCA, 0xF0));
    EXPECT_EQ(t->palette().color(QPalette::Window), QColor(0xA6, 0xCA, 0xF0));
}

TEST(Shell, HelpOpensTheManualAtItsAnchors) {
    TestWindow t;
    t->Activate();
    t->Actions().acthelp->trigger();
    t->Actions().actHelpCnt->trigger();
    t->Actions().actHelpIDX->trigger();
    // t.opened collects, in order, the URLs handed to the desktop, so each help command must hand
    // over exactly one URL with its own anchor.
    ASSERT_EQ(t.opened.size(), 3u);
    EXPECT_EQ(t.opened[0].fragment(), "contents");
    EXPECT_EQ(t.opened[1].fragment(), "search");
    EXPECT_EQ(t.opened[2].fragment(), "index");
    // The manual is a local file, and it must hold each anchor the commands jump to, or the jump
    // would land nowhere.
    QFile manual(t.opened[0].toLocalFile());
    ASSERT_TRUE(manual.open(QIODevice::ReadOnly));
    const QByteArray html = manual.readAll();
    for (const char* anchor : {"id=\"contents\"", "id=\"search\"", "id=\"index\""}) EXPECT_TRUE(html.contains(anchor));
}

TEST(Shell, WithoutABrowserTheManualShowsInAWindowOfTheProgram) {
    TestWindow t;
    // Set before Activate, so the window starts out knowing that no browser is available.
    t.browserAvailable = false;
    t->Activate();
    // The manual window is made only when first needed.
    EXPECT_EQ(t->Help().ManualWindow(), nullptr);
    t->Actions().acthelp->trigger();
    QTextBrowser* manual = t->Help().ManualWindow();
    ASSERT_NE(manual, nullptr);
    EXPECT_TRUE(manual->isVisible());
    // No prompt may appear: the manual is shown in place of a browser, not with a message.
    EXPECT_TRUE(t.prompts.shown.empty());
    EXPECT_EQ(manual->source().fragment(), "contents");
    EXPECT_FALSE(manual->toPlainText().isEmpty());
    // The same window serves the next command, at its anchor.
    t->Actions().actHelpIDX->trigger();
    // The second command reuses the same window and only moves it to the new anchor.
    EXPECT_EQ(t->Help().ManualWindow(), manual);
    EXPECT_EQ(manual->source().fragment(), "index");
    // Closes the manual window, which is separate from the main one, so it does not stay open
    // after the test.
    manual->close();
}

TEST(Shell, ExitClosesTheWindow) {
    TestWindow t;
    t->Activate();
    ASSERT_TRUE(t->isVisible());
    t->Actions().actExit->trigger();
    // Exit hides the main window; the test checks only that it is no longer visible.
    EXPECT_FALSE(t->isVisible());
}

}  // namespace

namespace {

// The button bound to action whose object name is given, or the first one bound to it.
QToolButton* ButtonOf(MainWindow& w, QAction* action, const char* name = nullptr) {
    // Takes the first tool button, in findChildren order, whose default action is the given one.
    // When a name is given it must match too. Gives null when nothing matches.
    for (QToolButton* b : w.findChildren<QToolButton*>())
        if (b->defaultAction() == action && (!name || b->objectName() == QLatin1String(name))) return b;
    return nullptr;
}

}  // namespace

// Several buttons show a caption or hint of their own rather than their action's. A null caption
// or hint in a case means that property is not checked.
TEST(Shell, ButtonsKeepTheirOwnCaptionsAndHintsWhateverTheirActionsDo) {
    TestWindow t;
    t->Activate();
    AppActions& a = t->Actions();
    struct Case {
        QAction* action;
        const char* name;
        const char* caption;
        const char* hint;
    } cases[] = {
        {a.actUpOneDir, "ToolButton33", "Up", nullptr},
        {a.actBack, "ToolButton34", "Back", nullptr},
        {a.actBack, "ToolButton32", "Back", "foreward"},
        {a.actrefresh, "ToolButton54", nullptr, "Refresh current branch without rescanning entire tree"},
        {a.actSortName, nullptr, nullptr, "Set sort based on Name"},
        {a.actSortSize, nullptr, nullptr, "Set sort based on size"},
        {a.actShowHints2, nullptr, nullptr, "Toggle hints on/off"},
        {a.actFolderHistory, nullptr, nullptr, "Toggle folder history"},
        {a.actFreeSpace, nullptr, "free space", nullptr},
    };
    for (const Case& c : cases) {
        // Labels every failure in this case with the action's object name and the button name, if
        // there is one.
        SCOPED_TRACE(c.action->objectName().toStdString() + (c.name ? std::string(" ") + c.name : ""));
        QToolButton* b = ButtonOf(*t, c.action, c.name);
        ASSERT_NE(b, nullptr);
        // Re-checks the button's own caption and hint. It runs after each change to the action,
        // because each change is a chance for them to be overwritten.
        auto expectOwn = [&] {
            if (c.caption) {
                EXPECT_EQ(b->text(), c.caption);
            }
            if (c.hint) {
                EXPECT_EQ(b->toolTip(), c.hint);
            }
        };
        expectOwn();
        // Every kind of change of the action makes Qt copy it into its buttons again.
        for (int round = 0; round < 2; ++round) {
            c.action->setEnabled(!c.action->isEnabled());
            expectOwn();
            // Only checkable actions can change their checked state.
            if (c.action->isCheckable()) c.action->setChecked(!c.action->isChecked());
            expectOwn();
            c.action->setToolTip(c.action->toolTip() + " ");
            c.action->setText(c.action->text() + " ");
            expectOwn();
        }
    }
}

TEST(Shell, DesktopKeysForBackAndUp) {
    TestWindow t;
    t->Activate();
    // Alt+Left and Alt+Up are extra shortcuts; F8 must stay on Up alongside Alt+Up.
    EXPECT_TRUE(t->Actions().actBack->shortcuts().contains(QKeySequence(Qt::ALT | Qt::Key_Left)));
    EXPECT_TRUE(t->Actions().actUpOneDir->shortcuts().contains(QKeySequence(Qt::ALT | Qt::Key_Up)));
    EXPECT_TRUE(t->Actions().actUpOneDir->shortcuts().contains(QKeySequence(Qt::Key_F8)));
    // Back is reachable from the menu, not only from the chart pages.
    auto* file = t->Widgets().menuBar->findChild<QMenu*>("File1");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->actions().contains(t->Actions().actBack));
}

TEST(Shell, StatusTipsLeaveThePanelsAndThePanelsFitTheirText) {
    TestWindow t;
    t->Activate();
    t->Status().SetPanel(0, "/data/");
    t->Status().SetTreeState("Size tree reloaded (partial)");
    // A status tip sent to a child widget must not turn into a status bar message. A message would
    // take the place of the panels, and all of them must stay visible.
    QStatusTipEvent tip("Up to Parent Directory");
    QApplication::sendEvent(t->Widgets().dirTree, &tip);
    EXPECT_EQ(t->Widgets().statusBar->currentMessage(), QString());
    for (QLabel* panel : t->Widgets().panels) EXPECT_TRUE(panel->isVisible());
    QLabel* state = t->Widgets().panels[2];
    // The short wait lets the layout update the panel widths before panel 2 is checked to fit its
    // text.
    QTest::qWait(10);
    EXPECT_GE(state->width(), state->fontMetrics().horizontalAdvance(state->text()));
    // A chart's hover text stands in panel 2 while the mouse is on an entry, then the state is back.
    t->Status().ShowHoverText("Holiday2023 2.1 GB");
    EXPECT_EQ(t->Status().Panel(2), "Holiday2023 2.1 GB");
    t->Status().ShowHoverText(QString());
    EXPECT_EQ(t->Status().Panel(2), "Size tree reloaded (partial)");
}

// At the default size the tool bars take at most two rows; at the smallest nothing is cut or
// covered: every button is whole and visible, or in its bar's overflow menu.
TEST(Shell, ToolBarsFitTheDefaultAndTheSmallestWindow) {
    TestWindow t;
    t->Activate();
    WindowWidgets& w = t->Widgets();
    // The default size comes first, then the smallest, the same 500 by 400 as the minimum checked
    // in the first test.
    for (QSize size : {QSize(900, 600), QSize(500, 400)}) {
        SCOPED_TRACE(size.width());
        t->resize(size);
        // The bars re-flow through posted layout requests: wait until every shown button is the
        // widget at its own centre (bounded), then check everything below.
        const auto settled = [&] {
            for (WrapToolBar* bar : {w.toolBar7, w.toolBar1, w.toolBar2, w.toolBar8}) {
                for (QToolButton* b : bar->Buttons()) {
                    if (!b->isVisible()) continue;
                    // Maps the button's corner into window coordinates so childAt, which works on
                    // the window, can be asked what lies at its centre.
                    const QRect r(b->mapTo(t.window.get(), QPoint(0, 0)), b->size());
                    if (t->childAt(r.center()) != b) return false;
                }
            }
            // The window must also have reached the requested size, or the buttons could be
            // checked against the old one.
            return t->size() == size;
        };
        // Waits up to 5000 ms. A timeout is reported with ADD_FAILURE and not an assertion, so the
        // checks below still run and say what is wrong.
        if (!QTest::qWaitFor(settled, 5000)) ADD_FAILURE() << "the tool bars did not settle";
        if (size.width() == 900) {
            EXPECT_LE(w.toolBar1->RowCount(), 2);
            EXPECT_LE(w.toolBar7->RowCount(), 1);
        }
        const QRect client = t->rect();
        for (WrapToolBar* bar : {w.toolBar7, w.toolBar1, w.toolBar2, w.toolBar8}) {
            SCOPED_TRACE(bar->objectName().toStdString());
            // Buttons moved to the overflow menu must be hidden. Other hidden buttons are skipped,
            // and every shown one must be whole and uncovered.
            const std::vector<QToolButton*> over = bar->OverflowedButtons();
            for (QToolButton* b : bar->Buttons()) {
                if (std::find(over.begin(), over.end(), b) != over.end()) {
                    EXPECT_FALSE(b->isVisible());
                    continue;
                }
                if (!b->isVisible()) continue;  // hidden on purpose
                SCOPED_TRACE(b->text().toStdString());
                // Whole: as wide as its text needs, inside its bar, and the bar inside the window.
                EXPECT_GE(b->width(), b->sizeHint().width());
                EXPECT_TRUE(bar->rect().contains(b->geometry())) << b->geometry().x() << "," << b->geometry().y();
                const QRect inWindow(b->mapTo(t.window.get(), QPoint(0, 0)), b->size());
                EXPECT_TRUE(client.contains(inWindow));
                // Nothing is laid over it: the widget at its centre is the button itself.
                QWidget* at = t->childAt(inWindow.center());
                EXPECT_EQ(at, b) << (at ? at->objectName().toStdString() : "none");
            }
            // Overflowed buttons are reachable only through the overflow button, so it must show
            // whenever any button is in the menu.
            if (!over.empty()) {
                EXPECT_TRUE(bar->OverflowButton()->isVisible());
            }
        }
    }
}
