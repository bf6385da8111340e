#pragma once
// What a removal run on a worker thread shares with its window. The engine
// (and the tree walk) run on the worker; the window's thread serves its events
// and, at each turn, shows what is written here. Nothing here touches a widget.
#include "platform/eventpump.h"
#include "removal/engine.h"
#include <atomic>
#include <cstdint>

namespace quillon {

struct RemovalChannel {
    // Set on the window's thread (a confirmed Cancel, or a window leaving
    // early); the engine asks before every file and batch.
    std::atomic<bool> stop{false};
    // The file in hand: its position in the run and its path.
    ProgressNote current;
    // The archive being written: 0..100, or -1 when none is.
    std::atomic<int> zipPercent{-1};
    // Files removed, trashed or archived so far.
    std::atomic<int64_t> done{0};
    // The boxes the run needs on the window's thread.
    WindowCalls calls;
};

// The engine's callbacks over `channel`: progress and counts written for the
// window's turns, `stop` read as the abort, and each failed file told in an
// error box on the window's thread, the run waiting until it is closed.
RemovalCallbacks ChannelCallbacks(RemovalChannel& channel);

// Runs `work` (the engine's part) on a worker while this window thread serves
// its events and calls `turn` to show the channel; a window that leaves early
// sets `stop`.
void RunRemoval(RemovalChannel& channel, const std::function<void()>& work,
                const std::function<void()>& turn);

} // namespace quillon
