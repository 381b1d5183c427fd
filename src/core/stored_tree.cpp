/*
 * Routes a stored tree to the ncdu JSON reader when the name is not "-", not a tree-file argument
 * and reads as JSON, else to LoadFromFile.
 */
#include "core/stored_tree.h"

#include "core/ncdu_json_reader.h"
#include "core/tree_file.h"

namespace vantum {

bool IsNcduJsonFile(const std::string& fileName) {
    return fileName != "-" && !IsTreeFileArgument(fileName) && LooksLikeNcduJson(fileName);
}

void LoadStoredTree(TSizeTree& tree, const std::string& fileName) {
    if (IsNcduJsonFile(fileName))
        LoadNcduJson(tree, fileName);
    else
        LoadFromFile(tree, fileName);
}

}  // namespace vantum
