// The browser caches and the file statistics from the command line, each
// against a small world whose true numbers are known.
#include "cleanup/cachefolders.h"
#include "cli/cli.h"
#include "cli/clirun.h"
#include "platform/clock.h"
#include "removal/totals.h"
#include "shell/settings.h"
#include "support/world.h"
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <map>
#include <tuple>

namespace quillon {
namespace {

using namespace test;

// Noon on 2024-06-10; every age below is counted back from it.
const DateTime kNow = EncodeDateTime(2024, 6, 10, 12);

// Subtracting an int from this DateTime moves back whole days, which the file ages in the cases
// rely on.
DateTime DaysAgo(int days) { return kNow - days; }

// One object per output line; a line that does not parse gives an empty object.
std::vector<QJsonObject> Records(const std::string& jsonLines) {
    std::vector<QJsonObject> records;
    for (const std::string& line : Lines(jsonLines))
        records.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
    return records;
}

// A Firefox and a Chromium cache below the home folder, as a browser leaves
// them: files last read days ago, and a sub-folder a clear does not enter.
struct CacheWorld {
    test::TestWorld world;
    // Fixes the time the commands see at kNow, so the files' ages do not depend on when the test
    // runs.
    test::FixedClock clock{kNow};
    std::string firefox, chromium;
    CacheWorld() {
        // Unset so that no cache base from the environment points away from the folders made below
        // home/.cache.
        world.unsetEnv("XDG_CACHE_HOME");
        firefox = world.makeFolder("home/.cache/mozilla/firefox/p.default/cache2/entries");
        chromium = world.makeFolder("home/.cache/chromium/Default/Cache/Cache_Data");
        // The two times are the file's modification and access times, as the stats cases show;
        // "old" was last read 40 days ago.
        world.makeFile("home/.cache/mozilla/firefox/p.default/cache2/entries/old", 1000, DaysAgo(40),
                       DaysAgo(40));
        world.makeFile("home/.cache/mozilla/firefox/p.default/cache2/entries/new", 500, DaysAgo(2),
                       DaysAgo(2));
        // This file sits inside the sub-folder "deeper", so no case counts its 9000 bytes.
        world.makeFile("home/.cache/mozilla/firefox/p.default/cache2/entries/deeper/x", 9000,
                       DaysAgo(90), DaysAgo(90));
        world.makeFile("home/.cache/chromium/Default/Cache/Cache_Data/f_1", 300, DaysAgo(10),
                       DaysAgo(10));
    }
};

TEST(CliCaches, EachCacheFolderWithTheFilesAClearWouldTake) {
    CacheWorld w;
    struct Case {
        std::vector<std::string> args;
        // folder -> browser, files, bytes, state
        std::map<std::string, std::tuple<std::string, int, int, std::string>> folders;
    };
    // Traced: with no --days both Firefox files count (1000 + 500); --days 5 drops "new", read 2
    // days ago; --days=30 also drops Chromium's f_1, read 10 days ago, yet its folder is still
    // listed as read with 0 files.
    const Case cases[] = {
        {{"caches", "--json"},
         {{w.firefox, {"Firefox", 2, 1500, "read"}}, {w.chromium, {"Chromium", 1, 300, "read"}}}},
        {{"caches", "--json", "--days", "5"},
         {{w.firefox, {"Firefox", 1, 1000, "read"}}, {w.chromium, {"Chromium", 1, 300, "read"}}}},
        {{"caches", "--json", "--days=30"},
         {{w.firefox, {"Firefox", 1, 1000, "read"}}, {w.chromium, {"Chromium", 0, 0, "read"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        const Ran ran = Cli(c.args);
        ASSERT_EQ(ran.status, 0) << ran.err;
        // Rebuilt from the records, so the order of the lines does not matter.
        std::map<std::string, std::tuple<std::string, int, int, std::string>> folders;
        for (const QJsonObject& r : Records(ran.out))
            folders[r["folder"].toString().toStdString()] = {
                r["browser"].toString().toStdString(), r["files"].toInt(), r["size"].toInt(),
                r["state"].toString().toStdString()};
        EXPECT_EQ(folders, c.folders);
    }

    const Ran table = Cli({"caches", "--bytes", "--days", "5"});
    ASSERT_EQ(table.status, 0) << table.err;
    const std::vector<std::string> lines = Lines(table.out);
    // The title, one row per browser and the summary.
    ASSERT_EQ(lines.size(), 4u) << table.out;
    EXPECT_EQ(lines[0].find("FILES"), lines[0].find_first_not_of(' ')) << lines[0];
    EXPECT_NE(lines[1].find("Firefox"), std::string::npos);
    // The folder's path ends each row.
    EXPECT_EQ(lines[1].substr(lines[1].size() - w.firefox.size()), w.firefox);
    // 1000 from Firefox's "old" and 300 from Chromium's f_1.
    EXPECT_EQ(lines[3], "2 files, 1300 in all (not accessed for 5 days)");
}

TEST(CliCaches, TheSavedListWinsAndItsMissingOrRepeatedFoldersCountNothing) {
    CacheWorld w;
    {
        // Each store lives in a block of its own and is gone before the command line runs.
        SettingsStore store = SettingsStore::Main();
        // A missing folder, and the Chromium folder spelled a second time with "/."; Firefox,
        // found on disk, is not on this list.
        WriteCacheFolders(store, {w.chromium, w.world.path("home/gone"), w.chromium + "/."});
    }
    const Ran json = Cli({"caches", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const std::vector<QJsonObject> records = Records(json.out);
    // One record per saved entry, in the saved order: read, missing, repeated.
    ASSERT_EQ(records.size(), 3u) << json.out;
    EXPECT_EQ(records[0]["state"].toString(), "read");
    EXPECT_EQ(records[0]["files"].toInt(), 1);
    EXPECT_EQ(records[1]["state"].toString(), "missing");
    EXPECT_EQ(records[2]["state"].toString(), "repeated");
    // The repeated entry counts nothing, so Chromium's file is not counted twice.
    EXPECT_EQ(records[2]["files"].toInt(), 0);

    const Ran table = Cli({"caches", "-q", "--bytes"});
    // -q drops the rows of the missing and repeated folders, and the summary.
    EXPECT_EQ(Lines(table.out).size(), 2u) << table.out; // the title and the one folder read

    {
        SettingsStore store = SettingsStore::Main();
        WriteCacheFolders(store, {});
    }
    // An empty saved list is not replaced by the folders found on disk.
    EXPECT_EQ(Cli({"caches"}).out, "No cache folders found.\n");
}

// Four files of known sizes and times, one of them a dot file, and a dot
// folder entered only with --hidden.
struct StatsWorld {
    test::TestWorld world;
    test::FixedClock clock{kNow};
    std::string dir;
    // The visible sizes are 100 + 20000 + 5000 + 10 = 25110; x.txt's 7 bytes join only with
    // --hidden or when .hid is given itself. The third argument is the modification time and the
    // fourth the access time.
    StatsWorld() {
        world.makeFile("t/a.txt", 100, DaysAgo(2), DaysAgo(2));
        world.makeFile("t/sub/b.txt", 20000, DaysAgo(40), DaysAgo(100));
        world.makeFile("t/c.bin", 5000, EncodeDateTime(2019, 1, 1, 12), DaysAgo(2));
        world.makeFile("t/.dot", 10, DaysAgo(3), DaysAgo(3));
        world.makeFile("t/.hid/x.txt", 7, DaysAgo(3), DaysAgo(3));
        dir = world.path("t");
    }
};

using StatRows = std::map<std::pair<std::string, std::string>, std::pair<int64_t, int64_t>>;

// (section, key) -> (files, bytes)
StatRows StatRowsOf(const std::string& jsonLines) {
    StatRows rows;
    for (const QJsonObject& r : Records(jsonLines)) {
        // The key is a string for some rows and a number for others, and both become text; a null
        // file count, as the overhang rows have, becomes -1.
        const QJsonValue key = r["key"];
        rows[{r["section"].toString().toStdString(),
              key.isString() ? key.toString().toStdString() : std::to_string(key.toInteger())}] = {
            r["files"].isNull() ? -1 : r["files"].toInteger(), r["size"].toInteger()};
    }
    return rows;
}

TEST(CliStats, TheWindowsNumbersOfASmallTree) {
    StatsWorld w;
    const Ran ran = Cli({"stats", "--json", w.dir});
    ASSERT_EQ(ran.status, 0) << ran.err;
    const StatRows rows = StatRowsOf(ran.out);
    using Row = std::pair<int64_t, int64_t>;
    struct Case {
        const char* section;
        const char* key;
        Row expected;
    };
    // Traced: .TXT is a.txt and b.txt, with .dot not among them; size bucket 1 holds 100, 5000 and
    // 10; modified within 7 days are a.txt and .dot; c.bin's 2019 stamp lands in the oldest
    // bucket; accessed within 7 days are a.txt, c.bin and .dot; the one hidden file is .dot.
    const Case cases[] = {
        {"total", "files", {4, 25110}},
        {"type", ".TXT", {2, 20100}},
        {"type", ".BIN", {1, 5000}},
        {"size", "1", {3, 5110}},  // 0 - 16K
        {"size", "2", {1, 20000}}, // 16K - 32K
        {"size", "12", {0, 0}},
        {"modified", "1", {2, 110}}, // at most 7 days
        {"modified", "3", {1, 20000}}, // 31 - 60 days
        {"modified", "9", {1, 5000}},  // over 4 years
        {"accessed", "1", {3, 5110}},
        {"accessed", "4", {1, 20000}}, // 61 - 120 days
        {"attribute", "hidden", {1, 10}},
        // What the ends of the clusters lose: 3996 + 480 + 3192 + 4086.
        {"overhang", "4096", {-1, 11754}},
    };
    for (const Case& c : cases) {
        const auto found = rows.find({c.section, c.key});
        ASSERT_NE(found, rows.end()) << c.section << " " << c.key << "\n" << ran.out;
        EXPECT_EQ(found->second, c.expected) << c.section << " " << c.key;
    }
    // Every file has one creation age, known or not.
    int64_t created = 0;
    for (const auto& [where, figures] : rows)
        if (where.first == "created") created += figures.first;
    EXPECT_EQ(created, 4);

    // The dot folder with --hidden; two folders keep no cluster figures.
    const StatRows hidden = StatRowsOf(Cli({"stats", "--json", "--hidden", w.dir}).out);
    // 25110 plus the 7 bytes of .hid/x.txt.
    EXPECT_EQ(hidden.at({"total", "files"}), Row(5, 25117));
    EXPECT_EQ(hidden.at({"type", ".TXT"}), Row(3, 20107));
    // Both folders are given at once: .hid is walked even without --hidden, giving 20000 + 7
    // bytes, and no overhang row is kept.
    const StatRows two = StatRowsOf(Cli({"stats", "--json", w.dir + "/sub", w.dir + "/.hid"}).out);
    EXPECT_EQ(two.at({"total", "files"}), Row(2, 20007));
    EXPECT_EQ(two.count({"overhang", "4096"}), 0u);
}

TEST(CliStats, TheSavingsOfTheRemovalsSoFar) {
    StatsWorld w;
    RemovalTotals run;
    // Totals added by separate calls add up: the two zip calls give 2 + 2 files and 700 + 700
    // bytes.
    run.deleted = 3;
    run.deletedBytes = 3000;
    run.trashed = 1;
    run.trashedBytes = 10;
    AddDeleteTotals(run);
    run = RemovalTotals{};
    run.zipped = 2;
    run.zippedBytes = 700;
    AddZipTotals(run);
    AddZipTotals(run);
    // The savings rows come from these recorded totals, not from the folder walked.
    const StatRows rows = StatRowsOf(Cli({"stats", "--json", w.dir + "/sub"}).out);
    using Row = std::pair<int64_t, int64_t>;
    EXPECT_EQ(rows.at({"savings", "deleted"}), Row(3, 3000));
    EXPECT_EQ(rows.at({"savings", "trashed"}), Row(1, 10));
    EXPECT_EQ(rows.at({"savings", "zipped"}), Row(4, 1400));
}

TEST(CliStats, TableAndCsvAndAFolderThatCannotBeRead) {
    StatsWorld w;
    const Ran table = Cli({"stats", "--bytes", w.dir});
    ASSERT_EQ(table.status, 0) << table.err;
    const std::vector<std::string> lines = Lines(table.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "4 files, 25110 in all");
    // True when some line equals the title exactly.
    const auto titled = [&](const std::string& title) {
        return std::find(lines.begin(), lines.end(), title) != lines.end();
    };
    for (const char* title : {"File types, largest first:", "File sizes:", "File attributes:",
                              "Space lost to partly filled clusters:"})
        EXPECT_TRUE(titled(title)) << title << "\n" << table.out;

    // The savings page: nothing counted yet reads as none.
    EXPECT_TRUE(titled("Files processed by Quillon:")) << table.out;
    const auto deleted = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("Deleted files");
    });
    ASSERT_NE(deleted, lines.end()) << table.out;
    // With no deletions recorded in this world, the row ends in n/a for both figures.
    EXPECT_TRUE(deleted->ends_with(" n/a   n/a")) << *deleted;

    const Ran csv = Cli({"stats", "--csv", w.dir});
    EXPECT_EQ(Lines(csv.out).front(), "section,key,label,files,size\r");
    // The size bucket row carries its label between the key and the counts.
    EXPECT_NE(csv.out.find("size,2,16K - 32K,1,20000\r\n"), std::string::npos) << csv.out;

    // One root cannot be opened: the status is 1 and the error names it, yet the other root is
    // still counted.
    const Ran missing = Cli({"stats", "--json", w.dir + "/none", w.dir + "/sub"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("/none: No such file or directory"), std::string::npos);
    const std::pair<int64_t, int64_t> sub{1, 20000};
    EXPECT_EQ(StatRowsOf(missing.out).at({"total", "files"}), sub);
}

TEST(CliCachesStats, BadOptionsAreUsageErrors) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {{"caches", "/tmp"}, "caches takes no folder"},
        {{"caches", "--days", "-1"}, "'--days' needs a number of days"},
        {{"caches", "--days", "5x"}, "'--days' needs a number of days"},
        {{"caches", "--hidden"}, "unknown option '--hidden'"},
        {{"stats", "--days", "3"}, "unknown option '--days'"},
        {{"stats", "--pattern", "*.txt"}, "unknown option '--pattern'"},
        {{"stats", "--threads", "0"}, "'--threads' needs a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        const Ran ran = Cli(c.args);
        // Status 2 for each, with nothing on the output stream.
        EXPECT_EQ(ran.status, 2);
        EXPECT_NE(ran.err.find(c.says), std::string::npos) << ran.err;
        EXPECT_EQ(ran.out, "");
    }
    // --help is a success: status 0, and the usage line leads the output stream.
    for (const char* command : {"caches", "stats", "restore", "unzip-list"}) {
        const Ran ran = Cli({command, "--help"});
        EXPECT_EQ(ran.status, 0);
        EXPECT_EQ(ran.out.rfind(std::string("Usage: quillon ") + command, 0), 0u) << ran.out;
    }
}

} // namespace
} // namespace quillon
