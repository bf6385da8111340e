#pragma once
// Files by date, without a window: walks the roots and keeps the files (of
// the walk's pattern) whose chosen time passes the date test. run() works on
// the calling thread; the window runs it on a thread of its own.
#include "finders/daterange.h"
#include "scan/filestore.h"
#include "scan/search.h"
#include <cstdint>
#include <string>
#include <vector>

namespace quillon {

struct DateSearchCriteria {
    DateWhat what = DateWhat::Modified;
    DateRange range{DateWhen::OnOrBefore, kNoDate, kNoDate};
    WalkOptions walk; // the pattern, hidden folders
    unsigned walkThreads = 0; // 0: the walk's default
    std::vector<std::string> roots;
};

// The store rows in the walk's order.
using DateSearchResult = FoundFiles;

class DateSearch : public Search {
public:
    // The store gets the files found; nothing else may touch it while run() works.
    DateSearch(DateSearchCriteria criteria, FileStore& store);

    // The whole search, on the calling thread; after an abort or a full store
    // what was found until then.
    DateSearchResult run();

private:
    DateSearchCriteria criteria_;
    FileStore& store_;
};

} // namespace quillon
