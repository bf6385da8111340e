/*
 * Runs work on a worker thread while the caller's thread loops in turns: each turn calls the turn
 * function, serves any job handed to WindowCalls, then sleeps until the interval passes, the work
 * ends or a call wakes it. WindowCalls passes one job pointer under its mutex, and the worker
 * blocks in call() until serve() clears it or close() refuses it. ProgressNote flags changes, so
 * take() copies only what is new.
 */
#include "platform/eventpump.h"
#include "platform/scopeguard.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <exception>
#include <thread>

namespace quillon {

namespace {
constexpr qint64 kTurnIntervalMs = 10;
constexpr qint64 kServeIntervalMs = 20;
std::optional<qint64> testIntervalMs;
} // namespace

void SetTurnIntervalForTesting(std::optional<qint64> ms) { testIntervalMs = ms; }

bool WindowCalls::call(const std::function<void()>& job) {
    std::unique_lock lock(mutex_);
    if (closed_) return false;
    job_ = &job;
    if (wake_) wake_();
    answered_.wait(lock, [&] { return job_ == nullptr || closed_; });
    // True only when serve() cleared the pointer; a wait ended by close() with the job still
    // pending reports false.
    const bool ran = job_ == nullptr;
    job_ = nullptr;
    return ran;
}

void WindowCalls::serve() {
    std::unique_lock lock(mutex_);
    if (!job_ || closed_) return;
    // The worker waits for this very job, so it stays valid while it runs
    // unlocked (a question box serves events, and Cancel may close us).
    const std::function<void()>* job = job_;
    lock.unlock();
    // Clears the job and wakes the worker even when the job throws, so call() never waits forever.
    const ScopeExit answered([&] {
        const std::lock_guard relock(mutex_);
        job_ = nullptr;
        answered_.notify_all();
    });
    (*job)();
}

void WindowCalls::close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    answered_.notify_all();
}

void ProgressNote::set(size_t count, const std::string& text) {
    const std::lock_guard lock(mutex_);
    count_ = count;
    text_.assign(text);
    fresh_ = true;
}

std::optional<std::pair<size_t, std::string>> ProgressNote::take() {
    const std::lock_guard lock(mutex_);
    if (!fresh_) return std::nullopt;
    fresh_ = false;
    return std::pair{count_, text_};
}

void RunWithTurns(const std::function<void()>& work, const std::function<void()>& turn,
                  const std::function<void()>& stop, std::chrono::milliseconds interval,
                  WindowCalls* calls) {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool called = false; // a call waits for this thread
    std::exception_ptr failure;
    if (calls) {
        const std::lock_guard lock(calls->mutex_);
        // Sets called under the pump's own mutex and notifies, so the pump's wait cannot miss a
        // call between its check and its sleep.
        calls->wake_ = [&] {
            const std::lock_guard wakeLock(mutex);
            called = true;
            ended.notify_all();
        };
    }
    // Built first so it runs last, after the join: wake_ refers to this frame's locals and is
    // cleared before they go.
    const ScopeExit unhook([calls] {
        if (!calls) return;
        calls->close();
        const std::lock_guard lock(calls->mutex_);
        calls->wake_ = nullptr;
    });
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
        if (calls) calls->close();
        worker.join();
    });
    for (;;) {
        if (turn) turn();
        if (calls) calls->serve();
        std::unique_lock lock(mutex);
        // The wait ends on done or on a call; only done leaves the loop, and a call starts the
        // next turn at once.
        if (ended.wait_for(lock, interval, [&] { return done || called; }) && done) break;
        called = false;
    }
    worker.join();
    if (failure) std::rethrow_exception(failure);
}

void RunWhileServing(const std::function<void()>& work, const std::function<void()>& turn,
                     const std::function<void()>& stop, WindowCalls* calls) {
    // The turn interval is at least 1 ms; the serve interval may be zero, so a test can serve
    // events every turn.
    const qint64 turnMs = std::max<qint64>(1, testIntervalMs.value_or(kTurnIntervalMs));
    const qint64 serveMs = testIntervalMs.value_or(kServeIntervalMs);
    QElapsedTimer lastServe;
    RunWithTurns(
        work,
        [&] {
            if (turn) turn();
            if (!lastServe.isValid() || lastServe.elapsed() >= serveMs) {
                QCoreApplication::processEvents();
                lastServe.start();
            }
        },
        stop, std::chrono::milliseconds(turnMs), calls);
}

} // namespace quillon
