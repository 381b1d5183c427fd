/*
 * Builds a shared comparison of an older size tree against a newer one and formats size changes.
 * It holds the older tree and the diff, and records the largest absolute growth.
 */
#include "views/comparison.h"

#include <algorithm>
#include <cmath>

#include "views/size_texts.h"

namespace vantum::views {

std::shared_ptr<const Comparison> MakeComparison(std::shared_ptr<const TSizeTree> older, const TSizeTree& newer) {
    auto c = std::make_shared<Comparison>();
    c->diff = DiffTrees(*older, newer);
    c->older = std::move(older);
    const TSizeFolder* top = newer.Top();
    const TSizeFolder* oldTop = c->older->Top();
    // Skips the top folders, so growths of 5 and -8 below them give a maxChange of 8.
    for (const FolderChange& change : c->diff.changes)
        if (change.newer != top && change.older != oldTop)
            c->maxChange = std::max(c->maxChange, std::abs(change.Growth()));
    return c;
}

// A folder missing on one side counts as zero.
double FilesGrowth(const FolderChange& change) {
    return (change.newer ? change.newer->FilesSize : 0) - (change.older ? change.older->FilesSize : 0);
}

QString ChangeText(double megabytes) {
    // The negated test also gives empty text for NaN.
    if (!(std::abs(megabytes) >= kNoChange)) return {};
    return (megabytes > 0 ? QStringLiteral("+") : QStringLiteral("-")) + SizeCellText(std::abs(megabytes));
}

}  // namespace vantum::views
