/*
 * Builds the main window's widget tree: the menu bar, a cool bar of tool bars on top, a splitter
 * with the explorer and size tree panel on the left and the page stack on the right, and a status
 * bar of three label panels. Each Build helper fills fields of the WindowWidgets passed in, and
 * BuildWindowLayout calls them in order, so the chart hosts exist before the bar paging is added
 * to one of them. No view is created here: Host widgets carry an empty column layout that other
 * code fills. FitToWindowWidth reads the current widths of the built widgets, so it can only run
 * on a built layout.
 */
#include "app/window_layout.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "app/app_actions.h"
#include "app/layout_rules.h"
#include "app/wrap_tool_bar.h"

namespace vantum::app {

namespace {

// Installs a zero-margin, zero-spacing vertical layout on w so that nested pages sit flush, and
// returns it for the caller to add widgets to.
QVBoxLayout* Column(QWidget* w) {
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    return l;
}

// Returns the widget it was given so that creating and naming fit into one expression.
QWidget* Named(QWidget* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A zero-height label takes no visible room under its page; it is kept by name in WindowWidgets as
// label4 or label5.
QLabel* Spacer(const char* name) {
    auto* l = new QLabel;
    l->setObjectName(QString::fromLatin1(name));
    l->setFixedHeight(0);
    return l;
}

// A container with a layout, for a view that is placed into it later.
QWidget* Host(const char* name) {
    // The column layout is installed now so that other code can reach it through layout() and add
    // a view, as BuildRightPanel does with barsHost; the expanding policy lets that view fill its
    // page.
    auto* w = new QWidget;
    w->setObjectName(QString::fromLatin1(name));
    Column(w);
    w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return w;
}

// The cool bar is one horizontal row of the scan tools (toolBar7), the view switches (toolBar1)
// and the label band (toolBar9); ArrangeCoolBar later turns the row into a column when the window
// is narrow.
void BuildCoolBar(WindowWidgets& w, const AppActions& a) {
    w.coolBar = Named(new QWidget, "CoolBar1");
    auto* row = new QHBoxLayout(w.coolBar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);

    w.toolBar7 = new WrapToolBar(QStringLiteral("ToolBar7"), false);
    // The two scan commands are plain buttons rather than actions; they are kept in fields so that
    // other code can connect them.
    w.scanButton = w.toolBar7->AddButton(
        QStringLiteral("ToolButton10"), QStringLiteral("Scan"),
        QStringLiteral("Scan selected dir:\r\ncalclulate Size of selected directory incl. all sub dirs\r\n"
                       "generate virtual dirtree\r\nshow graphical representative of hard disk "));
    w.scanAllButton = w.toolBar7->AddButton(
        QStringLiteral("ToolButton38"), QStringLiteral("Scan all"),
        QStringLiteral("Scan entire hard disk:\r\ncalclulate Size of all directories incl. all sub dirs\r\n"
                       "generate virtual dirtree\r\nshow graphical representative of hard disk "));
    w.toolBar7->AddAction(a.actrefresh, QStringLiteral("ToolButton54"),
                          QStringLiteral("Refresh current branch without rescanning entire tree"));
    w.toolBar7->AddAction(a.actToggleCharts, QStringLiteral("ToolButton11"));
    w.toolBar7->AddAction(a.actToggleDirTree, QStringLiteral("ToolButton4"));

    w.toolBar1 = new WrapToolBar(QStringLiteral("ToolBar1"), true);
    // The view switches may take at most two rows.
    w.toolBar1->SetMaxRows(2);
    w.toolBar1->AddAction(a.actLabels);
    w.toolBar1->AddAction(a.actshowLegend);
    w.toolBar1->AddAction(a.actSortName, {}, QStringLiteral("Set sort based on Name"));
    w.toolBar1->AddAction(a.actSortSize, {}, QStringLiteral("Set sort based on size"));
    w.toolBar1->AddAction(a.actFreeSpace, {}, {}, QStringLiteral("free space"));
    w.toolBar1->AddAction(a.actShowHints2, {}, QStringLiteral("Toggle hints on/off"));
    w.toolBar1->AddAction(a.act3D);
    w.toolBar1->AddAction(a.actExplode);
    w.toolBar1->AddAction(a.actFolderHistory, {}, QStringLiteral("Toggle folder history"));
    w.toolBar1->AddAction(a.actHardDiskSpace);
    w.cleanAllButton = w.toolBar1->AddButton(QStringLiteral("ToolButton14"), QStringLiteral("Clean all"),
                                             QString::fromLatin1(kNotAvailableYet));
    w.cleanAllButton->setEnabled(false);

    w.toolBar9 = Named(new QWidget, "ToolBar9");
    auto* band = new QHBoxLayout(w.toolBar9);
    band->setContentsMargins(0, 0, 4, 0);
    w.bandLabel = new QLabel(QStringLiteral("Vantum"));
    w.bandLabel->setObjectName(QStringLiteral("Label1"));
    band->addWidget(w.bandLabel);

    // Only the view switches get a stretch factor, so all spare width in the row goes to them, and
    // the band is pushed to the right edge.
    row->addWidget(w.toolBar7, 0, Qt::AlignTop);
    row->addWidget(w.toolBar1, 1, Qt::AlignTop);
    row->addWidget(w.toolBar9, 0, Qt::AlignRight | Qt::AlignTop);
}

// The left panel stacks toolBar8, the FPC2 page stack and the hidden gauge in one column.
void BuildLeftPanel(WindowWidgets& w) {
    w.panel1 = Named(new QWidget, "Panel1");
    w.panel1->setMinimumWidth(1);
    auto* col = Column(w.panel1);

    w.toolBar8 = new WrapToolBar(QStringLiteral("ToolBar8"), false);
    w.explorerTreeButton = w.toolBar8->AddButton(QStringLiteral("ToolButton12"), QStringLiteral("Explorer tree"));
    w.sizeTreeButton = w.toolBar8->AddButton(QStringLiteral("ToolButton13"), QStringLiteral("SizeTree"));
    col->addWidget(w.toolBar8);

    w.fpc2 = new QStackedWidget;
    w.fpc2->setObjectName(QStringLiteral("FPC2"));
    w.fpc2->setMinimumWidth(1);

    auto* explorerPage = Named(new QWidget, "TabSheet7");
    auto* ec = Column(explorerPage);
    // The model is parented to the window, which deletes it with itself; the filter lists
    // directories only, hidden ones included and without "." and "..", starting from the file
    // system root.
    w.dirModel = new QFileSystemModel(w.window);
    w.dirModel->setObjectName(QStringLiteral("DirTreeModel"));
    w.dirModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    w.dirModel->setRootPath(QStringLiteral("/"));
    w.dirTree = new QTreeView;
    w.dirTree->setObjectName(QStringLiteral("DirTree"));
    w.dirTree->setModel(w.dirModel);
    // Every column but the first, the name, is hidden, and the header too, so the view reads as a
    // plain folder tree.
    for (int c = 1; c < w.dirModel->columnCount(); ++c) w.dirTree->hideColumn(c);
    w.dirTree->header()->hide();
    w.dirTree->setMinimumWidth(1);
    ec->addWidget(w.dirTree);
    w.label5 = Spacer("Label5");
    ec->addWidget(w.label5);

    auto* sizePage = Named(new QWidget, "TabSheet8");
    auto* sc = Column(sizePage);
    w.sizeTreeHost = Host("vstHost");
    sc->addWidget(w.sizeTreeHost);
    w.label4 = Spacer("Label4");
    sc->addWidget(w.label4);

    // Pages are added in LeftPage order (explorer tree 0, size tree 1), since they are selected by
    // index elsewhere.
    w.fpc2->addWidget(explorerPage);
    w.fpc2->addWidget(sizePage);
    col->addWidget(w.fpc2, 1);

    // Range 0 to 100 shown as a bold percentage; the gauge stays hidden until other code shows it.
    w.gauge = new QProgressBar;
    w.gauge->setObjectName(QStringLiteral("Gauge"));
    w.gauge->setRange(0, 100);
    w.gauge->setValue(0);
    w.gauge->setTextVisible(true);
    w.gauge->setFormat(QStringLiteral("%p%"));
    w.gauge->setFixedHeight(16);
    QFont bold = w.gauge->font();
    bold.setBold(true);
    w.gauge->setFont(bold);
    w.gauge->hide();
    col->addWidget(w.gauge);
}

// A chart page: the Up and Back buttons over the chart's place.
QWidget* ChartPage(const char* name, const AppActions& a, const char* upName, const char* backName,
                   const QString& backHint, QWidget*& host, const char* hostName) {
    auto* page = Named(new QWidget, name);
    auto* col = Column(page);
    auto* bar = new WrapToolBar(QString::fromLatin1(name) + QStringLiteral("Bar"), false);
    bar->AddAction(a.actUpOneDir, QString::fromLatin1(upName), {}, QStringLiteral("Up"));
    bar->AddAction(a.actBack, QString::fromLatin1(backName), backHint);
    col->addWidget(bar);
    host = Host(hostName);
    col->addWidget(host, 1);
    return page;
}

// The right panel stacks the page buttons, the FlatPageControl1 pages and the history combo panel
// in one column.
void BuildRightPanel(WindowWidgets& w, const AppActions& a) {
    w.panel2 = Named(new QWidget, "Panel2");
    w.panel2->setMinimumWidth(1);
    auto* col = Column(w.panel2);

    w.toolBar2 = new WrapToolBar(QStringLiteral("ToolBar2"), true);
    w.toolBar2->SetMaxRows(1);
    struct PageButton {
        const char* name;
        const char* text;
        const char* hint;
    };
    // The entries are in RightPage order, so that button i opens page i.
    const PageButton buttons[kRightPageCount] = {
        {"ToolButton3", "Bar chart", "switch to bar chart"},
        {"ToolButton6", "Pie chart", "switch to pie chart"},
        {"ToolButton45", "Size ranking", ""},
        {"ToolButton5", "Explorer list view", ""},
        {"ToolButton7", "Clean temp files", ""},
        {"ToolButton8", "Clean shortcuts", ""},
        {"ToolButton47", "Clean browser traces", ""},
    };
    for (int i = 0; i < kRightPageCount; ++i) {
        w.pageButtons[i] = w.toolBar2->AddButton(QString::fromLatin1(buttons[i].name),
                                                 QString::fromLatin1(buttons[i].text),
                                                 QString::fromLatin1(buttons[i].hint));
        // Checkable and auto-exclusive, so checking one button unchecks its checked sibling and
        // the buttons act as one group.
        w.pageButtons[i]->setCheckable(true);
        w.pageButtons[i]->setAutoExclusive(true);
    }
    col->addWidget(w.toolBar2);

    w.pages = new QStackedWidget;
    w.pages->setObjectName(QStringLiteral("FlatPageControl1"));
    w.pages->setMinimumWidth(1);
    // Pages are added in RightPage order: bars, pies, ranking, then the four empty pages for the
    // explorer list and the three clean pages.
    w.pages->addWidget(ChartPage("TabSheet3", a, "ToolButton33", "ToolButton34", {}, w.barsHost, "BarsHost"));
    // Bar paging, over the bar chart.
    auto* paging = new WrapToolBar(QStringLiteral("BarsPagingBar"), false);
    for (QAction* p : {a.actBarsSpread, a.actBarsUp, a.actBarsDown, a.actBarsNormal})
        paging->AddAction(p)->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The paging bar goes into the host's column before any chart is added, so a chart placed
    // there later comes below it.
    w.barsHost->layout()->addWidget(paging);
    w.pages->addWidget(ChartPage("TabSheet4", a, "ToolButton24", "ToolButton32", QStringLiteral("foreward"),
                                 w.piesHost, "PiesHost"));
    auto* ranking = Named(new QWidget, "TabSheet6");
    w.rankingHost = Host("TopTenTreeHost");
    Column(ranking)->addWidget(w.rankingHost);
    w.pages->addWidget(ranking);
    // These four names fill, in order, the explorer list, temp files, shortcuts and browser traces
    // pages.
    for (const char* name : {"TabSheet2", "TabSheet1", "TabSheet5", "TabSheet9"}) {
        auto* page = Named(new QWidget, name);
        Column(page);
        w.pages->addWidget(page);
    }
    col->addWidget(w.pages, 1);

    w.comboPanel = Named(new QWidget, "ComboPanel");
    auto* row = new QHBoxLayout(w.comboPanel);
    row->setContentsMargins(2, 1, 2, 1);
    w.historyCombo = new QComboBox;
    w.historyCombo->setObjectName(QStringLiteral("HistoryCombo"));
    // Editable, but with NoInsert typed text is not added to the list by the combo itself; the
    // minimum length of 10 characters keeps it readable when narrow.
    w.historyCombo->setEditable(true);
    w.historyCombo->setInsertPolicy(QComboBox::NoInsert);
    w.historyCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    w.historyCombo->setMinimumContentsLength(10);
    row->addWidget(w.historyCombo, 0, Qt::AlignLeft);
    row->addStretch(1);
    // The combo panel and the combo both start hidden.
    w.comboPanel->hide();
    w.historyCombo->hide();
    col->addWidget(w.comboPanel);
}

// QMainWindow::statusBar creates the bar when the window has none yet; the three panels get their
// widths from kStatusPanelWidths (270, 300, 90).
void BuildStatusBar(WindowWidgets& w) {
    w.statusBar = w.window->statusBar();
    w.statusBar->setObjectName(QStringLiteral("StatusBar1"));
    w.statusBar->setSizeGripEnabled(true);
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel;
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // Plain text keeps paths and states from being read as rich text markup.
        panel->setTextFormat(Qt::PlainText);
        // The tree state panel grows with its text ("Size tree reloaded", "(partial)", ...);
        // the path and progress panels keep their widths so that the bar does not jump.
        if (i == 2) panel->setMinimumWidth(kStatusPanelWidths[static_cast<size_t>(i)]);
        else panel->setFixedWidth(kStatusPanelWidths[static_cast<size_t>(i)]);
        w.statusBar->addWidget(panel);
        w.panels[static_cast<size_t>(i)] = panel;
    }
}

// Puts the view switches beside the scan tools, or below them when the window is narrow.
void ArrangeCoolBar(WindowWidgets& w) {
    auto* box = qobject_cast<QBoxLayout*>(w.coolBar->layout());
    // A cool bar without a box layout is left as it is.
    if (!box) return;
    // The view switches need room for a few buttons a row beside the scan tools; else they go
    // below them, and the band label makes way.
    constexpr int kSwitchesMinWidth = 300;
    // For example, with toolBar7 wanting 250 pixels and toolBar9 wanting 80, need is 630; a window
    // 600 wide is then narrow, so the tool bars stack top to bottom and the band is hidden.
    const int need = w.toolBar7->sizeHint().width() + w.toolBar9->sizeHint().width() + kSwitchesMinWidth;
    const bool narrow = w.window->width() < need;
    box->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // In a column the top alignment is dropped so that each tool bar fills the column's width.
    box->setAlignment(w.toolBar7, narrow ? Qt::Alignment() : Qt::AlignTop);
    box->setAlignment(w.toolBar1, narrow ? Qt::Alignment() : Qt::AlignTop);
    w.toolBar9->setVisible(!narrow);
}

}  // namespace

void FitToWindowWidth(WindowWidgets& w) {
    ArrangeCoolBar(w);
    // The history combo is 24 pixels narrower than the pages but at least 40 wide: pages 500 wide
    // give 476, pages 50 wide give 40.
    w.historyCombo->setFixedWidth(std::max(w.pages->width() - 24, 40));
    // Panel 1's width is computed by StatusPanel1Width from the status bar's width and the widths
    // of the other two panels.
    w.panels[1]->setFixedWidth(StatusPanel1Width(w.statusBar->width(), w.panels[0]->width(), w.panels[2]->width()));
}

WindowWidgets BuildWindowLayout(QMainWindow* window, const AppActions& actions) {
    WindowWidgets w;
    w.window = window;
    w.menuBar = window->menuBar();
    w.menuBar->setObjectName(QStringLiteral("ActionMainMenuBar1"));
    BuildMainMenu(w.menuBar, actions);

    auto* central = new QWidget;
    central->setObjectName(QStringLiteral("Central"));
    auto* col = Column(central);
    BuildCoolBar(w, actions);
    col->addWidget(w.coolBar);

    BuildLeftPanel(w);
    BuildRightPanel(w, actions);
    w.splitter = new QSplitter(Qt::Horizontal);
    w.splitter->setObjectName(QStringLiteral("Splitter1"));
    // Neither pane can be dragged to nothing, and both have a minimum width of 1; ViewSwitches
    // later lets the right pane collapse.
    w.splitter->setChildrenCollapsible(false);
    w.splitter->addWidget(w.panel1);
    w.splitter->addWidget(w.panel2);
    w.splitter->handle(1)->setToolTip(QStringLiteral("Resize directory panel"));
    // Only the right pane stretches, so resizing the window changes the chart area and leaves the
    // panel's width alone.
    w.splitter->setStretchFactor(0, 0);
    w.splitter->setStretchFactor(1, 1);
    // The splitter scales these two sizes in proportion to its actual width; 233 and 600 only set
    // the starting ratio.
    w.splitter->setSizes({kPanel1DesignWidth, 600});
    col->addWidget(w.splitter, 1);

    window->setCentralWidget(central);
    // The status bar is built after the central widget is set, once the rest of the window stands.
    BuildStatusBar(w);
    return w;
}

}  // namespace vantum::app
