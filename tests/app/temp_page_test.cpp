// The temp page in the window: searches over the scanned tree with gauge and busy state,
// Escape, the explorer pane, and the types and folders kept across a restart.
#include <QApplication>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include "app/gauge_status.h"
#include "app/main_window.h"
#include "app/navigation.h"
#include "app/temp_page_controller.h"
#include "app/window_layout.h"
#include "cleaning/pages/checked_results_model.h"
#include "cleaning/pages/temp_page.h"
#include "cleaning/temp_search.h"
#include "support/qt_text.h"
#include "window_harness.h"

namespace vantum {
namespace {

using test::Q;
using test::TempDir;
using test::TestWindow;

// Owns a folder T holding x.tmp (1 byte), A/y.bak (2 bytes) and A/B/z.tmp (empty), plus a window.
// dir is declared before w, so the window is destroyed before the folder it scanned.
struct Fixture {
    TempDir dir;
    std::string t;
    TestWindow w;
    Fixture() {
        t = dir.mkdir("T");
        dir.write("T/x.tmp", "1");
        dir.write("T/A/y.bak", "22");
        dir.write("T/A/B/z.tmp", "");
        w->Activate();
    }
    cleaning::TempPage& Page() { return *w->TempPage().Page(); }
    // Points the window at T and runs a scan, which the temp searches need first. A failed ASSERT
    // here ends only this helper, not the test.
    void Scan() {
        w->Nav().GoToPath(Q(t), true);
        w->Actions().actRun->trigger();
        ASSERT_TRUE(test::WaitUntilIdle(*w));
    }
    // Clicks a page button by object name and checks that the search finished inside the click,
    // leaving neither the busy state nor an override cursor.
    void Click(const char* button) {
        auto* b = Page().findChild<QToolButton*>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
        EXPECT_FALSE(w->IsBusy());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
};

}  // namespace

TEST(TempPageWindow, TheButtonsSearchTheScannedTree) {
    Fixture f;
    EXPECT_EQ(f.w->Widgets().pages->widget(app::kTempPage)->findChild<cleaning::TempPage*>(), &f.Page());
    f.Click("ToolButton36");
    EXPECT_EQ(f.w.prompts.texts().back(), cleaning::kScanFirst);
    f.Scan();
    // With both types checked, the search finds x.tmp, y.bak and z.tmp, hence 3.
    f.Page().SetTempTypes({{"*.tmp", "", true}, {"*.bak", "", true}});
    f.Click("ToolButton36");
    EXPECT_EQ(f.Page().Results()->Count(), 3);
    EXPECT_TRUE(f.w->Status().Timer3().isActive());
    EXPECT_TRUE(f.w->Status().Panel(1).startsWith("Found: 3 files\n\rTempSize :"));
    // ToolButton56 narrows the three results down to z.tmp, the only empty file among them.
    f.Click("ToolButton56");
    ASSERT_EQ(f.Page().Results()->Count(), 1);
    EXPECT_EQ(f.Page().Results()->PathAt(0), f.t + "/A/B/z.tmp");
    // "Open in Explorer" moves the pane and shows the explorer list.
    f.Page().ResultView()->selectionModel()->select(f.Page().Results()->index(0, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The pane moves to the selected file's folder, given with a trailing slash.
    f.Page().OpenSelectedInExplorer();
    EXPECT_EQ(f.w->Widgets().pages->currentIndex(), app::kExplorerPage);
    EXPECT_EQ(f.w->Nav().CurrentPath(), Q(f.t + "/A/B/"));
}

TEST(TempPageWindow, EscapeStopsTheSearch) {
    Fixture f;
    f.Scan();
    f.Page().SetTempTypes({{"*.tmp", "", true}});
    // Escape is posted before the click, so it is handled while the search runs and cuts it short:
    // fewer than the two .tmp files are found and the gauge is hidden. A second click without
    // Escape finds both.
    QApplication::postEvent(f.w.window.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    f.Click("ToolButton36");
    EXPECT_LT(f.Page().Results()->Count(), 2);
    EXPECT_FALSE(f.w->Status().GaugeVisible());
    f.Click("ToolButton36");
    EXPECT_EQ(f.Page().Results()->Count(), 2);
}

TEST(TempPageWindow, TypesAndFoldersOutliveARestart) {
    TempDir dir;
    const std::string cache = dir.mkdir("cache");
    const std::string settings = dir / "AppData/Vantu.ini";
    {
        // Both windows use the same settings file; the first saves when it closes, the second
        // reads the file back.
        TestWindow w(settings);
        w->Activate();
        cleaning::TempPage& page = *w->TempPage().Page();
        page.SetTempTypes({{"*.tmp", "temp", false}, {"*.old", "old", true}});
        ASSERT_TRUE(page.AddTempFolder(cache));
        w->close();
    }
    TestWindow w(settings);
    w->Activate();
    cleaning::TempPage& page = *w->TempPage().Page();
    // *.tmp was saved unchecked but comes back checked, like *.old; the single folder is kept as
    // it was.
    EXPECT_EQ(page.TempTypes(), (std::vector<cleaning::TempType>{{"*.tmp", "temp", true}, {"*.old", "old", true}}));
    EXPECT_EQ(page.TempFolders(), (std::vector<std::string>{cache}));
}

}  // namespace vantum
