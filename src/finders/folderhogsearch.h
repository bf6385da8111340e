#pragma once
// Folder hogs, without a window: one tally walk per root, summed on the
// walker threads (FolderHogTally), each root's lines with the total size of
// its drive, listed largest first. run() works on the calling thread; the
// window runs it on a thread of its own.
#include "finders/folderhogs.h"
#include "scan/search.h"
#include <cstdint>
#include <string>
#include <vector>

namespace quillon {

struct FolderHogCriteria {
    FolderHogMode mode = FolderHogMode::Main;
    bool hiddenFolders = false; // enter folders whose name begins with a dot
    // Folder lines and files with several links the listing holds at most.
    int64_t entryLimit = kFolderHogEntryLimit;
    unsigned walkThreads = 0; // 0: the walk's default
    std::vector<std::string> roots;
};

struct FolderHogResult {
    RootsWalked walked;
    // Largest first; equal sizes in the order found (root by root, each in
    // byte order of the folder texts).
    std::vector<FolderRow> rows;
    // The listing reached the entry limit: the walk stopped there.
    bool full = false;
};

class FolderHogSearch : public Search {
public:
    explicit FolderHogSearch(FolderHogCriteria criteria);

    // The whole search, on the calling thread; after an abort or a full
    // listing what was counted until then.
    FolderHogResult run();

private:
    FolderHogCriteria criteria_;
};

} // namespace quillon
