// The interrupt catcher: an interrupt is noted while it lives, and the
// handler that was there before comes back with it (Ctrl-C ends the program
// again once a removal run is over).
#include "platform/terminal.h"
#include <csignal>
#include <gtest/gtest.h>

namespace quillon {
namespace {

volatile std::sig_atomic_t gOwnHandlerRan = 0;
void OwnHandler(int) {
    gOwnHandlerRan = 1;
}

TEST(InterruptCatcher, NotesAnInterruptAndGivesTheFormerHandlerBack) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        const auto before = std::signal(signal, OwnHandler);
        gOwnHandlerRan = 0;
        {
            const InterruptCatcher catcher;
            EXPECT_FALSE(catcher.interrupted());
            std::raise(signal);
            EXPECT_TRUE(catcher.interrupted());
            EXPECT_EQ(gOwnHandlerRan, 0);
        }
        // The next catcher starts afresh.
        EXPECT_FALSE(InterruptCatcher().interrupted());
        std::raise(signal);
        EXPECT_EQ(gOwnHandlerRan, 1);
        std::signal(signal, before);
    }
}

} // namespace
} // namespace quillon
