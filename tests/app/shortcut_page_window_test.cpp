// The shortcut page inside the window: the current folder as its location, the busy state,
// status panel 1, the explorer pane and the desktop's "open".
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QStackedWidget>
#include <QTreeView>
#include <unistd.h>

#include "app/gauge_status.h"
#include "app/main_window.h"
#include "app/navigation.h"
#include "app/shortcut_page_controller.h"
#include "app/window_layout.h"
#include "cleaning/pages/checked_results_model.h"
#include "cleaning/pages/shortcut_page.h"
#include "window_harness.h"

using namespace vantum;
using vantum::test::TempDir;
using vantum::test::TestWindow;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

TEST(ShortcutPageWindow, SearchesTheCurrentFolderAndShowsRowsInThePane) {
    TempDir dir;
    const std::string target = dir.write("apps/tool", "x");
    dir.write("T/tool.desktop", "[Desktop Entry]\nExec=" + target + "\n");
    dir.mkdir("T/empty");
    TestWindow w;
    w->Activate();
    cleaning::ShortcutPage* page = w->Shortcuts().Page();
    QStackedWidget* pages = w->findChild<QStackedWidget*>(QStringLiteral("FlatPageControl1"));
    ASSERT_NE(pages, nullptr);
    EXPECT_TRUE(pages->widget(app::kShortcutsPage)->isAncestorOf(page));

    w->Nav().GoToPath(Q(dir / "T"), false);
    page->LocationCombo()->setCurrentIndex(cleaning::kCurrentFolder);
    page->actListShortcuts->trigger();
    EXPECT_FALSE(w->IsBusy());
    ASSERT_EQ(page->Results()->Count(), 1);
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("StatusPanel1"))->text(), Q(dir / "T"));
    EXPECT_TRUE(page->isEnabled());

    // Open in Explorer: the target's folder in the pane, the shortcut's folder on the desktop.
    page->ResultView()->selectionModel()->select(page->Results()->index(0, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    page->OpenInExplorer();
    EXPECT_EQ(pages->currentIndex(), app::kExplorerPage);
    EXPECT_EQ(w->Nav().CurrentPath(), Q(dir / "apps/"));
    ASSERT_EQ(w.opened.size(), 1u);
    EXPECT_EQ(w.opened[0], QUrl::fromLocalFile(Q(dir / "T")));

    // The current folder moved with the pane: the next search looks there.
    page->actListEmptyFolders->trigger();
    EXPECT_EQ(page->Results()->Count(), 0);
    EXPECT_EQ(w.prompts.texts().back(), "No empty folders in " + Q(dir / "apps") + " found");
}

}  // namespace
