/*
 * Keeps one search's stop and timing behind a mutex, so the window's thread can call abort,
 * currentFolder and elapsed while the search's thread sets the running walk and stop. ForEachRoot
 * walks the roots in order and registers each walk with the control while it runs. WalkRootSteps
 * drains each walk's steps into a callback, WalkRoots narrows them to files, CollectFiles stores
 * the files kept, and TallyRoots lets the walker threads sum and only waits for each walk's end.
 * An abort recorded before setWalk or setStop is applied when they are set, so it is not lost
 * whichever thread comes first.
 */
#include "scan/search.h"
#include "platform/scopeguard.h"
#include "scan/filestore.h"
#include <chrono>

namespace quillon {

void SearchControl::abort() {
    // Holding the lock keeps setWalk from swapping the walk between the flag being set and the
    // walk being aborted.
    const std::lock_guard lock(mutex_);
    aborted_.store(true, std::memory_order_release);
    if (walk_) walk_->abort();
    if (stop_) stop_();
}

std::string SearchControl::currentFolder() const {
    // ForEachRoot clears walk_ under this lock before destroying the walk, so the walk read here
    // is still alive.
    const std::lock_guard lock(mutex_);
    return walk_ ? walk_->currentFolder() : std::string();
}

void SearchControl::setWalk(ParallelWalk* walk) {
    const std::lock_guard lock(mutex_);
    walk_ = walk;
    // An abort that came between two walks stops the next one at once.
    if (walk_ && aborted()) walk_->abort();
}

void SearchControl::setStop(std::function<void()> stop) {
    const std::lock_guard lock(mutex_);
    stop_ = std::move(stop);
    if (stop_ && aborted()) stop_();
}

// Clearing ended_ makes elapsed report the running time of the new run rather than the last one's
// length.
SearchControl::Timing::Timing(SearchControl& control) : control_(control) {
    const std::lock_guard lock(control_.mutex_);
    control_.started_ = Clock::now();
    control_.ended_.reset();
}

SearchControl::Timing::~Timing() {
    const std::lock_guard lock(control_.mutex_);
    control_.ended_ = Clock::now();
}

std::chrono::nanoseconds SearchControl::elapsed() const {
    const std::lock_guard lock(mutex_);
    if (!started_) return std::chrono::nanoseconds::zero();
    // Started at t and still running gives now minus t; after ~Timing it gives ended minus
    // started.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(ended_.value_or(Clock::now()) -
                                                                *started_);
}

namespace {

// How long the search's thread waits for the walk's next step before it looks
// at the stop again.
constexpr std::chrono::milliseconds kWait(10);

// Runs `walkOne` for every root that opens, in order, with the walk known to
// `control` while it runs; stops at the first root that ends it otherwise.
template <typename WalkOne>
RootsWalked ForEachRoot(const std::vector<std::string>& roots, SearchControl& control,
                        const std::function<std::unique_ptr<ParallelWalk>(size_t)>& make,
                        WalkOne walkOne) {
    RootsWalked walked;
    for (size_t i = 0; i < roots.size(); ++i) {
        if (control.aborted()) {
            walked.end = WalkEnd::Aborted;
            break;
        }
        // A fresh walk per root; a root that will not start is recorded as unopened and the next
        // root is tried.
        const std::unique_ptr<ParallelWalk> walk = make(i);
        if (!walk->start(roots[i])) {
            walked.unopened.push_back(i);
            continue;
        }
        control.setWalk(walk.get());
        // Declared after walk, so it runs first and the control drops the pointer before the walk
        // is destroyed.
        const ScopeExit forget([&control] { control.setWalk(nullptr); });
        if (const WalkEnd end = walkOne(i, *walk); end != WalkEnd::Finished) {
            walked.end = end;
            break;
        }
    }
    // An abort that came after the last walk finished still reports Aborted.
    if (walked.end == WalkEnd::Finished && control.aborted()) walked.end = WalkEnd::Aborted;
    return walked;
}

} // namespace

RootsWalked WalkRootSteps(const std::vector<std::string>& roots, const WalkOptions& options,
                          unsigned threads, const StepTake& take, SearchControl& control) {
    return ForEachRoot(
        roots, control, [&](size_t) { return std::make_unique<ParallelWalk>(options, threads); },
        [&](size_t root, ParallelWalk& walk) {
            WalkStep step;
            for (;;) {
                const ParallelWalk::Wait got = walk.next(step, kWait);
                if (got == ParallelWalk::Wait::Finished)
                    return control.aborted() ? WalkEnd::Aborted : WalkEnd::Finished;
                // A wait of kWait with no step loops back, so an abort on another thread is seen
                // within about that time.
                if (got == ParallelWalk::Wait::TimedOut) continue;
                try {
                    take(root, step);
                } catch (const FullListError&) {
                    walk.abort();
                    return WalkEnd::ListFull;
                }
            }
        });
}

RootsWalked WalkRoots(const std::vector<std::string>& roots, const WalkOptions& options,
                      unsigned threads, const FileTest& test, SearchControl& control) {
    return WalkRootSteps(
        roots, options, threads,
        [&](size_t, const WalkStep& step) {
            // Folder-entered steps are dropped; only files reach test.
            if (step.kind != WalkStep::Kind::Files) return;
            const WalkBatch& batch = *step.batch;
            for (const WalkFile& file : batch.files) test(batch.folder, batch.name(file), file.facts);
        },
        control);
}

FoundFiles CollectFiles(const std::vector<std::string>& roots, const WalkOptions& options,
                        unsigned threads, FileStore& store, const FileKeep& keep,
                        SearchControl& control) {
    FoundFiles found;
    found.walked = WalkRoots(
        roots, options, threads,
        [&](const std::string& folder, std::string_view name, const FileFacts& facts) {
            if (!keep(folder, name, facts)) return;
            // If addFile throws FullListError, neither the row nor the count is added, so rows and
            // found() stay equal.
            found.rows.push_back(store.addFile(store.addFolder(folder), name, facts));
            control.countFound();
        },
        control);
    return found;
}

RootsWalked TallyRoots(const std::vector<std::string>& roots, const WalkOptions& options,
                       unsigned threads, const RootTallies& tallies, SearchControl& control) {
    return ForEachRoot(
        roots, control,
        [&](size_t i) {
            return std::make_unique<ParallelWalk>(options, threads, tallies.begin(i), false);
        },
        [&](size_t i, ParallelWalk& walk) {
            const auto isFull = [&] { return tallies.full && tallies.full(); };
            WalkStep step;
            bool full = false;
            // The body runs at least once and then after every wait until the walk finishes; full
            // makes the walk abort only once.
            do {
                if (tallies.turn) tallies.turn();
                if (!full && isFull()) {
                    full = true;
                    walk.abort();
                }
            } while (walk.next(step, kWait) != ParallelWalk::Wait::Finished);
            // A walk that ended as its list filled up was cut short all the same.
            full = full || isFull();
            // The tally is handed on even after an abort or a full list.
            tallies.end(i, walk.mergedTally());
            if (full) return WalkEnd::ListFull;
            return control.aborted() ? WalkEnd::Aborted : WalkEnd::Finished;
        });
}

} // namespace quillon
