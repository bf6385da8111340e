// The duplicate and file-hog search without any window: what the finder
// window and the command line both run.
#include "finders/filesearch.h"
#include "support/world.h"
#include <gtest/gtest.h>
#include <set>

namespace quillon {
namespace {

// Builds a fresh tree under c for each run: two 12-byte same.txt copies in different folders, a
// 12-byte other.txt whose last byte differs, a 5000-byte big.bin and an empty file, so each mode
// picks a different subset.
struct SearchWorld {
    test::TestWorld world;
    SearchWorld() {
        world.writeFile("c/a/same.txt", "twelve bytes");
        world.writeFile("c/b/same.txt", "twelve bytes");
        world.writeFile("c/b/other.txt", "twelve byteZ");
        world.writeFile("c/big.bin", std::string(5000, 'x'));
        world.writeFile("c/empty.txt", "");
    }
    // Criteria with no real size floor (at least 0 bytes), mask *.* and two walk threads; the
    // second root, gone, is never created, so the walk reports root index 1 as unopened.
    FileSearchCriteria criteria(FinderMode finder, MatchMode match) const {
        FileSearchCriteria c;
        c.finder = finder;
        c.match = match;
        c.sizeTest = SizeFilter::AtLeast;
        c.low = 0;
        c.walk.mask = "*.*";
        c.walkThreads = 2;
        c.roots = {world.path("c"), world.path("gone")};
        return c;
    }
};

// Turns result rows into their stored names as a multiset, so both same.txt rows count and the
// walk's order does not matter.
std::multiset<std::string> Names(const FileStore& store, const std::vector<uint32_t>& rows) {
    std::multiset<std::string> names;
    for (uint32_t row : rows) names.insert(std::string(store.name(row)));
    return names;
}

TEST(FileSearch, ListsWhatEachModeAsksForAndNamesTheRootThatDidNotOpen) {
    struct Case {
        const char* what;
        FinderMode finder;
        MatchMode match;
        std::multiset<std::string> listed;
        size_t groups;
    };
    const Case cases[] = {
        {"file hogs: every file", FinderMode::FileHogs, MatchMode::Name,
         {"same.txt", "same.txt", "other.txt", "big.bin", "empty.txt"}, 0},
        {"same name", FinderMode::Duplicates, MatchMode::Name, {"same.txt", "same.txt"}, 0},
        {"same size", FinderMode::Duplicates, MatchMode::Size,
         {"same.txt", "same.txt", "other.txt"}, 0},
        {"same contents: the changed byte and the empty file are no copies",
         FinderMode::Duplicates, MatchMode::Content, {"same.txt", "same.txt"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SearchWorld w;
        FileStore store;
        FileSearch search(w.criteria(c.finder, c.match), store);
        const FileSearchResult result = search.run();
        EXPECT_EQ(result.walked.end, WalkEnd::Finished);
        EXPECT_EQ(result.walked.unopened, std::vector<size_t>{1});
        // By size the three 12-byte files match while big.bin and empty.txt have no partner; by
        // contents only the two same.txt agree, forming one group.
        EXPECT_EQ(Names(store, result.rows), c.listed);
        EXPECT_EQ(result.groups, c.groups);
        if (c.match == MatchMode::Content && c.finder == FinderMode::Duplicates) {
            EXPECT_EQ(result.groupOf.size(), result.rows.size());
            // One group of two 12-byte copies: keeping one frees 12 bytes.
            EXPECT_EQ(result.freeable, 12);
        }
    }
}

TEST(FileSearch, SizeTestAndAnAbortBeforeTheReadingLeaveNothingCompared) {
    SearchWorld w;
    {
        FileStore store;
        FileSearchCriteria c = w.criteria(FinderMode::FileHogs, MatchMode::Name);
        // Only big.bin, at 5000 bytes, reaches a floor of 1000.
        c.low = 1000;
        FileSearch search(c, store);
        EXPECT_EQ(Names(store, search.run().rows), std::multiset<std::string>{"big.bin"});
    }
    {
        FileStore store;
        FileSearch search(w.criteria(FinderMode::Duplicates, MatchMode::Content), store);
        // Aborted before run: the walk ends as Aborted with no rows, and no content progress
        // exists because no file was read.
        search.abort();
        const FileSearchResult result = search.run();
        EXPECT_EQ(result.walked.end, WalkEnd::Aborted);
        EXPECT_TRUE(result.rows.empty());
        EXPECT_FALSE(search.contentProgress().has_value());
    }
}

} // namespace
} // namespace quillon
