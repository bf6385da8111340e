#pragma once
// Work a window waits for runs on a thread of its own; the window's thread
// serves its events (repaints, Abort, Esc) meanwhile and takes what the work
// has to show at its turns. No code below the windows serves the event loop.
#include <QtGlobal>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace quillon {

// What work on another thread needs the window's thread for: a question box
// or a box per failure. The worker hands a job over and waits until the
// window's thread has run it at its next turn, so the work goes on with the
// answer, as it did when it ran on the window's thread.
class WindowCalls {
public:
    // Worker: runs `job` on the window's thread and waits for it. False, the
    // job not run, once the window's thread no longer takes calls (it left
    // the wait early, or after close()).
    bool call(const std::function<void()>& job);
    // Window's thread: runs the job that waits, if any.
    void serve();
    // Any thread: no more jobs are run; a worker waiting in call() gets false.
    void close();

private:
    friend void RunWithTurns(const std::function<void()>&, const std::function<void()>&,
                             const std::function<void()>&, std::chrono::milliseconds,
                             WindowCalls*);
    std::mutex mutex_;
    std::condition_variable answered_;
    const std::function<void()>* job_ = nullptr;
    bool closed_ = false;
    std::function<void()> wake_; // set by the wait: cuts its pause short
};

// The latest item a worker is at (a count and a path), for the window to show
// at its turn: set per item at the cost of a lock that no one else holds but
// for a moment every turn, taken by the window only when it changed.
class ProgressNote {
public:
    // Worker.
    void set(size_t count, const std::string& text);
    // Window's thread: the count and text when they changed since the last take.
    std::optional<std::pair<size_t, std::string>> take();

private:
    std::mutex mutex_;
    size_t count_ = 0;
    std::string text_;
    bool fresh_ = false;
};

// The one wait of a window for work on another thread: runs `work` on a
// thread of its own while this thread calls `turn` (what the work has to
// show) and runs what the work asks through `calls`, then serves its events
// (at most every 20 ms; at once at the first turn, so a window shows the
// state it was just put in), about every 10 ms, until the work ended. An
// exception of the work is thrown again here. When this thread leaves early
// (an exception from an event or from `turn`), `stop` is called and `calls`
// closed so that the work ends, and it is waited for.
void RunWhileServing(const std::function<void()>& work, const std::function<void()>& turn,
                     const std::function<void()>& stop, WindowCalls* calls = nullptr);

// The same without events (the command line): runs `work` on a thread of its
// own and calls `turn` every `interval` on this one until the work ended; an
// exception of the work, or of `turn` (after `stop` and the work's end), is
// thrown here.
void RunWithTurns(const std::function<void()>& work, const std::function<void()>& turn,
                  const std::function<void()>& stop, std::chrono::milliseconds interval,
                  WindowCalls* calls = nullptr);

// Tests: the time between two turns of RunWhileServing, and the least time
// between two runs of events (nullopt: the usual 10 and 20 ms).
void SetTurnIntervalForTesting(std::optional<qint64> ms);

} // namespace quillon
