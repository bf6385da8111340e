#pragma once
// The walk that builds the tree of each root: the steps of the walk are taken
// on the search's own thread, in the walk's order, into one DiskTree per root.
#include "diskmap/disktree.h"
#include "scan/search.h"
#include <memory>
#include <string>
#include <vector>

namespace quillon {

// What a walk that counts whole trees reports: every entry that is not a
// folder, hidden and special ones too (as `du` counts them).
WalkOptions WholeTreeWalkOptions();

struct DiskTreeCriteria {
    bool hiddenFolders = false; // enter folders whose name begins with a dot
    unsigned walkThreads = 0;   // 0: the walk's default
    std::vector<std::string> roots;
};

struct DiskTreeResult {
    RootsWalked walked;
    // One per root that could be opened, in the order of the roots; after an
    // abort the tree of what was read.
    std::vector<std::unique_ptr<DiskTree>> trees;
};

class DiskTreeSearch : public Search {
public:
    explicit DiskTreeSearch(DiskTreeCriteria criteria);
    // The whole search, on the calling thread.
    DiskTreeResult run();

private:
    DiskTreeCriteria criteria_;
};

} // namespace quillon
