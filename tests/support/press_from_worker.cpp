/*
 * Carries closures from worker threads to the window's thread through the one WindowThreadRelay
 * that g_relay points at. PostToWindowThread queues a job under the relay's mutex and asks Qt to
 * call drain by name. The other helpers build on it and block the worker on a future that their
 * job fulfils on the window's thread.
 */
#include "support/press_from_worker.h"
#include "support/ui.h"
#include <QCoreApplication>
#include <chrono>
#include <future>
#include <thread>

namespace quillon::test {

namespace {
// Set by the relay's constructor and cleared by its destructor; posting dereferences it unchecked.
WindowThreadRelay* g_relay = nullptr;
} // namespace

WindowThreadRelay::WindowThreadRelay() { g_relay = this; }

WindowThreadRelay::~WindowThreadRelay() { g_relay = nullptr; }

void WindowThreadRelay::drain() {
    std::deque<std::function<void()>> due;
    {
        const std::lock_guard lock(mutex_);
        // Jobs run outside the lock, so a job may post another, which gets its own queued drain.
        due.swap(jobs_);
    }
    // An empty queue: its jobs ran in an earlier call.
    for (const std::function<void()>& job : due) job();
}

void PostToWindowThread(std::function<void()> job) {
    {
        const std::lock_guard lock(g_relay->mutex_);
        g_relay->jobs_.push_back(std::move(job));
    }
    QMetaObject::invokeMethod(g_relay, "drain", Qt::QueuedConnection);
}

void RunOnWindowThread(const std::function<void()>& job) {
    std::promise<void> ran;
    std::future<void> done = ran.get_future();
    PostToWindowThread([&] {
        job();
        ran.set_value();
    });
    // Keeps the captured locals alive until the job has run; called on the window's thread itself,
    // this would never return.
    done.get();
}

bool WaitOnWindowThread(const std::function<bool()>& shown, int timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        bool holds = false;
        RunOnWindowThread([&] { holds = shown(); });
        if (holds) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool PressFromWorker(QPushButton* button, const std::function<bool()>& stillWanted) {
    std::promise<bool> answered;
    std::future<bool> clicked = answered.get_future();
    PostToWindowThread([&] {
        const bool press = stillWanted();
        if (press) click(button);
        answered.set_value(press);
    });
    return clicked.get();
}

} // namespace quillon::test
