#pragma once
// The quick clean's search, without a window: the temporary files on the
// roots, told by their extension (TempFileMatcher, asked on the walker
// threads before a file is looked at), except those inside a trash. run()
// works on the calling thread; the window runs it on a thread of its own.
#include "scan/filestore.h"
#include "scan/search.h"
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

namespace quillon {

struct TempFileCriteria {
    QStringList patterns; // "*.tmp", ...
    bool hiddenFolders = false; // enter folders whose name begins with a dot
    unsigned walkThreads = 0;   // 0: the walk's default
    std::vector<std::string> roots;
};

// The store rows in the walk's order.
using TempFileResult = FoundFiles;

class TempFileSearch : public Search {
public:
    // The store gets the files found; nothing else may touch it while run() works.
    TempFileSearch(TempFileCriteria criteria, FileStore& store);

    // The whole search, on the calling thread; after an abort or a full store
    // what was found until then.
    TempFileResult run();

private:
    TempFileCriteria criteria_;
    FileStore& store_;
};

} // namespace quillon
