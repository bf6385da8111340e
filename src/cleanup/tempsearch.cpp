#include "cleanup/tempsearch.h"
#include "cleanup/tempfiles.h"
#include "platform/trash.h"
#include <memory>

namespace quillon {

namespace {

// Files inside a trash were removed already: a quick clean never lists them
// (it would only move them from the trash into the trash again).
class TrashSkip {
public:
    TrashSkip() : homeTrash_(HomeTrashFolder()) {}
    bool skips(const std::string& folder) {
        // A folder's files arrive together: one look per folder.
        if (!known_ || folder != last_) {
            last_ = folder;
            known_ = true;
            inTrash_ = IsInsideTrash(folder, homeTrash_);
        }
        return inTrash_;
    }

private:
    std::string homeTrash_;
    std::string last_;
    bool known_ = false;
    bool inTrash_ = false;
};

} // namespace

TempFileSearch::TempFileSearch(TempFileCriteria criteria, FileStore& store)
    : criteria_(std::move(criteria)), store_(store) {}

TempFileResult TempFileSearch::run() {
    const SearchControl::Timing timing(control_);
    const TempFileCriteria& c = criteria_;
    // The extension test runs on the walker threads, before a file is even
    // looked at: a file that is no temporary file costs no stat.
    const auto matcher = std::make_shared<const TempFileMatcher>(c.patterns);
    WalkOptions options;
    options.mask = "*.*";
    options.hiddenFiles = true; // dot-folders only when asked for
    options.hiddenFolders = c.hiddenFolders;
    options.nameTest = [matcher](std::string_view name) {
        return matcher->isThisFileTemporary(name);
    };
    TrashSkip trash;
    return CollectFiles(
        c.roots, options, c.walkThreads, store_,
        [&](const std::string& folder, std::string_view, const FileFacts&) {
            return !trash.skips(folder);
        },
        control_);
}

} // namespace quillon
