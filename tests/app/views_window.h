#pragma once
// A test window with the real size views in place of the recording ones, and what the tests of
// those views share.

#include <QString>
#include <string>

#include "app/size_views.h"
#include "views/charts_controller.h"
#include "views/size_ranking.h"
#include "views/size_tree_list.h"
#include "window_harness.h"

namespace vantum::test {

struct ViewsWindow : TestWindow {
    app::SizeViews* sv;
    explicit ViewsWindow(std::string settingsPath = {})
        : TestWindow(std::move(settingsPath)), sv(&window->InstallSizeViews()) {}
    views::SizeTreeList& List() { return sv->List(); }
    views::SizeRanking& Ranking() { return sv->Ranking(); }
    views::ChartsController& Charts() { return sv->Charts(); }
};

// Index of the chart entry with this label, or -1.
inline int EntryIndex(const views::ChartsController& c, const QString& label) {
    auto model = c.Model();
    for (int i = 0; model && i < model->count(); ++i)
        if (model->entries[static_cast<size_t>(i)].label == label) return i;
    return -1;
}

}  // namespace vantum::test
