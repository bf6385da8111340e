/*
 * Tests AttributesFor, which turns an entry's name and mode into fa* attribute flags, and
 * ReadFileFacts and ReadFileFactsAt, which describe an entry without following a final symlink.
 * The path form and the folder-descriptor form are checked to agree. Each result is also compared
 * with lstat or statx of the same entry: size, device, inode, mode, times as DateTime, birth time
 * and bytes allocated.
 */
#include "platform/filefacts.h"
#include "support/world.h"
#include <cmath>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quillon;
using quillon::test::TestWorld;

namespace {

// Close enough to be the same instant; a wrong zone or unit is hours or years off.
constexpr double kOneSecond = 1.0 / 86400;

// Holds a read-only descriptor of a folder for ReadFileFactsAt and closes it on exit. It is -1 if
// the open failed, which callers check before use.
struct Folder {
    explicit Folder(const std::string& path) : fd(open(path.c_str(), O_RDONLY | O_DIRECTORY)) {}
    ~Folder() {
        if (fd >= 0) close(fd);
    }
    int fd;
};

} // namespace

TEST(AttributesFor, MapsNameAndMode) {
    struct Case {
        const char* name;
        mode_t mode;
        uint32_t expected;
    };
    // Hidden means the last name starts with a dot. A trailing slash is ignored, "." and ".." do
    // not count, and neither does a dotted parent. Read-only depends only on the owner's write
    // bit, so 0466 is read-only and 0200 is not, and it applies to folders too. Links, pipes,
    // devices and sockets are all faSysFile.
    const Case cases[] = {
        {"notes.txt", S_IFREG | 0644, 0},
        {".profile", S_IFREG | 0644, faHidden},
        {"report.pdf", S_IFREG | 0444, faReadOnly},
        {"write-only", S_IFREG | 0200, 0}, // only the owner's write bit counts
        {"others-write", S_IFREG | 0466, faReadOnly},
        {"src", S_IFDIR | 0755, faDirectory},
        {".cache", S_IFDIR | 0700, faDirectory | faHidden},
        {"frozen", S_IFDIR | 0555, faDirectory | faReadOnly},
        {".", S_IFDIR | 0755, faDirectory},
        {"..", S_IFDIR | 0755, faDirectory},
        {"/home/ann/.config/", S_IFDIR | 0755, faDirectory | faHidden},
        {"/home/.ann/config", S_IFREG | 0644, 0}, // a hidden parent does not count
        {"link", S_IFLNK | 0777, faSysFile},
        {".link", S_IFLNK | 0777, faSysFile | faHidden},
        {"pipe", S_IFIFO | 0644, faSysFile},
        {"sda", S_IFBLK | 0660, faSysFile},
        {"null", S_IFCHR | 0666, faSysFile},
        {"sock", S_IFSOCK | 0755, faSysFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AttributesFor(c.name, c.mode), c.expected);
    }
}

