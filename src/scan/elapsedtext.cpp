/*
 * Formats a search's elapsed time as hundredths of seconds, minutes or hours, and appends it to a
 * status line behind a "finished" or "stopped" label.
 */
#include "scan/elapsedtext.h"
#include <algorithm>

namespace quillon {

QString ElapsedTimeText(std::chrono::nanoseconds elapsed) {
    using namespace std::chrono;
    // Hundredths under a minute, rounded to the nearest; whole seconds above.
    const int64_t hundredths = (std::max(elapsed, nanoseconds::zero()).count() + 5'000'000) / 10'000'000;
    if (hundredths < 60 * 100)
        return QString("%1.%2 s").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QChar('0'));
    // Reached only from 60 s up; whole seconds rounded from milliseconds. Example: 125,400 ms
    // gives 125, "2 min 05 s".
    const int64_t seconds = (duration_cast<milliseconds>(elapsed).count() + 500) / 1000;
    const auto two = [](int64_t value) { return QString("%1").arg(value, 2, 10, QChar('0')); };
    if (seconds < 3600) return QString("%1 min %2 s").arg(seconds / 60).arg(two(seconds % 60));
    return QString("%1 h %2 min %3 s")
        .arg(seconds / 3600)
        .arg(two(seconds / 60 % 60))
        .arg(two(seconds % 60));
}

QString WithElapsedTime(const QString& status, std::chrono::nanoseconds elapsed, bool stopped) {
    const QString time =
        (stopped ? QString("Stopped after ") : QString("Elapsed time: ")) + ElapsedTimeText(elapsed);
    // Two spaces separate the status from the time.
    return status.isEmpty() ? time : status + "  " + time;
}

} // namespace quillon
