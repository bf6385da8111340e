/*
 * Runs one walk over all the roots and turns its steps, in order, into one DiskTree per root. A
 * new Builder starts whenever a step's root differs from the one being built. The previous builder
 * is finished and its tree appended, so trees follow the order in which the roots' steps arrive.
 * The last builder is finished after the walk returns, also after an abort. A root with no steps
 * yields no tree.
 */
#include "diskmap/disktreesearch.h"

namespace quillon {

WalkOptions WholeTreeWalkOptions() {
    WalkOptions options;
    options.mask = "*.*";
    options.hiddenFiles = true;
    options.systemFiles = true;
    // Folders whose names start with a dot stay unentered by default; run() takes this setting
    // from the criteria.
    options.hiddenFolders = false;
    return options;
}

DiskTreeSearch::DiskTreeSearch(DiskTreeCriteria criteria) : criteria_(std::move(criteria)) {}

DiskTreeResult DiskTreeSearch::run() {
    const SearchControl::Timing timing(control_);
    DiskTreeResult result;
    WalkOptions options = WholeTreeWalkOptions();
    options.hiddenFolders = criteria_.hiddenFolders;
    std::unique_ptr<DiskTree::Builder> builder;
    size_t building = 0;
    // Does nothing when no builder is open, as before the first step.
    const auto done = [&] {
        if (builder) result.trees.push_back(builder->finish());
        builder.reset();
    };
    result.walked = WalkRootSteps(
        criteria_.roots, options, criteria_.walkThreads,
        [&](size_t root, const WalkStep& step) {
            if (!builder || root != building) {
                done();
                builder = std::make_unique<DiskTree::Builder>();
                building = root;
            }
            builder->take(step);
            // Only Files steps advance the search's found count.
            if (step.kind == WalkStep::Kind::Files) control_.countFound();
        },
        control_);
    done();
    return result;
}

} // namespace quillon
