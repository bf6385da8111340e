// The command line against a small world: what each invocation lists, and
// how bad input ends (the message and the exit status).
#include "cli/cli.h"
#include "cli/cliargs.h"
#include "cli/clirun.h"
#include "platform/clock.h"
#include "support/world.h"
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <unistd.h>

namespace quillon {
namespace {

using namespace test;

// Two copies, a file of the same size with other bytes, a big file, an empty
// file and a hidden folder's copy.
struct CliWorld {
    // The 12-byte files are two equal ones, other.txt differing only in its last byte, and a third
    // copy in the dot-folder; the visible total is 12 * 3 + 5000 + 0 = 5036.
    test::TestWorld world;
    std::string dir;
    CliWorld() {
        world.writeFile("t/a/same.txt", "twelve bytes");
        world.writeFile("t/b/same.txt", "twelve bytes");
        world.writeFile("t/b/other.txt", "twelve byteZ");
        world.writeFile("t/big.bin", std::string(5000, 'x'));
        world.writeFile("t/empty.txt", "");
        world.writeFile("t/.hid/same.txt", "twelve bytes");
        dir = world.path("t");
    }
};

TEST(CliSize, ReadsNumbersWithUnitsAndRefusesTypos) {
    struct Case {
        const char* text;
        std::optional<int64_t> bytes;
    };
    // Traced: K is 1024 in either case, so 250K = 256000; KiB and MB alike are powers of 1024;
    // 1.5G = 1.5 * 1073741824 = 1610612736; a bare b means bytes. Refused: empty text, a unit
    // alone, two dots, a sign, an exponent, a space before the unit, and 9999999T, which is past
    // the largest int64.
    const Case cases[] = {
        {"4096", 4096},         {"250K", 256000},      {"250k", 256000},     {"2KiB", 2048},
        {"3MB", 3 * 1048576},   {"1.5G", 1610612736},  {"0", 0},             {"7b", 7},
        {"10Q", std::nullopt},  {"", std::nullopt},    {"K", std::nullopt},  {"1.2.3", std::nullopt},
        {"-5", std::nullopt},   {"1e3", std::nullopt}, {"10 M", std::nullopt}, {"9999999T", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseSize(c.text), c.bytes) << c.text;
}

TEST(CliRun, EachInvocationListsWhatItAsksFor) {
    CliWorld w;
    struct Case {
        std::vector<std::string> args;
        std::multiset<std::string> names; // last path element of every listed file
    };
    // Traced: --min 1K leaves only big.bin; --max 12 with *.txt keeps the empty file; by contents
    // other.txt never pairs with the copies, but by size it does; empty.txt is alone in its size
    // and so in no group; .hid's copy joins only with --hidden, and the 1k minimum keeps it out of
    // that hogs case.
    const Case cases[] = {
        {{"hogs", "-q", w.dir}, {"same.txt", "same.txt", "other.txt", "big.bin", "empty.txt"}},
        {{"hogs", "-q", "--min", "1K", w.dir}, {"big.bin"}},
        {{"hogs", "-q", "--max", "12", "--pattern", "*.txt", w.dir},
         {"same.txt", "same.txt", "other.txt", "empty.txt"}},
        {{"hogs", "-q", "--hidden", "--min=1k", "--max=1M", w.dir}, {"big.bin"}},
        {{"duplicates", "-q", w.dir}, {"same.txt", "same.txt"}},
        {{"duplicates", "-q", "--hidden", w.dir}, {"same.txt", "same.txt", "same.txt"}},
        {{"duplicates", "-q", "--match", "size", w.dir}, {"same.txt", "same.txt", "other.txt"}},
        {{"duplicates", "-q", "--contents", w.dir}, {"same.txt", "same.txt"}},
        {{"duplicates", "-q", "--match=contents", "--hidden", w.dir},
         {"same.txt", "same.txt", "same.txt"}},
        // Folders that overlap are walked once: no file twice, none a copy of itself.
        {{"hogs", "-q", w.dir + "/b", w.dir, w.dir + "/./b/", w.dir + "/a"},
         {"same.txt", "same.txt", "other.txt", "big.bin", "empty.txt"}},
        {{"duplicates", "-q", "--contents", w.dir, w.dir + "/a"}, {"same.txt", "same.txt"}},
        // A hidden folder is not met by the walk from above it unless --hidden.
        {{"hogs", "-q", "--pattern", "same.txt", w.dir, w.dir + "/.hid"},
         {"same.txt", "same.txt", "same.txt"}},
        {{"hogs", "-q", "--hidden", "--pattern", "same.txt", w.dir + "/.hid", w.dir},
         {"same.txt", "same.txt", "same.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        const Ran ran = Cli(c.args);
        EXPECT_EQ(ran.status, 0) << ran.err;
        EXPECT_EQ(ran.err, "");
        const std::vector<std::string> lines = Lines(ran.out);
        ASSERT_FALSE(lines.empty());
        // The title's first word is SIZE, after any padding.
        EXPECT_EQ(lines[0].find("SIZE"), lines[0].find_first_not_of(' ')) << lines[0];
        std::multiset<std::string> names;
        for (size_t i = 1; i < lines.size(); ++i)
            if (!lines[i].empty()) names.insert(lines[i].substr(lines[i].rfind('/') + 1));
        EXPECT_EQ(names, c.names);
    }
}

TEST(CliRun, HogsComeLargestFirstAndGroupsStandApartWithTheirSummary) {
    CliWorld w;
    Ran ran = Cli({"hogs", "--bytes", w.dir});
    ASSERT_EQ(ran.status, 0);
    std::vector<std::string> lines = Lines(ran.out);
    // The title, five files and the summary.
    ASSERT_EQ(lines.size(), 7u); // title, five files, summary
    EXPECT_NE(lines[1].find("5000"), std::string::npos);
    EXPECT_EQ(lines[1].substr(lines[1].rfind('/')), "/big.bin");
    // empty.txt, at 0 bytes, comes last: largest first.
    EXPECT_EQ(lines[5].substr(lines[5].rfind('/')), "/empty.txt");
    // 5036 is three 12-byte files, plus 5000 and 0.
    EXPECT_EQ(lines[6], "5 files, 5036 in all");

    // Two groups by size: 12 bytes (three files) and, with --min 0, the empty file alone is none.
    w.world.writeFile("t/c/big-too.bin", std::string(5000, 'x'));
    ran = Cli({"duplicates", "--match", "size", "--bytes", w.dir});
    ASSERT_EQ(ran.status, 0);
    lines = Lines(ran.out);
    ASSERT_EQ(lines.size(), 8u) << ran.out; // title, 2 + blank + 3, summary
    EXPECT_TRUE(lines[3].empty() || lines[4].empty()) << ran.out;
    EXPECT_EQ(lines.back(), "5 files in 2 groups");

    ran = Cli({"duplicates", "--contents", "--bytes", w.dir});
    // By contents other.txt drops out, leaving two pairs; keeping one of each frees 12 + 5000 =
    // 5012.
    EXPECT_EQ(Lines(ran.out).back(), "4 files in 2 groups; keeping one of each frees 5012");

    ran = Cli({"duplicates", "--pattern", "*.none", w.dir});
    EXPECT_EQ(ran.status, 0);
    // No match is still a success, with a one-line message.
    EXPECT_EQ(ran.out, "No files found.\n");
}

TEST(CliRun, JsonLinesAndCsvCarryEachFilesGroup) {
    CliWorld w;
    const Ran json = Cli({"duplicates", "--contents", "--json", w.dir});
    ASSERT_EQ(json.status, 0) << json.err;
    std::map<std::string, int> groupOf;
    for (const std::string& line : Lines(json.out)) {
        const QJsonObject record = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        // Every JSON record carries its group number; both visible copies are in group 0, and the
        // dot-folder's copy is not listed.
        ASSERT_TRUE(record.contains("group")) << line;
        EXPECT_EQ(record["size"].toInt(), 12);
        groupOf[record["path"].toString().toStdString()] = record["group"].toInt();
    }
    EXPECT_EQ(groupOf, (std::map<std::string, int>{{w.dir + "/a/same.txt", 0}, {w.dir + "/b/same.txt", 0}}));

    const Ran csv = Cli({"hogs", "--csv", "--min", "1K", w.dir});
    ASSERT_EQ(csv.status, 0);
    const std::vector<std::string> lines = Lines(csv.out);
    ASSERT_EQ(lines.size(), 2u);
    // CSV rows end in CR LF, so the split line keeps \r; the path is the first field.
    EXPECT_EQ(lines[0], "path,size,modified,accessed,created,type,marked\r");
    EXPECT_EQ(lines[1].substr(0, lines[1].find(',')), w.dir + "/big.bin");
}

TEST(CliRun, BadInputSaysWhatAndEndsWithItsStatus) {
    CliWorld w;
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says; // part of the error stream
    };
    // Status 2 for a command line that cannot be parsed and 1 for a folder that cannot be
    // searched; 2024-02-30 is refused as no real day, and --contents is refused by hogs.
    const Case cases[] = {
        {{"hogs", "--bogus", w.dir}, 2, "unknown option '--bogus'"},
        {{"hogs"}, 2, "no folder given"},
        {{"hogs", "--min", "10Q", w.dir}, 2, "invalid size '10Q'"},
        {{"hogs", "--min"}, 2, "option '--min' needs a value"},
        {{"hogs", "--min", "2M", "--max", "1M", w.dir}, 2, "larger than the largest"},
        {{"hogs", "--contents", w.dir}, 2, "unknown option '--contents'"},
        {{"duplicates", "--match", "colour", w.dir}, 2, "unknown match 'colour'"},
        {{"duplicates", "--json=yes", w.dir}, 2, "'--json' takes no value"},
        {{"duplicates", "--threads", "0", w.dir}, 2, "'--threads' needs a number"},
        {{"hogs", w.dir + "/missing"}, 1, "/missing: No such file or directory"},
        {{"hogs", w.dir + "/big.bin"}, 1, "/big.bin: Not a directory"},
        {{"dates", w.dir}, 2, "dates needs --before DATE, --after DATE or both"},
        {{"dates", "--before", "2024-02-30", w.dir}, 2, "invalid date '2024-02-30'"},
        {{"dates", "--after", "2024-05-02", "--before", "2024-05-01", w.dir}, 2,
         "the --after date lies after the --before date"},
        {{"folders", "--min", "1K", w.dir}, 2, "unknown option '--min'"},
        {{"temp", "--all", w.dir}, 2, "unknown option '--all'"},
    };
    for (const Case& c : cases) {
        const Ran ran = Cli(c.args);
        EXPECT_EQ(ran.status, c.status) << c.says;
        EXPECT_NE(ran.err.find(c.says), std::string::npos) << ran.err;
        if (c.status == 2) {
            // Every usage error points to --help.
            EXPECT_NE(ran.err.find("--help"), std::string::npos) << ran.err;
        }
        EXPECT_EQ(ran.out, "") << c.says;
    }
    // A folder that cannot be searched does not keep the others from being searched.
    const Ran both = Cli({"hogs", "-q", "--min", "1K", w.dir + "/missing", w.dir});
    EXPECT_EQ(both.status, 1);
    EXPECT_NE(both.err.find("missing: No such file or directory"), std::string::npos);
    EXPECT_NE(both.out.find("/big.bin"), std::string::npos);
}

TEST(CliRun, HelpOfEachSubcommand) {
    for (const char* command : {"duplicates", "hogs", "dates", "folders", "temp"}) {
        const Ran ran = Cli({command, "--help"});
        EXPECT_EQ(ran.status, 0);
        EXPECT_EQ(ran.out.rfind(std::string("Usage: quillon ") + command, 0), 0u) << ran.out;
    }
}

// Files by date, folders and temporary files, each against a world of its own.
TEST(CliRun, DatesFoldersAndTempList) {
    test::TestWorld world;
    // One time per file, the date the dates cases filter on.
    world.makeFile("t/old/a.txt", 10, EncodeDateTime(2024, 5, 1, 12));
    world.makeFile("t/new/b.txt", 20, EncodeDateTime(2024, 6, 1, 12));
    world.makeFile("t/new/deep/c.tmp", 4000, EncodeDateTime(2024, 6, 2, 12));
    world.makeFile("t/d.tmp", 7, EncodeDateTime(2024, 6, 3, 12));
    const std::string dir = world.path("t");
    // Keeps only the lines that hold a path, so the title and summary drop out, and takes each
    // line's last element.
    const auto names = [](const Ran& ran) {
        std::vector<std::string> out;
        for (const std::string& line : Lines(ran.out))
            if (line.find('/') != std::string::npos) out.push_back(line.substr(line.rfind('/') + 1));
        return out;
    };
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> listed;
        bool ordered; // files by date come in the file system's order
    };
    // Traced: --before 2024-05-01 still takes a.txt, made at noon that day, and --after 2024-06-02
    // takes c.tmp of that day, so both ends include their own day; temp lists largest first: 4000,
    // 20, 10, 7.
    const Case cases[] = {
        {{"dates", "-q", "--before", "2024-05-01", dir}, {"a.txt"}, false},
        {{"dates", "-q", "--after", "2024-06-02", dir}, {"c.tmp", "d.tmp"}, false},
        {{"dates", "-q", "--after", "2024-05-02", "--before", "2024-06-01", dir}, {"b.txt"}, false},
        {{"dates", "-q", "--after", "2024-01-01", "--pattern", "*.txt", dir}, {"a.txt", "b.txt"},
         false},
        // Largest first.
        {{"temp", "-q", "--pattern", "*.tmp", dir}, {"c.tmp", "d.tmp"}, true},
        {{"temp", "-q", "--pattern", "*.txt", "--pattern", "*.tmp", dir},
         {"c.tmp", "b.txt", "a.txt", "d.tmp"}, true},
        // Main: the folders right under the one given, largest first.
        {{"folders", "-q", dir}, {"new", "old"}, true},
        {{"folders", "-q", "--all", dir}, {"deep", "new", "old", "t"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        const Ran ran = Cli(c.args);
        EXPECT_EQ(ran.status, 0) << ran.err;
        std::vector<std::string> listed = names(ran);
        // Unordered cases are compared after sorting, so the walk's order cannot fail them.
        if (!c.ordered) std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, c.listed) << ran.out;
    }
    const Ran json = Cli({"folders", "--json", dir});
    const std::vector<std::string> lines = Lines(json.out);
    ASSERT_EQ(lines.size(), 2u) << json.out;
    const QJsonObject first = QJsonDocument::fromJson(QByteArray::fromStdString(lines[0])).object();
    EXPECT_EQ(first["path"].toString().toStdString(), dir + "/new");
    // new holds b.txt and deep/c.tmp: 20 + 4000.
    EXPECT_EQ(first["size"].toInt(), 4020);
    EXPECT_EQ(first["files"].toInt(), 2);
    const Ran table = Cli({"folders", "--bytes", dir});
    // 4020 plus the 10 bytes of old; d.tmp's 7 bytes, lying directly in t, are in no listed
    // folder.
    EXPECT_EQ(Lines(table.out).back(), "2 folders, 4030 in all");
}

} // namespace
} // namespace quillon
