#pragma once
// What the views get of a comparison between the tree shown and an older size tree of the same
// folder: the older tree (kept alive with the comparison, so nothing a view holds can dangle
// into it) and the matched changes. The views drop it when their tree list is cleared, before
// the tree shown is emptied or changed.

#include <QString>
#include <memory>

#include "core/size_tree.h"
#include "core/tree_diff.h"

namespace vantum::views {

struct Comparison {
    std::shared_ptr<const TSizeTree> older;
    TreeDiff diff;
    // Largest growth or shrink of a folder below the top folder, in MB: full scale of the bars
    // of the change column.
    double maxChange = 0;
};

// Builds the comparison of newer with older (which it keeps).
std::shared_ptr<const Comparison> MakeComparison(std::shared_ptr<const TSizeTree> older, const TSizeTree& newer);

// Growth of the files directly in a folder (its own entry included), in MB.
double FilesGrowth(const FolderChange& change);

// "+1.5 Mb", "-200 kb"; empty for a change below 0.001 MB (the lists' equal sizes).
QString ChangeText(double megabytes);

// Changes smaller than this (MB) count as none, as the lists compare sizes.
inline constexpr double kNoChange = 0.001;

}  // namespace vantum::views
