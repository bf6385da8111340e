#pragma once
// What a tool's result grid lists.
#include "scan/resultgrid.h"
#include <string>
#include <vector>

namespace quillon::test {

// The full paths of the grid's rows, top to bottom.
inline std::vector<std::string> ListedPaths(const ResultGrid* grid) {
    std::vector<std::string> paths;
    for (int row = 0; row < grid->RowsUsed(); ++row) paths.push_back(grid->fullPath(row));
    return paths;
}

} // namespace quillon::test
