// Runs the files-by-date finder or the folder hogs window headless on a tree,
// from Start to the listed grid, and reports the time, the memory and (for the
// date finder) the time of each grid sort.
//
//   bench_dates TREE accessed [before|between|after]   "Files accessed", default "before"
//                                                       a day far ahead: every file listed
//   bench_dates TREE all                                Folder hogs, "&All Folders"
//   bench_dates TREE main                               Folder hogs, "&Main folders"
//   bench_dates TREE all abort MS                       presses Abort MS ms into the walk
// QUILLON_WALK_THREADS=N sets the number of walker threads (default: cores, at most 8).
#include "process_figures.h"
#include "answering_dialogs.h"
#include "finders/frmDirHog.h"
#include "finders/frmMods.h"
#include "platform/drives.h"
#include "scan/scancontrol.h"
#include "shell/application.h"
#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

using quillon::bench::child;
using quillon::bench::currentRssKb;
using quillon::bench::peakRssKb;
using quillon::bench::secondsBetween;

namespace {

// Subtracts seconds and microseconds apart and adds them. A negative microsecond part carries
// correctly: from 1.9 s to 2.1 s gives (2 − 1) + (100000 − 900000) / 1e6 = 0.2.
double seconds(const timeval& a, const timeval& b) {
    return (b.tv_sec - a.tv_sec) + (b.tv_usec - a.tv_usec) / 1e6;
}

// Brackets one scan: start before the click, stop once it returns. The memory figure is the peak
// after the run minus the resident size at start.
struct Run {
    long before = 0;
    rusage r0{}, r1{};
    QElapsedTimer timer;
    double scan = 0;
    // The resident size and usage are read before the timer starts, so their own cost stays out of
    // the wall time.
    void start() {
        before = currentRssKb();
        getrusage(RUSAGE_SELF, &r0);
        timer.start();
    }
    // The wall time is taken before getrusage, so the CPU-time reading is not counted in it.
    void stop() {
        scan = timer.nsecsElapsed() / 1e9;
        getrusage(RUSAGE_SELF, &r1);
    }
    // Prints one line of key=value pairs. The peak resident size is read at print time, so it
    // includes anything done after stop.
    void print(const char* what, long rows, const QString& status) const {
        printf("mode=%s rows=%ld scan_s=%.3f user_s=%.3f sys_s=%.3f mem_above_window_mb=%.1f "
               "peak_rss_mb=%.1f status=\"%s\"\n",
               what, rows, scan, seconds(r0.ru_utime, r1.ru_utime),
               seconds(r0.ru_stime, r1.ru_stime), (peakRssKb() - before) / 1024.0,
               peakRssKb() / 1024.0, status.toUtf8().constData());
    }
};

// Gives 0 when QUILLON_WALK_THREADS is unset; atoi also gives 0 for text that is not a number.
unsigned walkThreads() {
    const char* threads = getenv("QUILLON_WALK_THREADS");
    return threads ? static_cast<unsigned>(atoi(threads)) : 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s TREE accessed [before|between|after] | all | main [abort MS]\n",
                argv[0]);
        return 2;
    }
    const quillon::bench::HeadlessRun headless;
    const std::string tree = argv[1];
    const std::string mode = argv[2];
    // Abort needs two words after the mode, e.g. "TREE all abort 200". With only "abort" and no
    // milliseconds, abortRun stays false.
    const bool abortRun = argc > 4 && strcmp(argv[3], "abort") == 0;
    const int abortAfterMs = abortRun ? atoi(argv[4]) : 0;
    quillon::bench::SetDriveC(tree);

    quillon::QuillonApplication app(argc, argv);
    quillon::InitResources();
    quillon::LoadDriveTable();
    quillon::bench::AnsweringDialogs silent;
    QElapsedTimer sinceAbort;
    Run run;

    if (mode == "accessed") {
        quillon::TfrmMods finder;
        finder.show();
        QApplication::processEvents();
        // The third word is read as before, between or after only when it is not "abort". Any
        // other word, like the default, selects rbBefore.
        const char* when = argc > 3 && !abortRun ? argv[3] : "before";
        const char* radio = strcmp(when, "between") == 0 ? "rbBetween"
                            : strcmp(when, "after") == 0 ? "rbAfter"
                                                         : "rbBefore";
        child<QRadioButton>(finder, "rbAccessed")->setChecked(true);
        child<QRadioButton>(finder, radio)->setChecked(true);
        // "before" a day far ahead lists every file; "between" and "after" today
        // list what was read today.
        if (strcmp(radio, "rbBefore") == 0)
            child<QDateEdit>(finder, "dtStart")->setDate(QDate(2999, 1, 1));
        finder.scanControl()->walkThreads = walkThreads();
        QApplication::processEvents();
        // The silent backend is installed only after the window is set up, so any question asked
        // during the scan is answered without a dialog.
        quillon::SetDialogBackend(&silent);
        // The single shot counts from here but can only fire while btOKClick runs the event loop.
        // Its delay therefore runs from just before the scan starts.
        if (abortRun)
            QTimer::singleShot(abortAfterMs, [&] {
                sinceAbort.start();
                child<QPushButton>(finder, "btAbort")->click();
            });
        run.start();
        finder.btOKClick();
        run.stop();
        // Pending events run after stop, so painting the listed grid is kept out of the measured
        // scan.
        QApplication::processEvents();
        if (abortRun) {
            printf("abort_answered_s=%.3f rows_listed=%d\n",
                   sinceAbort.isValid() ? sinceAbort.nsecsElapsed() / 1e9 : -1.0,
                   finder.resultGrid()->RowsUsed());
            return 0;
        }
        run.print("accessed", finder.resultGrid()->RowsUsed(),
                  child<QLabel>(finder, "pnlScan")->text());
        // Each name is picked by the numeric value of its SortItem, so this order must follow the
        // enum's order.
        const char* names[quillon::kSortItems] = {"size", "modified", "access", "name",
                                                  "type", "created",  "folder"};
        for (const quillon::SortItem sortItem : quillon::kAllSortItems) {
            const auto item = static_cast<size_t>(sortItem);
            QElapsedTimer timer;
            timer.start();
            // Only the sort is timed here: no events are processed, so the repaint it causes is
            // not counted.
            finder.resultGrid()->sortBy(sortItem);
            printf("sort_%s_s=%.3f\n", names[item], timer.nsecsElapsed() / 1e9);
        }
    } else if (mode == "all" || mode == "main") {
        quillon::TfrmDirHog hogs;
        hogs.show();
        QApplication::processEvents();
        hogs.scanControl()->walkThreads = walkThreads();
        QApplication::processEvents();
        quillon::SetDialogBackend(&silent);
        if (abortRun)
            QTimer::singleShot(abortAfterMs, [&] {
                sinceAbort.start();
                child<QPushButton>(hogs, "btAbort")->click();
            });
        run.start();
        // "all" presses the all-folders button; "main" presses the top-folders button.
        if (mode == "all") hogs.btAllClick();
        else hogs.btTopClick();
        run.stop();
        QApplication::processEvents();
        if (abortRun) {
            printf("abort_answered_s=%.3f rows_listed=%d\n",
                   sinceAbort.isValid() ? sinceAbort.nsecsElapsed() / 1e9 : -1.0,
                   hogs.model()->rowCount());
            return 0;
        }
        run.print(mode.c_str(), hogs.model()->rowCount(), child<QLabel>(hogs, "pnlScan")->text());
        // These sort items have no name table, so each is printed by its numeric value.
        for (const quillon::FolderSortItem item : quillon::kAllFolderSortItems) {
            QElapsedTimer timer;
            timer.start();
            hogs.sortBy(item);
            printf("sort_%d_s=%.3f\n", static_cast<int>(item), timer.nsecsElapsed() / 1e9);
        }
    } else {
        // Any mode other than accessed, all or main ends with usage status 2, before anything is
        // measured.
        fprintf(stderr, "unknown mode %s\n", mode.c_str());
        return 2;
    }
    fflush(stdout);
    return 0;
}
