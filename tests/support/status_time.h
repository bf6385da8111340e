#pragma once
// A finder's status line after a search: what it says, then the time the
// search took ("  Elapsed time: 0.43 s", "  Stopped after 1 min 05 s"), which
// differs from run to run.
#include <QLabel>
#include <QRegularExpression>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>

namespace quillon::test {

// The status without its time. A line that does not end with the time in its
// form comes back marked, so a comparison with the expected text fails
// showing it.
inline QString StatusWithoutTime(const QString& status) {
    static const QRegularExpression time(
        "(^|  )(Elapsed time: |Stopped after )"
        "(\\d+\\.\\d\\d s|\\d+ min \\d\\d s|\\d+ h \\d\\d min \\d\\d s)$");
    const QRegularExpressionMatch match = time.match(status);
    if (!match.hasMatch()) return "[no time at the end] " + status;
    return status.left(match.capturedStart());
}

// Whether the line said the search was stopped, not finished.
inline bool StatusSaysStopped(const QString& status) {
    return status.contains(QRegularExpression("(^|  )Stopped after [^ ]"));
}

// The status line shows its whole text in the window's present width: the
// label is as wide as its text (or, wrapping, as tall as its lines), and the
// text did not have to widen the window past `windowWidth`, its width before.
inline void ExpectStatusShowsWhole(const QLabel* status, int windowWidth) {
    const std::string text = status->text().toStdString();
    if (status->wordWrap())
        EXPECT_GE(status->height(), status->heightForWidth(status->width())) << text;
    else
        EXPECT_GE(status->contentsRect().width(),
                  status->fontMetrics().horizontalAdvance(status->text()))
            << text;
    EXPECT_EQ(status->window()->width(), windowWidth) << text;
}

} // namespace quillon::test
