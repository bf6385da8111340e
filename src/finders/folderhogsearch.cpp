/*
 * Finds the largest folders of the chosen roots without a window. TallyRoots walks each root with
 * a FolderHogTallies tally, and every root draws on one shared entry budget. As each root
 * finishes, its merged lines are paired with the size of that root's drive. The rows then come
 * back sorted largest first.
 */
#include "finders/folderhogsearch.h"
#include "platform/drives.h"
#include <memory>

namespace quillon {

FolderHogSearch::FolderHogSearch(FolderHogCriteria criteria) : criteria_(std::move(criteria)) {}

FolderHogResult FolderHogSearch::run() {
    const SearchControl::Timing timing(control_);
    const FolderHogCriteria& c = criteria_;
    FolderHogResult result;
    WalkOptions options = FolderHogWalkOptions();
    // Hidden folders are entered if either the walk's defaults or the criteria ask for it.
    options.hiddenFolders = options.hiddenFolders || c.hiddenFolders;
    // Everything is summed on the walker threads; this thread only takes the
    // merged lines of each root.
    std::vector<FolderRow> rows;
    double driveTotal = 0;
    // The budget is shared by all roots, so the entry limit counts across the whole search, not
    // per root; tallies.full lets the walk stop once it is spent.
    const auto budget = std::make_shared<FolderHogBudget>(c.entryLimit);
    RootTallies tallies;
    tallies.begin = [&](size_t root) {
        const DiskSpace space = QueryDiskSpace(c.roots[root]);
        // A failed disk query gives a total of 0; end pairs each line with the driveTotal that
        // begin set last.
        driveTotal = space.ok ? space.total : 0;
        return FolderHogTallies(c.mode, c.roots[root], budget);
    };
    tallies.end = [&](size_t, std::unique_ptr<WalkTally> tally) {
        if (!tally) return;
        for (FolderTotals& line : static_cast<FolderHogTally&>(*tally).takeLines())
            rows.push_back(FolderRow{std::move(line), driveTotal});
    };
    tallies.full = [&budget] { return budget->exhausted(); };
    result.walked = TallyRoots(c.roots, options, c.walkThreads, tallies, control_);
    result.full = budget->exhausted();

    // The listing order: largest first, equal sizes by path, root by root.
    std::vector<uint32_t> order(rows.size());
    // The identity permutation is handed to SortedFolderRows, which returns the listing order;
    // rows are then moved out in that order.
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
    order = SortedFolderRows(rows, std::move(order), FolderSortItem::Size, true);
    result.rows.reserve(rows.size());
    for (uint32_t r : order) result.rows.push_back(std::move(rows[r]));
    return result;
}

} // namespace quillon
