// Replacing a copy by a link: the path then opens the kept file's bytes, and
// whatever is not as it was seen is left exactly as it was.
#include "platform/linkreplace.h"
#include "support/loop_mount.h"
#include "support/world.h"
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quillon;
using quillon::test::TestWorld;

namespace {

struct Pair {
    TestWorld world;
    std::unique_ptr<test::LoopMount> mount; // when the pair lies on a file system of its own
    std::string keptPath, copyPath;
    UniqueFd keptDir, copyDir;
    FileIdentity kept, copy;

    explicit Pair(const std::string& keptBytes = "the same bytes, twice",
                  const std::string& copyBytes = "the same bytes, twice",
                  const std::string& fileSystem = {}) {
        std::string below; // the pair's folders, below the world's root
        if (!fileSystem.empty()) {
            mount = std::make_unique<test::LoopMount>(fileSystem, world.path("fs"));
            if (!mount->mounted()) return;
            below = "fs/";
        }
        keptPath = world.writeFile(below + "a/kept.dat", keptBytes);
        copyPath = world.writeFile(below + "b/copy.dat", copyBytes);
        keptDir.reset(open(world.path(below + "a").c_str(), O_PATH | O_DIRECTORY));
        copyDir.reset(open(world.path(below + "b").c_str(), O_PATH | O_DIRECTORY));
        copyFolder = world.path(below + "b");
        seeAgain();
    }
    ~Pair() {
        keptDir.reset();
        copyDir.reset();
    }
    std::string copyFolder;
    void seeAgain() {
        mode_t mode = 0;
        EXPECT_EQ(IdentityAt(keptDir.get(), "kept.dat", &kept, &mode), 0);
        EXPECT_EQ(IdentityAt(copyDir.get(), "copy.dat", &copy, &mode), 0);
    }
    LinkResult replace(LinkKind kind) {
        return ReplaceByLinkAt(keptDir.get(), "kept.dat", kept, copyDir.get(), "copy.dat", copy, kind);
    }
    ino_t inodeOf(const std::string& path) const {
        struct stat st {};
        return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    }
    // The names in the copy's folder: a replacement leaves no temporary one.
    std::vector<std::string> copyFolderNames() const {
        std::vector<std::string> names;
        DIR* dir = opendir(copyFolder.c_str());
        while (dirent* entry = readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        closedir(dir);
        return names;
    }
};

} // namespace

TEST(ReplaceByLink, AHardLinkTakesTheCopysPathAndFreesItsBlocks) {
    Pair pair;
    struct stat before {};
    ASSERT_EQ(lstat(pair.copyPath.c_str(), &before), 0);
    const LinkResult result = pair.replace(LinkKind::Hard);
    ASSERT_EQ(result.outcome, LinkOutcome::Replaced) << result.why;
    EXPECT_EQ(pair.inodeOf(pair.copyPath), pair.inodeOf(pair.keptPath));
    EXPECT_EQ(pair.world.readFile(pair.copyPath), "the same bytes, twice");
    EXPECT_EQ(result.freed, int64_t{before.st_blocks} * 512);
    EXPECT_EQ(pair.copyFolderNames(), std::vector<std::string>{"copy.dat"});

    // Once they are one file, doing it again frees nothing.
    pair.seeAgain();
    EXPECT_EQ(pair.replace(LinkKind::Hard).outcome, LinkOutcome::AlreadyLinked);
}

// Anything that is not as the list saw it is left as it is, with no
// temporary name left behind.
TEST(ReplaceByLink, WhatIsNotAsSeenIsLeftAlone) {
    struct Case {
        const char* what;
        std::string copyBytes;
        std::function<void(Pair&)> after; // between the look and the replacement
        LinkOutcome outcome;
        std::string copyAfter; // the copy's bytes afterwards
        bool sameInode = true;  // the copy's path still the file it was
    };
    const std::string same = "the same bytes, twice";
    const Case cases[] = {
        {"equal size, other bytes", "the same bytes, thrice", nullptr, LinkOutcome::DifferentBytes,
         "the same bytes, thrice"},
        {"the copy rewritten", same,
         [](Pair& p) { p.world.writeFile("b/copy.dat", "rewritten"); }, LinkOutcome::Changed,
         "rewritten"},
        {"the kept file rewritten", same,
         [](Pair& p) { p.world.writeFile("a/kept.dat", "rewritten"); }, LinkOutcome::Changed, same},
        {"the kept file gone", same, [](Pair& p) { unlink(p.keptPath.c_str()); },
         LinkOutcome::Changed, same},
        {"the copy a link now", same,
         [](Pair& p) {
             unlink(p.copyPath.c_str());
             ASSERT_EQ(symlink(p.keptPath.c_str(), p.copyPath.c_str()), 0);
         },
         LinkOutcome::Changed, same, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pair pair(same, c.copyBytes);
        const ino_t copyInode = pair.inodeOf(pair.copyPath);
        if (c.after) c.after(pair);
        EXPECT_EQ(pair.replace(LinkKind::Hard).outcome, c.outcome);
        EXPECT_EQ(pair.world.readFile(pair.copyPath), c.copyAfter);
        if (c.sameInode) {
            EXPECT_EQ(pair.inodeOf(pair.copyPath), copyInode);
        }
        EXPECT_EQ(pair.copyFolderNames(), std::vector<std::string>{"copy.dat"});
    }
}

// A reflink where the file system cannot share blocks fails before the copy
// is touched, and the folder says so beforehand.
TEST(ReplaceByLink, AReflinkWhereBlocksCannotBeSharedChangesNothing) {
    Pair pair;
    if (!LinkProblem(pair.copyDir.get(), LinkKind::Reflink))
        GTEST_SKIP() << "the test folder's file system shares blocks";
    const ino_t copyInode = pair.inodeOf(pair.copyPath);
    const LinkResult result = pair.replace(LinkKind::Reflink);
    EXPECT_EQ(result.outcome, LinkOutcome::Failed);
    EXPECT_FALSE(result.why.empty());
    EXPECT_EQ(pair.inodeOf(pair.copyPath), copyInode);
    EXPECT_EQ(pair.copyFolderNames(), std::vector<std::string>{"copy.dat"});
    EXPECT_FALSE(LinkProblem(pair.copyDir.get(), LinkKind::Hard));
}

// On file systems that share blocks, a reflink gives the copy's path a file of
// its own with the kept file's blocks, and the copy's owner, mode and times.
TEST(ReplaceByLink, AReflinkSharesBlocksAndKeepsTheCopysOwnFile) {
    for (const std::string fileSystem : {"btrfs", "xfs"}) {
        SCOPED_TRACE(fileSystem);
        const std::string bytes(300000, 'q'); // more than a block: blocks to share
        Pair pair(bytes, bytes, fileSystem);
        if (!pair.mount->mounted()) {
            std::printf("skipped %s: %s\n", fileSystem.c_str(), pair.mount->skipReason().c_str());
            continue;
        }
        ASSERT_EQ(chmod(pair.copyPath.c_str(), 0640), 0);
        const timespec old[2] = {{1000000000, 0}, {1200000000, 5}};
        ASSERT_EQ(utimensat(AT_FDCWD, pair.copyPath.c_str(), old, AT_SYMLINK_NOFOLLOW), 0);
        pair.seeAgain();
        EXPECT_FALSE(LinkProblem(pair.copyDir.get(), LinkKind::Reflink));

        const LinkResult result = pair.replace(LinkKind::Reflink);
        ASSERT_EQ(result.outcome, LinkOutcome::Replaced) << result.why;
        EXPECT_GT(result.freed, 0);
        EXPECT_NE(pair.inodeOf(pair.copyPath), pair.inodeOf(pair.keptPath));
        EXPECT_EQ(pair.world.readFile(pair.copyPath), bytes);
        struct stat now {};
        ASSERT_EQ(lstat(pair.copyPath.c_str(), &now), 0);
        EXPECT_EQ(now.st_mode & 07777, 0640u);
        EXPECT_EQ(now.st_mtim.tv_sec, 1200000000);
        EXPECT_EQ(pair.copyFolderNames(), std::vector<std::string>{"copy.dat"});

        // Its own file: a change through the copy leaves the kept file as it was.
        pair.world.writeFile("fs/b/copy.dat", "changed");
        EXPECT_EQ(pair.world.readFile(pair.keptPath), bytes);
    }
}
