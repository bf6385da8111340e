#pragma once
// Answering the removal windows, which every tool that removes files opens
// modally.
#include "removal/frmDelDirectory.h"
#include "removal/frmReallyDelete.h"
#include "support/modal.h"
#include "support/ui.h"
#include <QPushButton>
#include <QTest>
#include <functional>
#include <optional>
#include <string>

namespace quillon::test {

// Runs `step` in the next file removal window once it is ready: open, and done
// sorting out protected files (its Close button enabled).
inline void whenRemovalWindowReady(std::function<void(TfrmReallyDelete*)> step) {
    whenModalOpens<TfrmReallyDelete>([step](TfrmReallyDelete* w) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return Child<QPushButton>(w, "btClose")->isEnabled(); }))
            << "the removal window never got ready";
        step(w);
    });
}

// Clicks `button` in the next folder removal window, once it is open; checks
// first that it offers `expectedFolder`, when given.
inline void pressInFolderRemoval(const char* button,
                                 std::optional<std::string> expectedFolder = {}) {
    whenModalOpens<TfrmDelDirectory>([button, expectedFolder](TfrmDelDirectory* w) {
        if (expectedFolder) {
            EXPECT_EQ(w->folder(), *expectedFolder);
        }
        click(w, button);
    });
}

} // namespace quillon::test
