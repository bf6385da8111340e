/*
 * Runs the date search on the calling thread: CollectFiles walks the roots into the store and
 * keeps each file whose chosen time the criteria's range accepts.
 */
#include "finders/datesearch.h"

namespace quillon {

DateSearch::DateSearch(DateSearchCriteria criteria, FileStore& store)
    : criteria_(std::move(criteria)), store_(store) {}

DateSearchResult DateSearch::run() {
    const SearchControl::Timing timing(control_);
    const DateSearchCriteria& c = criteria_;
    return CollectFiles(
        c.roots, c.walk, c.walkThreads, store_,
        [&](const std::string&, std::string_view, const FileFacts& facts) {
            return c.range.accepts(ChosenTime(facts, c.what));
        },
        control_);
}

} // namespace quillon