TEST(ReadFileFacts, SparseFileReportsItsWholeSize) {
    TestWorld world;
    const std::string file = world.makeFile("sparse.bin");
    // 5 GiB is 5368709120 bytes, beyond 32 bits, so a size held in 32 bits would show here. The
    // test is skipped where ftruncate cannot make it.
    const int64_t size = 5LL << 30;
    {
        const int fd = open(file.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        const int rc = ftruncate(fd, size);
        close(fd);
        if (rc != 0) GTEST_SKIP() << "file system cannot hold a 5 GiB sparse file";
    }
    FileFacts facts;
    ASSERT_TRUE(ReadFileFacts(file, facts));
    EXPECT_EQ(facts.size, size);
    EXPECT_EQ(facts.attributes, 0u);

    struct stat st {};
    ASSERT_EQ(lstat(file.c_str(), &st), 0);
    EXPECT_EQ(facts.device, st.st_dev);
    EXPECT_EQ(facts.inode, st.st_ino);
    EXPECT_EQ(facts.mode, st.st_mode);
}

TEST(ReadFileFacts, TimesRoundTrip) {
    TestWorld world;
    const DateTime modified = EncodeDateTime(2001, 2, 3, 4, 5, 6);
    // Arguments are size in bytes, then the modification and access times to set.
    const DateTime accessed = EncodeDateTime(1975, 11, 30, 23, 59, 58); // before 1980 is ordinary
    const std::string file = world.makeFile("dated.txt", 10, modified, accessed);

    FileFacts facts;
    ASSERT_TRUE(ReadFileFacts(file, facts));
    EXPECT_NEAR(facts.modified, modified, kOneSecond);
    EXPECT_NEAR(facts.accessed, accessed, kOneSecond);

    // The birth time is the moment of creation, not the back-dated mtime,
    // and it is missing exactly when the file system does not record it.
    struct statx sx {};
    // statx reports through stx_mask whether the file system records a birth time at all. Creation
    // happens now, so it is later than the back-dated 2001 mtime and no later than one second past
    // Now().
    ASSERT_EQ(statx(AT_FDCWD, file.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &sx), 0);
    if (sx.stx_mask & STATX_BTIME) {
        EXPECT_GT(facts.created, modified);
        EXPECT_LE(facts.created, Now() + kOneSecond);
    } else {
        EXPECT_EQ(facts.created, kNoDate);
    }
}

TEST(ReadFileFacts, EntriesOfEveryKind) {
    TestWorld world;
    world.makeFile("plain", 3);
    world.makeFile(".hidden", 1);
    world.makeFile("readonly", 1, std::nullopt, std::nullopt, 0444);
    world.makeFolder("dir");
    world.makeFolder(".hdir");
    ASSERT_EQ(symlink("dir", world.path("link-to-dir").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", world.path("dangling").c_str()), 0);
    ASSERT_EQ(mkfifo(world.path("fifo").c_str(), 0644), 0);

    struct Case {
        const char* name;
        uint32_t attributes;
        int64_t size;
    };
    // A size of -1 leaves the size unchecked, as folder sizes vary by file system. A link's size
    // is the length of its target text: "dir" is 3 and "nowhere" is 7.
    const Case cases[] = {
        {"plain", 0, 3},
        {".hidden", faHidden, 1},
        {"readonly", faReadOnly, 1},
        {"dir", faDirectory, -1},
        {".hdir", faDirectory | faHidden, -1},
        {"link-to-dir", faSysFile, 3}, // the link itself: its size is its target's length
        {"dangling", faSysFile, 7},
        {"fifo", faSysFile, 0},
    };
    Folder folder(world.root());
    ASSERT_GE(folder.fd, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileFacts byPath, byFolder;
        ASSERT_TRUE(ReadFileFacts(world.path(c.name), byPath));
        ASSERT_TRUE(ReadFileFactsAt(folder.fd, c.name, byFolder));
        EXPECT_EQ(byPath.attributes, c.attributes);
        EXPECT_EQ(byFolder.attributes, c.attributes);
        EXPECT_EQ(byFolder.inode, byPath.inode);
        if (c.size >= 0) {
            EXPECT_EQ(byPath.size, c.size);
        }
    }

    FileFacts link;
    ASSERT_TRUE(ReadFileFacts(world.path("link-to-dir"), link));
    EXPECT_TRUE(S_ISLNK(link.mode));
}

TEST(ReadFileFacts, MissingEntriesFail) {
    TestWorld world;
    FileFacts facts;
    EXPECT_FALSE(ReadFileFacts(world.path("missing"), facts));
    // An empty path fails, as does an empty name relative to a folder.
    EXPECT_FALSE(ReadFileFacts("", facts));
    Folder folder(world.root());
    EXPECT_FALSE(ReadFileFactsAt(folder.fd, "missing", facts));
    EXPECT_FALSE(ReadFileFactsAt(folder.fd, "", facts));
}

// What a file takes on the disk is its blocks, as `du` counts: a sparse file
// takes less than its length, a short written file a whole block.
TEST(ReadFileFacts, AllocatedIsTheBlocksTheFileTakes) {
    // The 1 GiB file is made by ftruncate alone, so it has length but few or no blocks.
    TestWorld world;
    const std::string sparse = world.path("sparse");
    {
        const int fd = open(sparse.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, int64_t{1} << 30), 0);
        close(fd);
    }
    const std::string written = world.writeFile("written", "a few bytes");

    for (const std::string& file : {sparse, written}) {
        struct stat st {};
        ASSERT_EQ(lstat(file.c_str(), &st), 0);
        FileFacts facts;
        ASSERT_TRUE(ReadFileFacts(file, facts)) << file;
        // st_blocks counts 512-byte units whatever the file system's block size, hence the factor.
        EXPECT_EQ(facts.allocated, int64_t{st.st_blocks} * 512) << file;
    }
    FileFacts facts;
    ASSERT_TRUE(ReadFileFacts(sparse, facts));
    EXPECT_LT(facts.allocated, facts.size);
    ASSERT_TRUE(ReadFileFacts(written, facts));
    // The 11 bytes of "a few bytes" still take at least one whole block.
    EXPECT_GT(facts.allocated, facts.size);
}
