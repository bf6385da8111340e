#pragma once
// Driving modal windows from a test: the test queues what to do in the next
// modal window, then calls the code that opens it (and blocks in exec()).
#include "support/ui.h"
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace quillon::test {

// Runs `step` inside the next modal window of type W once it is open. The step
// must leave the window closed; one left open fails the test and is closed, so
// a broken step cannot hang the test.
template <typename W> void whenModalOpens(std::function<void(W*)> step) {
    QTimer::singleShot(0, [step] {
        W* window = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    window = qobject_cast<W*>(QApplication::activeModalWidget());
                    return window != nullptr;
                },
                5000)) {
            ADD_FAILURE() << "modal window did not open";
            return;
        }
        (void)QTest::qWaitForWindowExposed(window);
        step(window);
        if (window->isVisible()) {
            ADD_FAILURE() << "modal window left open";
            window->close();
        }
    });
}

// What a modal window was: its class and its caption.
struct SeenModal {
    QString className;
    QString title;
};

// Runs `open`, which shows a modal window; records what the window is and
// closes it with its button `closeButton`, or without one as its close box does.
inline SeenModal modalOpenedBy(const std::function<void()>& open,
                               const char* closeButton = nullptr) {
    SeenModal seen;
    whenModalOpens<QWidget>([&seen, closeButton](QWidget* modal) {
        seen = {modal->metaObject()->className(), modal->windowTitle()};
        if (closeButton)
            click(modal, closeButton);
        else
            modal->close();
    });
    open();
    return seen;
}

} // namespace quillon::test
