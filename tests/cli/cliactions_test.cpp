// Removing from the command line: which files go and which stay, a file
// changed after the search, the dry run, protected folders, the question, and
// options that do not go together.
#include "cli/clirun.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "removal/totals.h"
#include "support/world.h"
#include <QJsonDocument>
#include <QJsonObject>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace quillon {
namespace {

using namespace test;

// Two groups of equal contents and a file alone, on drive C:; a protected
// folder list that names a folder outside them unless told otherwise.
//   group a (100 bytes): x/a1.dat oldest, yy/longer/a2.dat newest, keep/a3.dat
//   group b (200 bytes): x/b1.bin newer and shorter, zz/b2.bin older
struct ActionWorld {
    test::TestWorld world;
    std::string dir;
    const std::vector<std::string> all{"x/a1.dat", "yy/longer/a2.dat", "keep/a3.dat",
                                       "x/b1.bin", "zz/b2.bin",        "x/lonely.txt"};
    explicit ActionWorld(const std::string& protectedFolder = "elsewhere") {
        world.makeFile("c/t/x/a1.dat", 100, EncodeDateTime(2024, 1, 1, 12));
        world.makeFile("c/t/yy/longer/a2.dat", 100, EncodeDateTime(2024, 3, 1, 12));
        world.makeFile("c/t/keep/a3.dat", 100, EncodeDateTime(2024, 2, 1, 12));
        world.makeFile("c/t/x/b1.bin", 200, EncodeDateTime(2024, 2, 5, 12));
        world.makeFile("c/t/zz/b2.bin", 200, EncodeDateTime(2024, 1, 5, 12));
        world.makeFile("c/t/x/lonely.txt", 50, EncodeDateTime(2024, 1, 9, 12));
        dir = world.path("c/t");
        world.makeFolder("c/t/" + protectedFolder);
        world.writeFile("config/quillon/folders.txt", dir + "/" + protectedFolder + "\n");
    }
    // The files of `all` still there.
    std::set<std::string> left() const {
        std::set<std::string> there;
        for (const std::string& file : all)
            if (PathExists(dir + "/" + file)) there.insert(file);
        return there;
    }
    std::set<std::string> allBut(const std::set<std::string>& gone) const {
        std::set<std::string> rest(all.begin(), all.end());
        for (const std::string& file : gone)
            rest.erase(file);
        return rest;
    }
};

size_t FilesIn(const std::string& folder) {
    if (!std::filesystem::is_directory(folder)) return 0;
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        n += entry.is_regular_file();
    return n;
}

bool Says(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(CliAction, EachKeepRuleKeepsOneCopyOfEveryGroupAndEachActionTakesTheRest) {
    struct Case {
        std::vector<std::string> action; // and its --keep
        std::set<std::string> gone;
        std::string where; // below the world's root: where the files went; empty: nowhere
    };
    const Case cases[] = {
        {{"--delete", "--keep", "newest"}, {"x/a1.dat", "keep/a3.dat", "zz/b2.bin"}, ""},
        {{"--delete", "--keep", "oldest"}, {"yy/longer/a2.dat", "keep/a3.dat", "x/b1.bin"}, ""},
        {{"--delete", "--keep=shortest"}, {"yy/longer/a2.dat", "keep/a3.dat", "zz/b2.bin"}, ""},
        {{"--trash", "--keep", "oldest"},
         {"yy/longer/a2.dat", "keep/a3.dat", "x/b1.bin"},
         "data/Trash/files"},
        {{"--zip=" /* folder added below */, "--keep", "newest"},
         {"x/a1.dat", "keep/a3.dat", "zz/b2.bin"},
         "archives"},
    };
    for (const Case& c : cases) {
        ActionWorld w;
        std::vector<std::string> args{"duplicates", "--contents", "--yes"};
        for (std::string word : c.action) {
            if (word == "--zip=") word += w.world.makeFolder("archives");
            args.push_back(word);
        }
        args.push_back(w.dir);
        SCOPED_TRACE(Joined(args));
        const Ran ran = Cli(args);
        EXPECT_EQ(ran.status, 0) << ran.err;
        EXPECT_EQ(ran.err, "");
        EXPECT_EQ(w.left(), w.allBut(c.gone));
        if (!c.where.empty()) {
            // The trash holds each file; the run's one archive holds them all.
            EXPECT_EQ(FilesIn(w.world.path(c.where)), c.where == "archives" ? 1u : c.gone.size());
        }
        // The plan names each file's fate, and the summary the true totals.
        EXPECT_TRUE(Says(ran.out, "keep  ")) << ran.out;
        EXPECT_TRUE(Says(Lines(ran.out).back(), "3 files")) << ran.out;
        EXPECT_TRUE(Says(Lines(ran.out).back(), "400 bytes")) << ran.out;
        // Counted in the savings the statistics window shows.
        const SavingsTotals totals = ReadSavingsTotals();
        if (c.where == "archives") {
            EXPECT_EQ(totals.nZip, 3);
            EXPECT_EQ(totals.sizeZip, 400);
        } else {
            EXPECT_EQ(c.where.empty() ? totals.nDelete : totals.nWaste, 3);
            EXPECT_EQ(c.where.empty() ? totals.sizeDelete : totals.sizeWaste, 400);
        }
    }
}

TEST(CliAction, KeepInFolderLeavesAGroupWithoutACopyThereWhole) {
    ActionWorld w;
    const Ran ran = Cli({"duplicates", "--contents", "--delete", "--yes", "--keep",
                         "in=" + w.dir + "/keep", w.dir});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(w.left(), w.allBut({"x/a1.dat", "yy/longer/a2.dat"}));
    EXPECT_TRUE(Says(ran.err, "no copy of " + w.dir)) << ran.err;
    EXPECT_TRUE(Says(ran.err, "its group is left whole")) << ran.err;
}

// The engine looks again before acting: a file changed after the search is
// left alone and named; a group whose kept copy changed is left whole.
TEST(CliAction, AFileChangedAfterTheSearchIsLeftAlone) {
    struct Case {
        const char* changed;
        std::set<std::string> gone;
        int status;
        const char* says;
    };
    const Case cases[] = {
        // To go, but changed: left alone, and the run says it failed.
        {"x/a1.dat", {"keep/a3.dat", "zz/b2.bin"}, 1, "has changed since it was found"},
        // The copy to keep changed: the others may be the last of their bytes.
        {"yy/longer/a2.dat", {"zz/b2.bin"}, 0, "to keep has changed or gone since the search"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.changed);
        ActionWorld w;
        CliStreams io;
        io.searched = [&] { w.world.writeFile("c/t/" + std::string(c.changed), "other bytes"); };
        const Ran ran =
            Cli({"duplicates", "--contents", "--delete", "--yes", "--keep", "newest", w.dir}, io);
        EXPECT_EQ(ran.status, c.status) << ran.err;
        EXPECT_TRUE(Says(ran.err, c.says)) << ran.err;
        EXPECT_EQ(w.left(), w.allBut(c.gone));
        EXPECT_EQ(w.world.readFile(w.dir + "/" + c.changed), "other bytes");
    }
}

// Ctrl-C once the search is done: the run stops between files and says so,
// or the question is not asked.
TEST(CliAction, AnInterruptStopsBeforeTheNextFile) {
    struct Case {
        bool ask; // on a terminal, without --yes
        const char* says;
    };
    const Case cases[] = {
        {false, "Deleted 0 files (0 bytes). Interrupted: 3 files not reached."},
        {true, "Nothing was removed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        ActionWorld w;
        CliStreams io;
        io.ask = c.ask;
        io.in = std::tmpfile();
        std::fputs("y\n", io.in);
        std::rewind(io.in);
        io.searched = [] { std::raise(SIGINT); };
        std::vector<std::string> args{"duplicates", "--contents", "--delete",
                                      "--keep",     "oldest",     w.dir};
        if (!c.ask) args.insert(args.begin() + 1, "--yes");
        const Ran ran = Cli(args, io);
        std::fclose(io.in);
        EXPECT_EQ(ran.status, 1);
        EXPECT_TRUE(Says(ran.out + ran.err, c.says)) << ran.out << ran.err;
        EXPECT_EQ(w.left(), w.allBut({}));
    }
}

// With --json, what became of each file follows the listing, one record per
// file handed to the engine, so a script need not parse the summary.
TEST(CliAction, JsonLinesSayWhatBecameOfEachFile) {
    struct Case {
        bool interrupt; // Ctrl-C once the search is done
        std::map<std::string, std::string> outcomes; // file -> outcome (reason)
        int status;
    };
    const Case cases[] = {
        {false,
         {{"x/a1.dat", "skipped (changed)"}, {"keep/a3.dat", "deleted"}, {"zz/b2.bin", "deleted"}},
         1},
        {true,
         {{"x/a1.dat", "unreached"}, {"keep/a3.dat", "unreached"}, {"zz/b2.bin", "unreached"}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interrupt);
        ActionWorld w;
        CliStreams io;
        io.searched = [&] {
            w.world.writeFile("c/t/x/a1.dat", "other bytes");
            if (c.interrupt) std::raise(SIGINT);
        };
        const Ran ran = Cli({"duplicates", "--contents", "--json", "--delete", "--yes", "--keep",
                             "newest", w.dir},
                            io);
        EXPECT_EQ(ran.status, c.status) << ran.err;
        std::map<std::string, std::string> outcomes;
        size_t listed = 0;
        for (const std::string& line : Lines(ran.out)) {
            const QJsonObject record = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
            ASSERT_FALSE(record.isEmpty()) << line;
            if (!record.contains("outcome")) {
                ++listed; // the listing's own record
                continue;
            }
            std::string path = record["path"].toString().toStdString();
            path.erase(0, w.dir.size() + 1);
            std::string outcome = record["outcome"].toString().toStdString();
            if (record["reason"].isString())
                outcome += " (" + record["reason"].toString().toStdString() + ")";
            outcomes[path] = outcome;
            if (outcome == "deleted") {
                EXPECT_GT(record["bytes"].toDouble(), 0) << line;
            }
        }
        EXPECT_EQ(listed, 5u) << ran.out;
        EXPECT_EQ(outcomes, c.outcomes) << ran.out;
    }
}

// --link replaces each copy by a link to the copy its group keeps: every
// path still opens the same bytes. Where the file system cannot make the
// links asked for, nothing is touched.
TEST(CliAction, LinkReplacesCopiesByLinksToTheCopyKept) {
    const auto inode = [](const std::string& path) {
        struct stat st {};
        return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    {
        ActionWorld w;
        const Ran ran = Cli({"duplicates", "--contents", "--link", "--yes", "--keep", "newest", w.dir});
        EXPECT_EQ(ran.status, 0) << ran.err;
        EXPECT_EQ(w.left(), w.allBut({})); // every path is still there
        const std::string kept_a = w.dir + "/yy/longer/a2.dat", kept_b = w.dir + "/x/b1.bin";
        EXPECT_EQ(inode(w.dir + "/x/a1.dat"), inode(kept_a));
        EXPECT_EQ(inode(w.dir + "/keep/a3.dat"), inode(kept_a));
        EXPECT_EQ(inode(w.dir + "/zz/b2.bin"), inode(kept_b));
        EXPECT_NE(inode(w.dir + "/x/lonely.txt"), inode(kept_a));
        EXPECT_TRUE(Says(ran.out, "Replaced 3 files by links")) << ran.out;
        EXPECT_TRUE(Says(ran.err, "A hard link makes each path the very file kept")) << ran.err;
    }
    ActionWorld w;
    struct statfs fs {};
    ASSERT_EQ(statfs(w.dir.c_str(), &fs), 0);
    if (fs.f_type == 0x9123683E || fs.f_type == 0x58465342)
        GTEST_SKIP() << "the test folder's file system makes reflinks";
    const ino_t before = inode(w.dir + "/x/a1.dat");
    const Ran ran = Cli({"duplicates", "--contents", "--link=reflink", "--yes", "--keep", "newest", w.dir});
    EXPECT_EQ(ran.status, 1);
    EXPECT_TRUE(Says(ran.err, "no file was replaced")) << ran.err;
    EXPECT_EQ(inode(w.dir + "/x/a1.dat"), before);
}

TEST(CliAction, DryRunRemovesNothingAndShowsWhatWouldGo) {
    ActionWorld w;
    const Ran dup =
        Cli({"duplicates", "--contents", "--trash", "--dry-run", "--keep", "newest", w.dir});
    EXPECT_EQ(dup.status, 0) << dup.err;
    EXPECT_EQ(w.left(), w.allBut({}));
    EXPECT_EQ(FilesIn(w.world.path("data/Trash/files")), 0u);
    std::multiset<std::string> words;
    for (const std::string& line : Lines(dup.out))
        if (Says(line, w.dir)) words.insert(line.substr(0, line.find(' ')));
    EXPECT_EQ(words, (std::multiset<std::string>{"keep", "keep", "trash", "trash", "trash"}))
        << dup.out;
    EXPECT_TRUE(Says(dup.out, "Would move 3 files")) << dup.out;
    EXPECT_FALSE(ReadSavingsTotals().nWaste > 0);

    // Machine output marks what the action would take.
    const Ran json = Cli({"hogs", "--json", "--delete", "--dry-run", "--min", "150", w.dir});
    EXPECT_EQ(json.status, 0) << json.err;
    const std::vector<std::string> lines = Lines(json.out);
    ASSERT_EQ(lines.size(), 2u) << json.out;
    for (const std::string& line : lines)
        EXPECT_TRUE(
            QJsonDocument::fromJson(QByteArray::fromStdString(line)).object()["marked"].toBool())
            << line;
    EXPECT_TRUE(Says(json.err, "Would delete 2 files")) << json.err;
    EXPECT_EQ(w.left(), w.allBut({}));
}

// Held back exactly as the removal window holds them back: files whose folder
// is in the protected list.
TEST(CliAction, FilesInAProtectedFolderAreHeldBack) {
    ActionWorld w("x");
    Ran ran = Cli({"hogs", "--delete", "--yes", w.dir});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(w.left(), (std::set<std::string>{"x/a1.dat", "x/b1.bin", "x/lonely.txt"}));
    EXPECT_TRUE(Says(ran.err, "3 files lie in protected folders and are held back")) << ran.err;
    EXPECT_TRUE(Says(ran.out, "protected")) << ran.out;

    // Folders that overlap list a file twice: it is removed once, and no
    // second try fails on it.
    ActionWorld twice;
    ran = Cli({"hogs", "--pattern", "*.dat", "--delete", "--yes", twice.dir, twice.dir + "/yy"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.err, "");
    EXPECT_EQ(twice.left(), twice.allBut({"x/a1.dat", "yy/longer/a2.dat", "keep/a3.dat"}));
    EXPECT_TRUE(Says(ran.out, "Deleted 3 files")) << ran.out;

    // Duplicates: the copy the rule gives up stays when it is protected.
    ActionWorld d("x");
    ran = Cli({"duplicates", "--contents", "--delete", "--yes", "--keep", "newest", d.dir});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(d.left(), d.allBut({"keep/a3.dat", "zz/b2.bin"}));
}

TEST(CliAction, AsksOnATerminalAndRefusesWithoutOneUnlessYes) {
    struct Case {
        bool terminal;
        const char* answer; // typed at the question
        int status;
        bool removed;
        const char* says; // on the error stream
    };
    const Case cases[] = {
        {false, "", 2, false, "give --yes"},
        {true, "y\n", 0, true, "Delete 1 file (50 bytes) for good? [y/N]"},
        {true, "YES\n", 0, true, "for good?"},
        {true, "n\n", 0, false, "Nothing was removed."},
        {true, "\n", 0, false, "Nothing was removed."},
        {true, "", 0, false, "Nothing was removed."}, // end of input
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + (c.terminal ? " on a terminal" : " no terminal"));
        ActionWorld w;
        CliStreams io;
        io.ask = c.terminal;
        io.in = std::tmpfile();
        std::fputs(c.answer, io.in);
        std::rewind(io.in);
        const Ran ran = Cli({"temp", "--pattern", "*.txt", "--delete", w.dir}, io);
        std::fclose(io.in);
        EXPECT_EQ(ran.status, c.status);
        EXPECT_TRUE(Says(ran.err, c.says)) << ran.err;
        EXPECT_EQ(w.left().count("x/lonely.txt"), c.removed ? 0u : 1u);
        if (!c.terminal) {
            EXPECT_EQ(ran.out, ""); // refused before the search
        }
    }
}

TEST(CliAction, OptionsThatDoNotGoTogetherAreUsageErrors) {
    ActionWorld w;
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"duplicates", "--contents", "--delete", "--keep", "biggest"},
         "unknown --keep rule 'biggest'"},
        {{"duplicates", "--contents", "--delete", "--keep", "in="}, "unknown --keep rule 'in='"},
        {{"duplicates", "--contents", "--delete"}, "needs --keep"},
        {{"duplicates", "--delete", "--keep", "newest"}, "needs --contents"},
        {{"duplicates", "--contents", "--keep", "newest"}, "--keep goes with --delete"},
        {{"hogs", "--dry-run"}, "--dry-run goes with"},
        {{"hogs", "--delete", "--trash"}, "only one of --delete, --trash and --zip"},
        {{"hogs", "--delete=yes"}, "'--delete' takes no value"},
        {{"hogs", "--zip="}, "'--zip=' needs a folder"},
        {{"hogs", "--keep", "newest"}, "unknown option '--keep'"},
        {{"folders", "--delete"}, "folder tree is removed from the windows"},
        {{"duplicates", "--contents", "--link=soft", "--keep", "newest"}, "unknown --link kind 'soft'"},
        {{"duplicates", "--contents", "--delete", "--link", "--keep", "newest"},
         "only one of --delete, --trash, --zip and --link"},
        {{"duplicates", "--link", "--keep", "newest"}, "needs --contents"},
        {{"hogs", "--link"}, "unknown option '--link'"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back(w.dir);
        const Ran ran = Cli(args);
        EXPECT_EQ(ran.status, 2) << Joined(args);
        EXPECT_TRUE(Says(ran.err, c.says)) << Joined(args) << ": " << ran.err;
    }
    EXPECT_EQ(w.left(), w.allBut({}));
}

TEST(CliAction, NothingIsRemovedWithoutTheProtectedFolderList) {
    ActionWorld w;
    std::remove(w.world.configFile("folders.txt").c_str());
    const Ran ran = Cli({"hogs", "--delete", "--yes", w.dir});
    EXPECT_EQ(ran.status, 1);
    EXPECT_TRUE(Says(ran.err, "has not been built yet")) << ran.err;
    EXPECT_EQ(w.left(), w.allBut({}));
}

} // namespace
} // namespace quillon
