#pragma once
// What every search shares, without a window: its stop and the folder it reads
// (SearchControl), and the walk over its roots handing each file to the
// search's test (WalkRoots) or summing on the walker threads (TallyRoots).
//
// A search runs on a thread of its own, never the window's: the window starts
// it (RunWhileServing), shows its progress from what SearchControl says, and
// lists what it found once it ended. Nothing here shows, asks or serves events,
// so the command line drives the same searches.
#include "platform/parallelwalk.h"
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

class FileStore;

// Shared between the search's thread and the thread that shows it.
class SearchControl {
public:
    // Any thread: the running walk stops at its next look, and the search
    // does not start another.
    void abort();
    bool aborted() const { return aborted_.load(std::memory_order_acquire); }
    // Before a new run.
    void reset() { aborted_.store(false, std::memory_order_release); }

    // The folder a walker began to read last; empty when no walk runs.
    std::string currentFolder() const;
    // The files the search kept so far (for a progress line).
    int64_t found() const { return found_.load(std::memory_order_relaxed); }
    void countFound() { found_.fetch_add(1, std::memory_order_relaxed); }

    // The search's own: the walk now running (nullptr when none), and how to
    // stop other work it runs (reading contents; empty when none). An abort
    // reaches them at once; one that came before stops them when they are set.
    void setWalk(ParallelWalk* walk);
    void setStop(std::function<void()> stop);

    // How long the search ran. Its run holds a Timing from start to end; the
    // time is measured on a steady clock.
    class Timing {
    public:
        explicit Timing(SearchControl& control);
        ~Timing();
        Timing(const Timing&) = delete;
        Timing& operator=(const Timing&) = delete;

    private:
        SearchControl& control_;
    };
    // Any thread: the last run's length; while one runs, its time so far;
    // zero before the first.
    std::chrono::nanoseconds elapsed() const;

private:
    using Clock = std::chrono::steady_clock;
    std::atomic<bool> aborted_{false};
    std::atomic<int64_t> found_{0};
    mutable std::mutex mutex_;
    ParallelWalk* walk_ = nullptr;
    std::function<void()> stop_;
    std::optional<Clock::time_point> started_;
    std::optional<Clock::time_point> ended_;
};

// How a walk over the roots ended.
enum class WalkEnd {
    Finished,
    Aborted,  // SearchControl::abort()
    ListFull, // the search's list had no room left (FullListError, or its `full` test)
};

struct RootsWalked {
    WalkEnd end = WalkEnd::Finished;
    // The roots (by their index in the list given) that could not be opened.
    std::vector<size_t> unopened;
};

// The search's test of one file; it may throw FullListError when its list is full.
using FileTest =
    std::function<void(const std::string& folder, std::string_view name, const FileFacts& facts)>;

// Walks every root in order with `threads` walker threads (0: the default),
// handing each file that passed the options to `test` on the calling thread,
// in the walk's depth-first order. After an abort or a full list the roots
// not yet reached are not walked.
RootsWalked WalkRoots(const std::vector<std::string>& roots, const WalkOptions& options,
                      unsigned threads, const FileTest& test, SearchControl& control);

// Walks every root in order, handing every step of each walk (a folder
// entered, a folder's files due) to `take` on the calling thread with the
// root's index, in the walk's depth-first order.
using StepTake = std::function<void(size_t root, const WalkStep& step)>;
RootsWalked WalkRootSteps(const std::vector<std::string>& roots, const WalkOptions& options,
                          unsigned threads, const StepTake& take, SearchControl& control);

// What every search class shares: its stop, asked from any thread.
class Search {
public:
    SearchControl& control() { return control_; }
    const SearchControl& control() const { return control_; }
    void abort() { control_.abort(); }

protected:
    SearchControl control_;
};

// The files of a walk over the roots that a search keeps, in the walk's order.
struct FoundFiles {
    RootsWalked walked;
    std::vector<uint32_t> rows; // rows of the store given
};
using FileKeep =
    std::function<bool(const std::string& folder, std::string_view name, const FileFacts& facts)>;
// WalkRoots adding every file `keep` passes to `store`; a full store ends the
// walk as ListFull, with what it holds listed.
FoundFiles CollectFiles(const std::vector<std::string>& roots, const WalkOptions& options,
                        unsigned threads, FileStore& store, const FileKeep& keep,
                        SearchControl& control);

// The walk of a search that sums on the walker threads: no file reaches the
// calling thread. Per root, `begin` gives the tally factory of its walk and
// `end` gets the merged tally, also after an abort or a full list (what was
// counted so far).
struct RootTallies {
    std::function<WalkTallyFactory(size_t root)> begin;
    std::function<void(size_t root, std::unique_ptr<WalkTally> tally)> end;
    // Asked while the walk runs (any thread may have filled it): true stops
    // the walk as a full list.
    std::function<bool()> full;
    // Called on the calling thread about every 10 ms while a walk runs.
    std::function<void()> turn;
};
RootsWalked TallyRoots(const std::vector<std::string>& roots, const WalkOptions& options,
                       unsigned threads, const RootTallies& tallies, SearchControl& control);

} // namespace quillon
