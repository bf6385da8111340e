#pragma once
// One drive's collection run: the parallel walk of the drive, every walker
// thread counting into its own tallies. It runs on the thread that calls
// collect() (never the window's: the window runs it with RunWhileServing and
// shows currentFolder()). Nothing is handed over per file; the tallies are
// merged when the walk ends.
#include "scan/search.h"
#include "statistics/tallies.h"
#include <chrono>
#include <functional>
#include <string>

namespace quillon {

class DriveCollector {
public:
    enum class Outcome { Finished, Aborted, CannotOpen };

    // threads == 0: the walk's default (the machine's cores, at most eight).
    explicit DriveCollector(unsigned threads = 0) : threads_(threads) {}
    void setThreads(unsigned threads) { threads_ = threads; }

    // Walks the drive root (hidden and system files counted, hidden folders
    // entered only with `rules.hiddenFolders`, never another file system) and
    // adds what it counted to `into`. `status` is told the folder a walker reads, about every 20 ms,
    // on the calling thread. After an abort what was counted up to then is
    // added all the same.
    Outcome collect(const std::string& root, const CollectRules& rules, StatTallies& into,
                    const std::function<void(const std::string& folder)>& status = {});

    // Any thread, while collect() runs (or before: the next collect() then
    // returns at once). Stays set until reset().
    void abort() { control_.abort(); }
    bool aborted() const { return control_.aborted(); }
    void reset() {
        control_.reset();
        elapsed_ = {};
    }
    // The time every collect() since reset() took, together; read it when
    // none runs.
    std::chrono::nanoseconds elapsed() const { return elapsed_; }
    // Any thread: the folder a walker reads now (empty when none).
    std::string currentFolder() const { return control_.currentFolder(); }

private:
    unsigned threads_;
    SearchControl control_;
    std::chrono::nanoseconds elapsed_{};
};

} // namespace quillon
