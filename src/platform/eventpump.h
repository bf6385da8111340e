#pragma once
// Long work runs on the GUI thread; it calls Serve() after every entry so the
// window repaints and Abort / Esc work, without an event-loop turn per entry.
#include <QElapsedTimer>
#include <chrono>
#include <functional>
#include <optional>

namespace quillon {

class EventPump {
public:
    // Runs pending events when at least ~20 ms passed since the last run.
    static void Serve();
    // Runs pending events now (after a visible change that must paint at once).
    static void ServeNow();
    // Whether Serve() would run events now. Progress shown per item (a file
    // name, a count, a bar) is set only then and followed by ServeNow(): a
    // label changed per file costs a layout, and with a screen reader
    // connected an accessibility event each, which no one can read anyway.
    static bool Due();
    // Tests: the least time between two runs of events (0 runs them, and
    // shows progress, at every call); nullopt: the usual 20 ms.
    static void SetIntervalForTesting(std::optional<qint64> ms);
};

// The one wait of a window for work on another thread: runs `work` on a
// thread of its own while this thread serves its events (repaints, Abort,
// Esc) and calls `turn` (a status line) about every 10 ms, until the work
// ended. An exception of the work is thrown again here. When this thread
// leaves early (an exception from an event or from `turn`), `stop` is called
// so that the work ends, and it is waited for.
void RunWhileServing(const std::function<void()>& work, const std::function<void()>& turn,
                     const std::function<void()>& stop);

// The same without events (the command line): runs `work` on a thread of its
// own and calls `turn` every `interval` on this one until the work ended; an
// exception of the work, or of `turn` (after `stop` and the work's end), is
// thrown here.
void RunWithTurns(const std::function<void()>& work, const std::function<void()>& turn,
                  const std::function<void()>& stop, std::chrono::milliseconds interval);

} // namespace quillon
