/*
 * Tests ProtectedFolderList, which builds sorted folder lists from the folders.txt list file, the
 * PATH variable and two system folders. It then answers IsProtectedFolder with the first reason
 * that matches. GetSearchPath rebuilds those lists and must run before any question. The last
 * answer is remembered, so the tests call forgetLastQuery between questions. ReadFolderListFile
 * and WriteFolderListFile handle the list file on their own.
 */
#include "platform/paths.h"
#include "shell/protected.h"
#include "support/scripted_dialogs.h"
#include "support/world.h"
#include <gtest/gtest.h>
#include <unistd.h>

namespace quillon {
namespace {

const QString kNoListError =
    "The list of deletion exceptions has not been created yet.  Click on the Build Non-Delete "
    "List button to initialize.";

class ProtectedTest : public ::testing::Test {
protected:
    ProtectedTest() {
        // Every test starts with a PATH of two folders inside the test world, so its expectations
        // do not depend on the machine's own PATH.
        world.setEnv("PATH", world.makeFolder("bin") + ":" + world.makeFolder("tools/sbin"));
        list.forgetLastQuery();
    }
    void writeList(const std::string& text) { world.writeFile("config/quillon/folders.txt", text); }
    std::optional<ProtectionReason> reasonOf(const std::string& path, bool isFile) {
        return list.IsProtectedFolder(path, isFile);
    }

