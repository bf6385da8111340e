#pragma once
// The duplicate and file-hog search, without a window: walks the roots, keeps
// the files that pass the size test (and the walk's pattern) in a FileStore,
// and lists them: file hogs as found, duplicates grouped by the match mode,
// or by equal contents (ContentGrouper). run() works on the calling thread;
// the finder window runs it on a thread of its own, the command line on its
// main thread.
#include "finders/contentgroups.h"
#include "finders/duplines.h"
#include "scan/filestore.h"
#include "scan/search.h"
#include "scan/sizefilter.h"
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quillon {

struct FileSearchCriteria {
    FinderMode finder = FinderMode::Duplicates;
    MatchMode match = MatchMode::Name; // duplicates only
    SizeFilter sizeTest = SizeFilter::AtLeast;
    int64_t low = 0; // bytes
    int64_t high = 0;
    WalkOptions walk; // the pattern, hidden folders
    unsigned walkThreads = 0; // 0: the walk's default
    ContentOptions content;   // how contents are read (Content only)
    std::vector<std::string> roots;
};

struct FileSearchResult {
    RootsWalked walked;
    // Store rows in listing order: file hogs last found first, duplicates
    // group after group.
    std::vector<uint32_t> rows;
    // Equal contents: beside rows, each row's group number; empty otherwise.
    std::vector<uint32_t> groupOf;
    size_t groups = 0;
    int64_t freeable = 0;   // the bytes of all but one file of each group
    int64_t unreadable = 0; // files left out of the comparison
    bool outOfMemory = false; // the comparison stopped for want of memory
};

class FileSearch : public Search {
public:
    // The store gets the files found; nothing else may touch it while run() works.
    FileSearch(FileSearchCriteria criteria, FileStore& store);

    // The whole search, on the calling thread. An abort during the walk leaves
    // nothing compared (no group of equal contents is complete); an abort
    // while contents are read keeps the groups decided until then.
    FileSearchResult run();

    // Any thread: how far the reading of contents is; nothing before it began.
    std::optional<ContentProgress> contentProgress() const;

    const FileSearchCriteria& criteria() const { return criteria_; }

private:
    void listContentGroups(std::vector<uint32_t> candidates, FileSearchResult& result);

    FileSearchCriteria criteria_;
    FileStore& store_;
    mutable std::mutex grouperMutex_;
    ContentGrouper* grouper_ = nullptr; // while contents are read
};

} // namespace quillon
