#include "finders/filesearch.h"
#include "platform/scopeguard.h"
#include <chrono>

namespace quillon {

FileSearch::FileSearch(FileSearchCriteria criteria, FileStore& store)
    : criteria_(std::move(criteria)), store_(store) {}

FileSearchResult FileSearch::run() {
    const SearchControl::Timing timing(control_);
    FileSearchResult result;
    const FileSearchCriteria& c = criteria_;
    const bool content = c.finder == FinderMode::Duplicates && c.match == MatchMode::Content;
    FoundFiles collected = CollectFiles(
        c.roots, c.walk, c.walkThreads, store_,
        [&](const std::string&, std::string_view, const FileFacts& facts) {
            // Empty files are never listed by contents.
            return PassesSizeFilter(c.sizeTest, facts.size, c.low, c.high) &&
                   !(content && facts.size == 0);
        },
        control_);
    result.walked = collected.walked;
    std::vector<uint32_t>& found = collected.rows;

    if (content) {
        // An abort during the walk leaves nothing compared: no group is complete.
        if (result.walked.end != WalkEnd::Aborted) listContentGroups(std::move(found), result);
    } else if (c.finder == FinderMode::Duplicates) {
        SortWorkingList(store_, found, c.finder, c.match);
        result.rows = addDups(store_, found, c.match);
    } else {
        // The file-hog list is listed last line first (and then sorted by
        // size, whose order alone decides: files of equal size have none).
        result.rows.assign(found.rbegin(), found.rend());
    }
    return result;
}

void FileSearch::listContentGroups(std::vector<uint32_t> candidates, FileSearchResult& result) {
    ContentGrouper grouper(store_, std::move(candidates), criteria_.content);
    {
        const std::lock_guard lock(grouperMutex_);
        grouper_ = &grouper;
    }
    // Abort reaches the readers at their next block; the classes decided stay.
    control_.setStop([&grouper] { grouper.abort(); });
    const ScopeExit forget([this] {
        control_.setStop({});
        const std::lock_guard lock(grouperMutex_);
        grouper_ = nullptr;
    });
    grouper.start();
    // Until every class is decided, or the readers stopped after an abort.
    while (!grouper.wait(std::chrono::seconds(1))) {
    }
    result.outOfMemory = grouper.outOfMemory();
    result.unreadable = grouper.unreadableFiles();
    ContentListing listing = ListContentGroups(store_, grouper.takeGroups());
    result.rows = std::move(listing.rows);
    result.groupOf = std::move(listing.groupOf);
    result.groups = listing.groups;
    result.freeable = listing.freeable;
}

std::optional<ContentProgress> FileSearch::contentProgress() const {
    const std::lock_guard lock(grouperMutex_);
    if (!grouper_) return std::nullopt;
    return grouper_->progress();
}

} // namespace quillon
