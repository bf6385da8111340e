#include "platform/eventpump.h"
#include "platform/scopeguard.h"
#include <QCoreApplication>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace quillon {

namespace {
constexpr qint64 kServeIntervalMs = 20;
qint64 serveIntervalMs = kServeIntervalMs;
QElapsedTimer& lastServe() {
    static QElapsedTimer timer;
    return timer;
}
} // namespace

bool EventPump::Due() {
    const QElapsedTimer& timer = lastServe();
    return !timer.isValid() || timer.elapsed() >= serveIntervalMs;
}

void EventPump::SetIntervalForTesting(std::optional<qint64> ms) {
    serveIntervalMs = ms.value_or(kServeIntervalMs);
}

void EventPump::Serve() {
    if (Due()) ServeNow();
}

void EventPump::ServeNow() {
    QCoreApplication::processEvents();
    lastServe().start();
}

void RunWithTurns(const std::function<void()>& work, const std::function<void()>& turn,
                  const std::function<void()>& stop, std::chrono::milliseconds interval) {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard lock(mutex);
        done = true;
        ended.notify_all();
    });
    // Reached only when this thread leaves early: the work is told to stop.
    const ScopeExit join([&] {
        if (!worker.joinable()) return;
        if (stop) stop();
        worker.join();
    });
    for (;;) {
        if (turn) turn();
        std::unique_lock lock(mutex);
        if (ended.wait_for(lock, interval, [&] { return done; })) break;
    }
    worker.join();
    if (failure) std::rethrow_exception(failure);
}

void RunWhileServing(const std::function<void()>& work, const std::function<void()>& turn,
                     const std::function<void()>& stop) {
    RunWithTurns(
        work,
        [&turn] {
            EventPump::Serve();
            if (turn) turn();
        },
        stop, std::chrono::milliseconds(10));
}

} // namespace quillon
