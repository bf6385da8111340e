// Times the file viewer on a generated 4 GiB text file: opening and showing
// the first page, jumps to the end and to a middle line (before and after the
// line count is known), the background line count, hex mode, a search for a
// text near the end, ExtractStrings on 1 GiB, and the peak memory above the
// empty process.
//
//   bench_viewer [--keep]        data in the benchmark data folder (bench_data.h:
//                                QUILLON_BENCH_DATA, else bench/data);
//                                the generated files are deleted unless --keep
#include "bench_data.h"
#include "inspect/filelines.h"
#include "inspect/fileviewer.h"
#include "inspect/strings.h"
#include "platform/paths.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Exactly 4 GiB (4,294,967,296 bytes); writeTextFile stops at this size, and the find rates divide
// by it, as if the whole file were scanned.
constexpr int64_t kTextSize = int64_t{4} << 30;
// 1 GiB, which is 128 of writeStringsFile's 8 MiB blocks, so the binary files come out at exactly
// this size.
constexpr int64_t kStringsSize = int64_t{1} << 30;
// writeTextFile plants this text once, in the last MiB; the backward search uses a different text,
// so that it reads the whole file.
const char* const kNeedle = "Quillon-Needle-7f3a";

// Returns the number after the first line of /proc/self/status that begins with field, in the kB
// that the file uses, or 0 if the file cannot be opened or no line matches.
long statusKb(const char* field) {
    long value = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const size_t length = std::strlen(field);
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, field, length) == 0) value = std::atol(line + length + 1);
        std::fclose(f);
    }
    return value;
}

// Lines of 0 to 160 characters of words; the needle about 1 MiB before the end.
void writeTextFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        std::exit(1);
    }
    // A fixed seed, so a generated file is the same each time; an existing file is reused and not
    // written again.
    std::mt19937 random(42);
    const char* words[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta",
                           "theta", "iota", "kappa", "lambda", "mu", "1234", "\t"};
    std::string buffer;
    // The buffer is flushed once it passes 8 MiB, and it can pass that by at most one line of 161
    // bytes, so 9 MiB is enough that it never reallocates.
    buffer.reserve(9 << 20);
    int64_t written = 0;
    bool needle = false;
    while (written < kTextSize) {
        // A length from 0 to 160. The words are added until the line is long enough and then it is
        // cut to length, so the last word can end mid-word.
        const size_t length = random() % 161;
        std::string line;
        while (line.size() < length) {
            line += words[random() % 14];
            line += ' ';
        }
        line.resize(length);
        // Counting the unflushed buffer makes this check exact. The first line that starts past
        // kTextSize - 1 MiB becomes the needle line, and the flag keeps it from appearing twice.
        if (!needle && written + static_cast<int64_t>(buffer.size()) > kTextSize - (1 << 20)) {
            line = std::string("the ") + kNeedle + " is here";
            needle = true;
        }
        buffer += line;
        buffer += '\n';
        if (buffer.size() >= (8u << 20) || written + static_cast<int64_t>(buffer.size()) >= kTextSize) {
            // The last write is cut to reach kTextSize exactly, so the file can end partway
            // through a line, with no final newline.
            const size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(buffer.size()), kTextSize - written));
            if (std::fwrite(buffer.data(), 1, n, f) != n) {
                std::perror("write");
                std::exit(1);
            }
            written += static_cast<int64_t>(n);
            buffer.clear();
        }
    }
    std::fclose(f);
}

// Binary-looking data with readable runs. Dense: a readable piece starts at
// one position in 4 and nearly everything is written out again; sparse: one
// in 200, closer to a program file.
void writeStringsFile(const std::string& path, unsigned oneIn) {
    FILE* f = std::fopen(path.c_str(), "wb");
    // Each byte of every block is written again on each pass, so the one buffer can be reused
    // across all 128 blocks.
    std::mt19937 random(7);
    std::vector<char> block(8 << 20);
    const char* text = "Readable text 0123 inside binary data ";
    for (int64_t written = 0; written < kStringsSize; written += static_cast<int64_t>(block.size())) {
        for (size_t i = 0; i < block.size();) {
            if (random() % oneIn == 0) {
                // The text is 38 characters long, so a prefix of 1 to 38 always fits inside it; n
                // is also clamped to what is left of the block.
                const size_t n = std::min<size_t>(random() % 38 + 1, block.size() - i);
                std::memcpy(block.data() + i, text, n);
                i += n;
            } else {
                block[i++] = static_cast<char>(random());
            }
        }
        std::fwrite(block.data(), 1, block.size(), f);
    }
    std::fclose(f);
}

