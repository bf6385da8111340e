/*
 * Builds the engine callbacks through which a removal run on a worker thread writes into a
 * RemovalChannel, and starts that run. The callbacks belong inside the `work` handed to
 * RunRemoval. The window's thread reads current, zipPercent and done at each turn, and a stop it
 * sets there is seen by aborted and zipProgress.
 */
#include "removal/runchannel.h"
#include "shell/dialogs.h"

namespace quillon {

RemovalCallbacks ChannelCallbacks(RemovalChannel& channel) {
    RemovalCallbacks callbacks;
    callbacks.progress = [&channel](size_t position, const std::string& path) {
        channel.current.set(position, path);
    };
    // Relaxed order is enough: the flag is only read as a yes or no and guards no other data.
    callbacks.aborted = [&channel] { return channel.stop.load(std::memory_order_relaxed); };
    // Besides recording the percent, the answer tells the archive writer whether to go on: false
    // once stop is set.
    callbacks.zipProgress = [&channel](int percent) {
        channel.zipPercent.store(percent, std::memory_order_relaxed);
        return !channel.stop.load(std::memory_order_relaxed);
    };
    callbacks.result = [&channel](const FileResult& result) {
        switch (result.outcome) {
        case FileOutcome::Deleted:
        case FileOutcome::Trashed:
        case FileOutcome::Zipped:
        case FileOutcome::Linked:
            // Only outcomes that changed the disk count here; Skipped and Failed leave done as it
            // was.
            channel.done.fetch_add(1, std::memory_order_relaxed);
            break;
        case FileOutcome::Failed:
            // A failure keeps its own box as it happens; the rest is told
            // together at the end.
            channel.calls.call([&result] { ShowErrorMessage(FileResultText(result)); });
            break;
        case FileOutcome::Skipped:
            break;
        }
    };
    return callbacks;
}

void RunRemoval(RemovalChannel& channel, const std::function<void()>& work,
                const std::function<void()>& turn) {
    // The stop callback given here sets channel.stop, which aborted and zipProgress then read;
    // passing calls lets the worker's error boxes be served on this thread while it waits.
    RunWhileServing(work, turn, [&channel] { channel.stop.store(true); }, &channel.calls);
}

} // namespace quillon
