#pragma once
// Reading a size tree stored by Vantum (.vtr) or exported by ncdu or gdu (JSON), whichever the
// file holds: what the window opens and compares with.

#include <string>

#include "core/size_tree.h"

namespace vantum {

// Whether fileName is read as an ncdu or gdu export: a name without ".vtr" whose content
// starts with '[' (a .vtr starts with a binary folder count, which may happen to be that byte).
bool IsNcduJsonFile(const std::string& fileName);

// Appends the stored tree under Root; the caller empties the tree first. An export counts
// apparent sizes or disk usage as the tree is set to; a .vtr holds the sizes it was saved with.
// Errors as LoadFromFile and LoadNcduJson throw them (the latter naming the byte offset).
void LoadStoredTree(TSizeTree& tree, const std::string& fileName);

}  // namespace vantum