// Reads the whole file in 8 MiB chunks, so that it sits in the page cache and later timings
// measure the viewer and not the disk. The loop ends at end of file or on a read error.
double warm(const std::string& path) {
    QElapsedTimer timer;
    timer.start();
    const int fd = open(path.c_str(), O_RDONLY);
    std::vector<char> buffer(8 << 20);
    while (read(fd, buffer.data(), buffer.size()) > 0) {
    }
    close(fd);
    return timer.nsecsElapsed() / 1e9;
}

// Starts on construction, so each scoped block is timed from the line that declares it.
struct Timer {
    QElapsedTimer t;
    Timer() { t.start(); }
    double seconds() const { return t.nsecsElapsed() / 1e9; }
};

void report(const char* what, double seconds, const char* goal = "") {
    std::printf("%-58s %9.4f s  %s\n", what, seconds, goal);
}

// MB/s uses decimal megabytes: 4 GiB in 4 s gives about 1074 MB/s.
void rate(const char* what, double bytes, double seconds, const char* goal = "") {
    std::printf("%-58s %9.4f s  %7.0f MB/s  %s\n", what, seconds, bytes / seconds / 1e6, goal);
}

} // namespace

int main(int argc, char** argv) {
    // The 0 keeps a platform already set in the environment. It must be set before QApplication is
    // constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const bool keep = argc > 1 && std::strcmp(argv[1], "--keep") == 0;
    QApplication app(argc, argv);
    // Read after QApplication exists, so the final peak figure leaves out Qt's own start-up
    // memory.
    const long baseKb = statusKb("VmRSS:");

    const std::string folder = BenchDataFolder();
    quillon::MakeFolders(folder);
    const std::string textPath = folder + "/viewer4g.txt";
    const std::string binPath = folder + "/strings1g.bin";
    const std::string sparsePath = folder + "/strings1g-sparse.bin";
    const std::string outPath = folder + "/strings1g.txt";
    if (!quillon::PathExists(textPath)) {
        Timer t;
        writeTextFile(textPath);
        report("generate 4 GiB text file", t.seconds());
    }
    if (!quillon::PathExists(binPath)) writeStringsFile(binPath, 4);
    if (!quillon::PathExists(sparsePath)) writeStringsFile(sparsePath, 200);
    // The two binary files are also warmed, but their times are not reported.
    report("warm-up read of the 4 GiB file (cat)", warm(textPath));
    warm(binPath);
    warm(sparsePath);

    quillon::FileViewer viewer;
    viewer.resize(900, 700);
    viewer.show();
    (void)QTest::qWaitForWindowExposed(&viewer);

    // Open and first page.
    {
        Timer t;
        viewer.openFile(textPath);
        // repaint paints at once, so the time includes the first page actually drawn, not just the
        // one scheduled.
        viewer.repaint();
        report("open + first page painted", t.seconds(), "goal < 0.3 s");
    }
    {
        Timer t;
        QTest::keyClick(&viewer, Qt::Key_End, Qt::ControlModifier);
        viewer.repaint();
        report("Ctrl+End before the count (scan back from the end)", t.seconds());
        std::printf("    caret line known: %s\n", viewer.caretLine().has_value() ? "yes" : "no");
    }
    {
        Timer t;
        viewer.scrollLines(-1000);
        viewer.repaint();
        report("scroll up 1,000 lines near the end, before the count", t.seconds());
    }
    // Background count through the event loop.
    {
        // A fresh viewer, so the count starts from a new open. The loop turns the event loop until
        // the background count finishes.
        quillon::FileViewer counting;
        counting.resize(900, 700);
        counting.show();
        (void)QTest::qWaitForWindowExposed(&counting);
        Timer t;
        counting.openFile(textPath);
        while (!counting.lineCountKnown()) app.processEvents(QEventLoop::AllEvents);
        rate("background line count to the end (event loop)", double(counting.fileSize()),
             t.seconds(), "goal >= 1000 MB/s");
        std::printf("    lines: %lld\n", static_cast<long long>(counting.lineCount()));
    }
    // Middle line before the count: counts as far as needed.
    const int64_t lines = [&] {
        quillon::FileLines doc;
        doc.open(textPath);
        doc.countAll();
        return doc.lineCount();
    }();
    {
        // Opening again puts the main viewer into the before-the-count state, which the label of
        // this step describes.
        viewer.openFile(textPath);
        Timer t;
        viewer.goToLine(lines / 2);
        viewer.repaint();
        report("go to the middle line before the count (counts to it)", t.seconds());
    }
    // The count is run here without timing, so the jumps after it use the known count.
    viewer.countLines();
    {
        Timer t;
        // The extra 12345 lines make this a different target from the jump before the count.
        viewer.goToLine(lines / 2 + 12345);
        viewer.repaint();
        report("go to a middle line, count known (checkpoints)", t.seconds());
    }
    {
        Timer t;
        QTest::keyClick(&viewer, Qt::Key_End, Qt::ControlModifier);
        viewer.repaint();
        report("Ctrl+End, count known", t.seconds());
    }
    {
        Timer t;
        for (int i = 0; i < 100; ++i) {
            QTest::keyClick(&viewer, Qt::Key_PageUp);
            viewer.repaint();
        }
        report("100 x PgUp + paint, count known (total)", t.seconds());
    }
    // Hex mode.
    {
        quillon::FileViewer hex;
        hex.resize(900, 700);
        hex.show();
        (void)QTest::qWaitForWindowExposed(&hex);
        // Hex mode is switched on before openFile, so the open and the first page are timed in hex
        // mode.
        hex.setHexMode(true);
        Timer t;
        hex.openFile(textPath);
        hex.repaint();
        report("hex: open + first page", t.seconds());
        Timer t2;
        hex.goToLine(hex.lineCount() / 2);
        hex.repaint();
        report("hex: go to the middle line", t2.seconds());
        Timer t3;
        QTest::keyClick(&hex, Qt::Key_End, Qt::ControlModifier);
        hex.repaint();
        report("hex: Ctrl+End", t3.seconds());
    }
    // Search near the end, from the top.
    for (const bool matchCase : {false, true}) {
        // Every search starts from the top, so it reads nearly the whole file before it reaches
        // the needle in the last MiB.
        viewer.goToLine(0);
        Timer t;
        const bool found = viewer.find(kNeedle, false, matchCase, true);
        viewer.repaint();
        const double seconds = t.seconds();
        rate(matchCase ? "find near the end, match case" : "find near the end, ignoring case",
             double(kTextSize), seconds, "goal >= 500 MB/s");
        std::printf("    found: %s at line %lld\n", found ? "yes" : "no",
                    static_cast<long long>(viewer.caretLine().value_or(-1)));
    }
    {
        Timer t;
        // The text is absent from the file, so the search covers all of it.
        const bool found = viewer.find("no such text anywhere", true, false, true);
        rate("find backward, not found (whole file)", double(kTextSize), t.seconds());
        std::printf("    found: %s\n", found ? "yes" : "no");
    }
    // Strings, written into the benchmark folder (the same disk as /tmp here).
    for (const auto& [what, path] : {std::pair{"ExtractStrings on 1 GiB, dense strings", binPath},
                                     std::pair{"ExtractStrings on 1 GiB, sparse strings", sparsePath}}) {
        Timer t;
        quillon::ExtractStrings(path, outPath, 5, 100);
        rate(what, double(kStringsSize), t.seconds(), "goal >= 300 MB/s");
        std::printf("    strings written: %.1f MB\n",
                    double(QFileInfo(QString::fromStdString(outPath)).size()) / 1e6);
        // The output is removed after each measurement, so the second pass writes into the same
        // path with nothing left over.
        quillon::RemoveFileIfPresent(outPath);
    }

    // VmHWM is the process's peak resident size; subtracting the VmRSS read at start leaves the
    // peak above the empty process.
    const long peakKb = statusKb("VmHWM:");
    std::printf("%-58s %9.1f MB  goal < 64 MB\n", "peak memory above the empty process (VmHWM - VmRSS at start)",
                (peakKb - baseKb) / 1024.0);
    std::printf("    VmRSS at start %ld kB, VmHWM %ld kB, VmRSS now %ld kB\n", baseKb, peakKb,
                statusKb("VmRSS:"));

    // The strings output is always removed; the generated input files are kept only with --keep.
    quillon::RemoveFileIfPresent(outPath);
    if (!keep) {
        quillon::RemoveFileIfPresent(textPath);
        quillon::RemoveFileIfPresent(binPath);
        quillon::RemoveFileIfPresent(sparsePath);
    }
    return 0;
}
