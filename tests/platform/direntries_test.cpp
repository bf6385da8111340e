#include "platform/direntries.h"
#include "platform/uniquefd.h"
#include "support/world.h"
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace quillon;
using quillon::test::TestWorld;

namespace {

struct Seen {
    unsigned char type;
    ino_t ino;
};

// Every entry of the folder, read through a reader of the given buffer size.
std::map<std::string, Seen> ReadAll(const std::string& folder, size_t bufferBytes,
                                    int* reads = nullptr) {
    const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    EXPECT_TRUE(fd) << folder;
    std::map<std::string, Seen> seen;
    DirEntryReader reader(bufferBytes);
    DirEntry entry;
    int count = 0;
    while (reader.readMore(fd.get())) {
        ++count;
        while (reader.next(entry))
            EXPECT_TRUE(seen.emplace(entry.name, Seen{entry.type, entry.ino}).second)
                << entry.name << " twice";
    }
    if (reads) *reads = count;
    return seen;
}

// A folder larger than one buffer is read in several parts, each entry once,
// "." and ".." left out (also names that only begin with dots), with the kind
// and the inode the folder gives.
TEST(DirEntryReader, ReadsEveryEntryOnceAcrossBuffers) {
    TestWorld world;
    const std::string folder = world.makeFolder("many");
    std::map<std::string, unsigned char> expected;
    for (int i = 0; i < 300; ++i) {
        const std::string name = "file" + std::to_string(i) + "-with-a-longer-name.txt";
        world.writeFile("many/" + name, "x");
        expected[name] = DT_REG;
    }
    for (const char* name : {"sub", "...", "..x", ".hidden"}) {
        world.makeFolder(std::string("many/") + name);
        expected[name] = DT_DIR;
    }
    ASSERT_EQ(::symlink("sub", (folder + "/link").c_str()), 0);
    expected["link"] = DT_LNK;

    const UniqueFd folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const size_t bufferBytes : {size_t{1024}, size_t{64 * 1024}}) {
        int reads = 0;
        const std::map<std::string, Seen> seen = ReadAll(folder, bufferBytes, &reads);
        ASSERT_EQ(seen.size(), expected.size()) << bufferBytes;
        for (const auto& [name, kind] : expected) {
            const auto it = seen.find(name);
            ASSERT_NE(it, seen.end()) << name;
            struct stat st {};
            ASSERT_EQ(::lstat((folder + "/" + name).c_str(), &st), 0);
            EXPECT_EQ(it->second.ino, st.st_ino) << name;
            // A file system may leave the kind unknown; this test's does not.
            EXPECT_EQ(it->second.type, kind) << name;
            EXPECT_EQ(EntryKindAt(folderFd.get(), name.c_str()), kind) << name;
        }
        if (bufferBytes == 1024) {
            EXPECT_GT(reads, 1) << "the small buffer took several reads";
        }
    }
}

TEST(DirEntryReader, EntryKindOfAGoneEntryIsUnknown) {
    TestWorld world;
    const std::string folder = world.makeFolder("f");
    const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    EXPECT_EQ(EntryKindAt(fd.get(), "gone"), DT_UNKNOWN);
    EXPECT_TRUE(ReadAll(folder, 4096).empty()) << "an empty folder has no entries";
}

} // namespace
