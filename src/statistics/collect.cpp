/*
 * Tallies one root into the caller's StatTallies through TallyRoots, using the collector's thread
 * count and search control. The walk gets its tallies from a factory that makes a StatTally from
 * the rules, and each merged tally is added into the result. An optional status callback, called
 * at most once per 20 ms, reports the current folder. The outcome is CannotOpen when the root
 * could not be opened, otherwise Finished or Aborted according to how the walk ended.
 */
#include "statistics/collect.h"
#include "platform/scopeguard.h"
#include <QElapsedTimer>

namespace quillon {

namespace {
constexpr qint64 kStatusIntervalMs = 20;
} // namespace

DriveCollector::Outcome DriveCollector::collect(
    const std::string& root, const CollectRules& rules, StatTallies& into,
    const std::function<void(const std::string& folder)>& status) {
    if (aborted()) return Outcome::Aborted;
    // Declared before timing, so it runs after timing's destructor on every return below; the
    // early aborted return adds no time.
    const ScopeExit addTime([this] { elapsed_ += control_.elapsed(); });
    const SearchControl::Timing timing(control_);
    WalkOptions options;
    options.hiddenFiles = true; // every file entry counts, hidden and system ones too
    options.systemFiles = true;
    options.hiddenFolders = rules.hiddenFolders;
    RootTallies tallies;
    tallies.begin = [&rules](size_t) -> WalkTallyFactory {
        return [&rules] { return std::make_unique<StatTally>(rules); };
    };
    tallies.end = [&into](size_t, std::unique_ptr<WalkTally> merged) {
        if (merged) into.merge(static_cast<const StatTally&>(*merged).tallies());
    };
    QElapsedTimer statusTimer;
    if (status)
        tallies.turn = [&] {
            // The timer is invalid until the first call, so the first turn always reports; turns
            // within 20 ms of the last report return early.
            if (statusTimer.isValid() && statusTimer.elapsed() < kStatusIntervalMs) return;
            statusTimer.start();
            status(control_.currentFolder());
        };
    const RootsWalked walked = TallyRoots({root}, options, threads_, tallies, control_);
    if (!walked.unopened.empty()) return Outcome::CannotOpen;
    return walked.end == WalkEnd::Finished ? Outcome::Finished : Outcome::Aborted;
}

} // namespace quillon
