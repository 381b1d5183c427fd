/*
 * Builds a TreeDiff by walking both trees together with an explicit stack of folder pairs, where
 * each newer child is pushed with its same-named older match or with null. Older children left
 * unmatched become roots of gone branches, which are appended after the walk. Two indexes map
 * folder pointers to positions in changes. They are sorted once at the end, so Find and FindOlder
 * can binary-search them. The rankings and Empty scan changes directly, and GoneUnder combines
 * both lookups.
 */
#include "core/tree_diff.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace vantum {

namespace {

// Keeps at least one character, so "/" stays "/" while "/data//" becomes "/data"; the view points
// into p, which must outlive it.
std::string_view WithoutTrailingSlash(const std::string& p) {
    std::string_view v(p);
    while (v.size() > 1 && v.back() == '/') v.remove_suffix(1);
    return v;
}

}  // namespace

TreeDiff DiffTrees(const TSizeTree& older, const TSizeTree& newer) {
    TreeDiff d;
    const TSizeFolder* oldTop = older.Top();
    const TSizeFolder* newTop = newer.Top();
    // With either top missing, changes stays empty and sameTop keeps its default of true.
    if (!oldTop || !newTop) return d;
    // Only reports the comparison; the two tops are paired below whether their paths agree or not.
    d.sameTop = WithoutTrailingSlash(oldTop->Path()) == WithoutTrailingSlash(newTop->Path());

    struct Pair {
        const TSizeFolder* older;
        const TSizeFolder* newer;
        std::string path;
    };
    // Every folder of both trees gets an entry: room for them all at once instead of rehashing.
    const std::size_t olderCount = static_cast<std::size_t>(older.CountFolders(oldTop)) + 1;
    const std::size_t newerCount = static_cast<std::size_t>(newer.CountFolders(newTop)) + 1;
    // An upper bound: a matched pair yields one entry, so changes ends up holding the newer
    // folders plus the gone ones.
    d.changes.reserve(olderCount + newerCount);
    d.byNewer_.reserve(newerCount);
    d.byOlder_.reserve(olderCount);
    std::vector<const TSizeFolder*> goneRoots;
    // Paths follow the newer tree: the top pair starts from the newer top's path and children join
    // onto it.
    std::vector<Pair> stack{{oldTop, newTop, newTop->Path()}};
    // The older children of the pair at hand sorted by name (list order among equal names), how
    // many of each run of equal names are matched, and which children (by list index) are.
    // Reused from pair to pair: no allocation per folder.
    struct Named {
        std::string_view name;
        std::size_t index;
    };
    std::vector<Named> byName;
    std::vector<std::size_t> takenInRun;
    std::vector<char> matched;
    while (!stack.empty()) {
        // Moved out before popping, because children of this pair are pushed onto the same vector
        // below.
        Pair p = std::move(stack.back());
        stack.pop_back();
        FolderChange c;
        c.older = p.older;
        c.newer = p.newer;
        // A new folder (no older match) counts from 0, so its whole size is growth.
        c.oldSize = p.older ? p.older->CumulatedSize() : 0;
        c.newSize = p.newer->CumulatedSize();
        // d.changes.size() is the position c will take at the push_back below, since nothing else
        // is appended to changes in between.
        d.byNewer_.emplace_back(p.newer, d.changes.size());
        if (p.older) d.byOlder_.emplace_back(p.older, d.changes.size());
        c.path = std::move(p.path);

        const std::size_t n = p.older ? p.older->SubFolders.size() : 0;
        byName.clear();
        for (std::size_t i = 0; i < n; ++i) byName.push_back({p.older->SubFolders[i]->Name, i});
        // The index breaks ties: list order among equal names, without stable_sort's buffer.
        std::sort(byName.begin(), byName.end(), [](const Named& a, const Named& b) {
            return a.name != b.name ? a.name < b.name : a.index < b.index;
        });
        // takenInRun is indexed by the start of a run in byName; only those slots are used.
        // Example: older children a, b, a sort to (a,0), (a,2), (b,1). Newer children a, a, a then
        // match older 0, then older 2, and the third finds "b" at position 2 and stays new.
        takenInRun.assign(n, 0);
        matched.assign(n, 0);
        // Marks where this pair's children begin on the stack, for the reversal below.
        std::size_t first = stack.size();
        for (const auto& child : p.newer->SubFolders) {
            const TSizeFolder* match = nullptr;
            const std::string_view name = child->Name;
            auto run = std::lower_bound(byName.begin(), byName.end(), name,
                                        [](const Named& a, std::string_view b) { return a.name < b; });
            if (run != byName.end() && run->name == name) {
                // Siblings sharing a name match in list order: the next one of the run.
                const std::size_t lo = static_cast<std::size_t>(run - byName.begin());
                const std::size_t at = lo + takenInRun[lo];
                // Guards against running past the run: once all older siblings of that name are
                // taken, the newer child is new.
                if (at < n && byName[at].name == name) {
                    ++takenInRun[lo];
                    matched[byName[at].index] = 1;
                    match = p.older->SubFolders[byName[at].index].get();
                }
            }
            stack.push_back({match, child.get(), JoinPath(c.path, child->Name)});
        }
        // Reversing only this pair's block makes its first child pop first, so changes comes out
        // in pre-order with the newer tree's list order.
        std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(first), stack.end());
        // Only the unmatched children themselves are recorded; their descendants are expanded
        // after the walk.
        for (std::size_t i = 0; i < n; ++i)
            if (!matched[i]) goneRoots.push_back(p.older->SubFolders[i].get());
        d.changes.push_back(std::move(c));
    }

    // Gone branches, each folder with everything below it.
    for (const TSizeFolder* root : goneRoots) {
        std::vector<const TSizeFolder*> pending{root};
        while (!pending.empty()) {
            const TSizeFolder* f = pending.back();
            pending.pop_back();
            FolderChange c;
            // A gone folder keeps its older path, and newer stays null with newSize 0, so Growth
            // is minus its old size.
            c.path = f->Path();
            c.older = f;
            c.oldSize = f->CumulatedSize();
            d.byOlder_.emplace_back(f, d.changes.size());
            d.changes.push_back(std::move(c));
            // Children are pushed in reverse so they pop in list order, which keeps each gone
            // branch in pre-order.
            for (auto it = f->SubFolders.rbegin(); it != f->SubFolders.rend(); ++it) pending.push_back(it->get());
        }
    }
    // std::less<> gives a total order on pointers from unrelated allocations, which plain < on
    // pointers does not promise.
    auto byFolder = [](const auto& a, const auto& b) { return std::less<>()(a.first, b.first); };
    // Sorted only after every entry has been appended, since entries arrive in traversal order.
    std::sort(d.byNewer_.begin(), d.byNewer_.end(), byFolder);
    std::sort(d.byOlder_.begin(), d.byOlder_.end(), byFolder);
    return d;
}