    test::TestWorld world;
    // Declared after world, so it is destroyed first.
    ProtectedFolderList list;
};

TEST_F(ProtectedTest, SearchPathIsReadWholeAndSplitAtColons) {
    std::string longPath;
    for (int i = 0; i < 40; ++i) longPath += world.makeFolder("p/folder" + std::to_string(i)) + ":";
    // The tail adds a relative entry, an empty one, and bin both with and without a trailing
    // slash.
    longPath += "relative/bin::" + world.path("bin") + "/:" + world.path("bin");
    world.setEnv("PATH", longPath);
    list.GetSearchPath();
    // The whole PATH is longer than 254 bytes, so finding all 40 folders proves it is read whole.
    ASSERT_GT(longPath.size(), 254u);
    // This is 40 folders plus bin once: the relative and empty entries are dropped, and the two
    // spellings of bin become one entry ending in '/'.
    EXPECT_EQ(list.lbSearchPath().size(), 41u);
    // binary_search only works on a sorted range, so the test relies on lbSearchPath being sorted.
    EXPECT_TRUE(std::binary_search(list.lbSearchPath().begin(), list.lbSearchPath().end(),
                                   world.path("p/folder39") + "/"));
    EXPECT_TRUE(std::binary_search(list.lbSearchPath().begin(), list.lbSearchPath().end(),
                                   world.path("bin") + "/"));
    EXPECT_EQ(list.lbWindows(),
              (std::vector<std::string>{"/etc/", CanonicalPath("/usr/lib") + "/"}));
    // Every search path entry must also be in lb1, which is searched the same sorted way.
    for (const auto& entry : list.lbSearchPath())
        EXPECT_TRUE(std::binary_search(list.lb1().begin(), list.lb1().end(), entry));
}

TEST_F(ProtectedTest, MissingListFileBlocksUntilWritten) {
    list.GetSearchPath();
    EXPECT_TRUE(list.listFileMissing());
    {
        test::ScriptedDialogs dialogs;
        // The scripted dialogs expect exactly this error while checkExceptionList fails.
        dialogs.expectMessage(MessageKind::Error, kNoListError);
        EXPECT_FALSE(list.checkExceptionList());
    }
    writeList(world.makeFolder("data/app") + "/\r\n");
    list.GetSearchPath();
    // A ScriptedDialogs with no expectations, so checkExceptionList must now show nothing.
    test::ScriptedDialogs none;
    EXPECT_TRUE(list.checkExceptionList());
}

TEST_F(ProtectedTest, ReasonsComeInTheirOrder) {
    const std::string app = world.makeFolder("data/app");
    const std::string sys = CanonicalPath("/usr/lib");
    // The System folder is also listed in folders.txt: the Windows/System reason wins.
    writeList(app + "/\r\n" + sys + "/\r\n" + world.path("bin") + "/\n");
    list.GetSearchPath();

    // A file counts only when its own folder is in a list. A folder counts when it is listed or
    // lies above a listed one, as data lies above data/app and /usr above /usr/lib/.
    const struct {
        std::string path;
        bool isFile;
        std::optional<ProtectionReason> reason;
    } cases[] = {
        {sys + "/libfoo.so", true, ProtectionReason::InSystemFolder},
        {"/etc/passwd", true, ProtectionReason::InSystemFolder},
        {world.path("bin/tool"), true, ProtectionReason::InSearchPath},
        {app + "/run.exe", true, ProtectionReason::Referenced},
        {app + "/sub/run.exe", true, std::nullopt}, // files: only the folder itself
        {world.path("data/other.txt"), true, std::nullopt},
        {app, false, ProtectionReason::Referenced},
        {world.path("data"), false, ProtectionReason::Referenced}, // lies above a protected folder
        {app + "/sub", false, std::nullopt},
        {"/usr", false, ProtectionReason::InSystemFolder}, // /usr/lib/ lies below it
    };
    for (const auto& c : cases) {
        // This runs before each question, so the remembered answer from the previous case cannot
        // stand in for it.
        list.forgetLastQuery();
        EXPECT_EQ(reasonOf(c.path, c.isFile), c.reason) << c.path << (c.isFile ? " (file)" : "");
    }
    EXPECT_EQ(ProtectionReasonText(ProtectionReason::InSystemFolder), "in the system folders");
    EXPECT_EQ(ProtectionReasonText(ProtectionReason::InSearchPath), "in the search path");
    EXPECT_EQ(ProtectionReasonText(ProtectionReason::Referenced), "referenced by the installed software");
    // No reason reads as an empty string.
    EXPECT_EQ(ProtectionReasonText(std::nullopt), "");
}

TEST_F(ProtectedTest, FoldersCompareExactlyAndAsPrefixes) {
    const std::string x = world.makeFolder("lib/x");
    // Lib/X differs from the listed lib/x only in case.
    world.makeFolder("Lib/X");
    // A top-level folder named x, whose name also ends the listed entry lib/x/.
    world.makeFolder("x");
    writeList(x + "/\r\n");
    list.GetSearchPath();
    EXPECT_EQ(reasonOf(world.path("Lib/X/f"), true), std::nullopt) << "case is kept";
    list.forgetLastQuery();
    EXPECT_EQ(reasonOf(world.path("x"), false), std::nullopt)
        << "an entry that only contains the folder's text elsewhere does not protect it";
    list.forgetLastQuery();
    // li is a prefix of the text lib but not a whole path element, so it does not lie above the
    // entry.
    EXPECT_EQ(reasonOf(world.path("li"), false), std::nullopt) << "whole path elements only";
}

TEST_F(ProtectedTest, EntriesAndQuestionsAreNormalisedAlike) {
    const std::string real = world.makeFolder("real/app");
    ASSERT_EQ(symlink(real.c_str(), world.path("link").c_str()), 0);
    // The link entry has no trailing slash, and the second entry leads through .. to a folder that
    // does not exist.
    writeList(world.path("link") + "\r\n" + world.path("real/../missing/") + "\r\n");
    list.GetSearchPath();
    // The link entry was resolved to real/app, so a file there is protected.
    EXPECT_EQ(reasonOf(real + "/a.txt", true), ProtectionReason::Referenced);
    list.forgetLastQuery();
    // The question path is normalised too, dropping the . and the app/.. detour.
    EXPECT_EQ(reasonOf(world.path("real/./app/../app/b.txt"), true), ProtectionReason::Referenced);
    list.forgetLastQuery();
    // An entry naming no folder matches no folder that exists.
    EXPECT_EQ(reasonOf(world.makeFolder("other") + "/c.txt", true), std::nullopt);
}

// Each rebuild reads folders.txt and PATH afresh, also when the file keeps its
// size (an entry replaced by another of the same length) and the new PATH is as
// long as the old one.
TEST_F(ProtectedTest, RebuildFollowsListFileAndPathChanges) {
    const std::string aaa = world.makeFolder("data/aaa");
    const std::string bbb = world.makeFolder("data/bbb");
    const std::string sbin = world.path("tools/sbin");
    const std::string tbin = world.makeFolder("tools/tbin");
    writeList(aaa + "/\r\n");
    list.GetSearchPath();
    const struct {
        std::string file;
        std::optional<ProtectionReason> before, after;
    } cases[] = {
        {aaa + "/f", ProtectionReason::Referenced, std::nullopt},
        {bbb + "/f", std::nullopt, ProtectionReason::Referenced},
        {sbin + "/tool", ProtectionReason::InSearchPath, std::nullopt},
        {tbin + "/tool", std::nullopt, ProtectionReason::InSearchPath},
    };
    for (const auto& c : cases) {
        list.forgetLastQuery();
        EXPECT_EQ(reasonOf(c.file, true), c.before) << c.file << " before";
    }
    writeList(bbb + "/\r\n");
    // bbb is as long as aaa and tbin as long as sbin, so the list file keeps its size and PATH
    // keeps its length.
    world.setEnv("PATH", world.path("bin") + ":" + tbin);
    list.GetSearchPath();
    for (const auto& c : cases) {
        list.forgetLastQuery();
        EXPECT_EQ(reasonOf(c.file, true), c.after) << c.file << " after";
    }
}

// A listed folder replaced by a link stands, from the next rebuild on, for the
// folder the link leads to; the folder it used to be is no longer protected.
TEST_F(ProtectedTest, ListedFolderThatBecameALinkStandsForItsTarget) {
    const std::string app = world.makeFolder("data/app");
    const std::string target = world.makeFolder("data/target");
    writeList(app + "/\r\n");
    list.GetSearchPath();
    EXPECT_EQ(reasonOf(app + "/f", true), ProtectionReason::Referenced);
    list.forgetLastQuery();
    EXPECT_EQ(reasonOf(target + "/f", true), std::nullopt);

    const std::string moved = world.path("data/old-app");
    // The listed folder moves away, and a link to target takes over its path.
    ASSERT_EQ(rename(app.c_str(), moved.c_str()), 0);
    ASSERT_EQ(symlink(target.c_str(), app.c_str()), 0);
    list.GetSearchPath();
    const auto& lb1 = list.lb1();
    EXPECT_TRUE(std::binary_search(lb1.begin(), lb1.end(), target + "/"));
    // lb1 now holds the link's target, not the listed path.
    EXPECT_FALSE(std::binary_search(lb1.begin(), lb1.end(), app + "/"));
    const struct {
        std::string path;
        bool isFile;
        std::optional<ProtectionReason> reason;
    } cases[] = {
        {target + "/f", true, ProtectionReason::Referenced},
        {app + "/f", true, ProtectionReason::Referenced}, // asked through the link
        {moved + "/f", true, std::nullopt},
        {moved, false, std::nullopt},
        {world.path("data"), false, ProtectionReason::Referenced},
    };
    for (const auto& c : cases) {
        list.forgetLastQuery();
        EXPECT_EQ(reasonOf(c.path, c.isFile), c.reason) << c.path;
    }
}

// The entries are normalised on a worker thread: a rebuild that starts while
// the one before is still at work, and a list that goes away meanwhile, leave
// nothing of the earlier list behind.
TEST_F(ProtectedTest, RebuildDuringTheLastOneAnswersFromTheNewList) {
    std::string big;
    // Writes 20000 entries for folders that do not exist; none of them may survive into the later
    // list.
    for (int i = 0; i < 20000; ++i) big += world.path("gone" + std::to_string(i)) + "/\r\n";
    writeList(big);
    {
        // A second list is built and destroyed at once, while its rebuild may still be at work.
        ProtectedFolderList other;
        other.GetSearchPath();
    }
    list.GetSearchPath();
    const std::string app = world.makeFolder("app");
    writeList(app + "/\r\n");
    // This starts right after the previous rebuild, with app as the only entry.
    list.GetSearchPath();
    EXPECT_EQ(list.lb1().size(), 5u) << "app, bin, tools/sbin, /etc and the System folder";
    EXPECT_EQ(reasonOf(app + "/f", true), ProtectionReason::Referenced);
    list.forgetLastQuery();
    EXPECT_EQ(reasonOf(world.path("gone7/f"), true), std::nullopt);
}

TEST_F(ProtectedTest, LastQueryIsRememberedUntilForgotten) {
    const std::string app = world.makeFolder("app");
    writeList(app + "/\r\n");
    list.GetSearchPath();
    // This answer is remembered for the folder app.
    EXPECT_EQ(reasonOf(app + "/one", true), ProtectionReason::Referenced);
    // The list changes, but the same folder is answered from memory ...
    writeList(world.makeFolder("elsewhere") + "/\r\n");
    list.GetSearchPath();
    // app is no longer listed, but two lies in the same folder as one, so the remembered answer
    // comes back.
    EXPECT_EQ(reasonOf(app + "/two", true), ProtectionReason::Referenced);
    // ... until it is forgotten (the launcher does that when it is shown).
    list.forgetLastQuery();
    EXPECT_EQ(reasonOf(app + "/three", true), std::nullopt);
}

TEST_F(ProtectedTest, ListFileWithOddLinesLoads) {
    const std::string a = world.makeFolder("a");
    const std::string odd = world.makeFolder("odd\xff\xfe name");
    const std::string deep = world.makeFolder(std::string(200, 'd') + "/" + std::string(200, 'e'));
    // Empty, blank and bare carriage-return lines are dropped. A line ending in two carriage
    // returns and a line feed loses all three. Lines without a trailing slash are kept as written,
    // and the 5000-character line is kept whole.
    writeList("\r\n" + a + "/\n   \r\n" + odd + "\r\n\r\n" + deep + "/\r\r\n" +
              std::string(5000, 'z') + "\n");
    bool found = false;
    // found is set through the reference and reports whether the file was there.
    const auto lines = ReadFolderListFile(ProtectedFolderList::ListFile(), found);
    EXPECT_TRUE(found);
    EXPECT_EQ(lines, (std::vector<std::string>{a + "/", odd, deep + "/", std::string(5000, 'z')}));
    list.GetSearchPath();
    // An entry without a trailing slash still protects the folder it names.
    EXPECT_EQ(reasonOf(odd + "/file", true), ProtectionReason::Referenced);
    list.forgetLastQuery();
    // The deep path is over 400 characters long and still matches.
    EXPECT_EQ(reasonOf(deep + "/file", true), ProtectionReason::Referenced);
}

TEST_F(ProtectedTest, ListFileIsSortedWithoutCaseAndRemovedWhenEmpty) {
    const std::string file = ProtectedFolderList::ListFile();
    ASSERT_TRUE(WriteFolderListFile(file, {"/b/", "/A/", "/a/", "/C"}));
    // Lines are ordered without regard to case, and each one ends in a carriage return and line
    // feed.
    EXPECT_EQ(world.readFile(file), "/A/\r\n/a/\r\n/b/\r\n/C\r\n");
    // Writing an empty list removes the file instead of leaving it empty, so the list counts as
    // missing again.
    ASSERT_TRUE(WriteFolderListFile(file, {}));
    EXPECT_FALSE(PathExists(file));
    list.GetSearchPath();
    EXPECT_TRUE(list.listFileMissing());
}

TEST_F(ProtectedTest, LargeListsAnswerCorrectly) {
    std::string text;
    // Every entry's number is a multiple of 7, so the number i*7+1 used below is never listed.
    for (int i = 0; i < 20000; ++i) text += "/srv/q" + std::to_string(i * 7) + "/data/\r\n";
    writeList(text);
    list.GetSearchPath();
    // The count is at least 20000 because lb1 also holds the PATH and system folders.
    EXPECT_GE(list.lb1().size(), 20000u);
    // These are the first, second, a middle and the last entry, so the search is checked at both
    // ends of the list.
    for (int i : {0, 1, 13999, 19999}) {
        list.forgetLastQuery();
        const std::string folder = "/srv/q" + std::to_string(i * 7) + "/data";
        EXPECT_EQ(reasonOf(folder + "/f", true), ProtectionReason::Referenced) << i;
        list.forgetLastQuery();
        // The folder above a listed data folder counts as Referenced too.
        EXPECT_EQ(reasonOf("/srv/q" + std::to_string(i * 7), false), ProtectionReason::Referenced) << i;
        list.forgetLastQuery();
        EXPECT_EQ(reasonOf("/srv/q" + std::to_string(i * 7 + 1) + "/data/f", true),
                  std::nullopt);
    }
}

} // namespace
} // namespace quillon
