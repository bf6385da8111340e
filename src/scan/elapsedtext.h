#pragma once
// The time a search took, as a status line ends with it: "... Elapsed time:
// 0.43 s" when it finished, "... Stopped after 2.10 s" when the user stopped it.
#include <QString>
#include <chrono>

namespace quillon {

// "0.43 s", "12.50 s", "2 min 05 s", "1 h 02 min 05 s".
QString ElapsedTimeText(std::chrono::nanoseconds elapsed);
// `status` followed by two spaces and the time ("Elapsed time: ..." or, for a
// stopped search, "Stopped after ..."); the time alone when `status` is empty.
QString WithElapsedTime(const QString& status, std::chrono::nanoseconds elapsed, bool stopped);

} // namespace quillon