// lower_bound finds the first entry not below folder, and the equality check rejects a neighbour.
// The returned pointer points into changes.
const FolderChange* TreeDiff::Lookup(const Index& index, const std::vector<FolderChange>& changes,
                                     const TSizeFolder* folder) {
    auto it = std::lower_bound(index.begin(), index.end(), folder,
                               [](const auto& entry, const TSizeFolder* f) { return std::less<>()(entry.first, f); });
    return it != index.end() && it->first == folder ? &changes[it->second] : nullptr;
}

const FolderChange* TreeDiff::Find(const TSizeFolder* newer) const { return Lookup(byNewer_, changes, newer); }

const FolderChange* TreeDiff::FindOlder(const TSizeFolder* older) const { return Lookup(byOlder_, changes, older); }

// A new parent has no older folder, so nothing can be gone under it. Otherwise the parent's older
// children are checked in list order, and matched ones are skipped because they are not IsGone.
std::vector<const FolderChange*> TreeDiff::GoneUnder(const TSizeFolder* newerParent) const {
    std::vector<const FolderChange*> out;
    const FolderChange* parent = Find(newerParent);
    if (!parent || !parent->older) return out;
    for (const auto& child : parent->older->SubFolders) {
        const FolderChange* c = FindOlder(child.get());
        if (c && c->IsGone()) out.push_back(c);
    }
    return out;
}

namespace {

// sign turns shrinks into positive values so one ranking serves both lists. g > 0 excludes
// unchanged folders even when minMB is 0 or below. Example with sign -1 and growths +5, -3, 0, -1
// with minMB 2: g is -5, 3, 0, 1, so only the -3 folder is kept. n of 0 gives an empty list.
std::vector<const FolderChange*> Largest(const std::vector<FolderChange>& changes, std::size_t n, double minMB,
                                         double sign) {
    std::vector<const FolderChange*> out;
    for (const auto& c : changes) {
        double g = c.Growth() * sign;
        if (g > 0 && g >= minMB) out.push_back(&c);
    }
    // stable_sort keeps equal growths in the order of changes.
    std::stable_sort(out.begin(), out.end(),
                     [sign](const FolderChange* a, const FolderChange* b) { return a->Growth() * sign > b->Growth() * sign; });
    if (out.size() > n) out.resize(n);
    return out;
}

}  // namespace

std::vector<const FolderChange*> TreeDiff::LargestGrowths(std::size_t n, double minMegabytes) const {
    return Largest(changes, n, minMegabytes, 1);
}

std::vector<const FolderChange*> TreeDiff::LargestShrinks(std::size_t n, double minMegabytes) const {
    return Largest(changes, n, minMegabytes, -1);
}

// True also when changes is empty. A new or gone folder of size 0 still counts as a difference
// through IsNew or IsGone.
bool TreeDiff::Empty() const {
    return std::all_of(changes.begin(), changes.end(),
                       [](const FolderChange& c) { return !c.IsNew() && !c.IsGone() && c.Growth() == 0; });
}

}  // namespace vantum
