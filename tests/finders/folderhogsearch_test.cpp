// Folder hogs without a window: what the folder-hog window and the command
// line both run.
#include "finders/folderhogsearch.h"
#include "platform/drives.h"
#include "support/world.h"
#include <gtest/gtest.h>
#include <utility>

namespace quillon {
namespace {

struct HogWorld {
    test::TestWorld world;
    HogWorld() {
        world.makeFile("c/small/f", 10);
        world.makeFile("c/big/f", 3000);
        world.makeFile("c/big/sub/g", 1000);
        world.makeFile("c/.hid/h", 500);
        world.makeFile("d/mid/f", 2000);
    }
    FolderHogCriteria criteria(FolderHogMode mode) const {
        FolderHogCriteria c;
        c.mode = mode;
        c.walkThreads = 2;
        c.roots = {world.path("c"), world.path("gone"), world.path("d")};
        return c;
    }
};

using Line = std::pair<std::string, int64_t>; // folder below the world, bytes

TEST(FolderHogSearch, ListsEachRootsFoldersLargestFirstWithTheirDrivesTotal) {
    struct Case {
        const char* what;
        FolderHogMode mode;
        bool hiddenFolders;
        std::vector<Line> listed;
    };
    // Rows from both opened roots merge into one list by size, so d/mid's 2000 falls between c/big
    // and c/small; All adds the empty roots c and d at 0 bytes.
    const Case cases[] = {
        {"main: each top folder's tree", FolderHogMode::Main, false,
         {{"c/big", 4000}, {"d/mid", 2000}, {"c/small", 10}}},
        {"main with hidden folders", FolderHogMode::Main, true,
         {{"c/big", 4000}, {"d/mid", 2000}, {"c/.hid", 500}, {"c/small", 10}}},
        {"all: each folder's own files, empty ones too", FolderHogMode::All, false,
         {{"c/big", 3000}, {"d/mid", 2000}, {"c/big/sub", 1000}, {"c/small", 10}, {"c", 0},
          {"d", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HogWorld w;
        FolderHogCriteria criteria = w.criteria(c.mode);
        criteria.hiddenFolders = c.hiddenFolders;
        FolderHogSearch search(criteria);
        const FolderHogResult result = search.run();
        EXPECT_EQ(result.walked.end, WalkEnd::Finished);
        EXPECT_EQ(result.walked.unopened, std::vector<size_t>{1});
        EXPECT_FALSE(result.full);
        std::vector<Line> listed;
        for (const FolderRow& row : result.rows) {
            // Strips the world's root and its slash, so lines read as c/big; the first character
            // then names the drive folder whose total the row must carry.
            listed.emplace_back(row.totals.folder.substr(w.world.root().size() + 1),
                                row.totals.bytes);
            const DiskSpace space = QueryDiskSpace(w.world.path(listed.back().first.substr(0, 1)));
            ASSERT_TRUE(space.ok);
            EXPECT_EQ(row.driveTotal, space.total) << row.totals.folder;
        }
        EXPECT_EQ(listed, c.listed);
    }
}

TEST(FolderHogSearch, TheEntryLimitAndAnAbortEndTheWalk) {
    HogWorld w;
    {
        // One thread and a one-entry limit: the walk stops as ListFull with full set, and fewer
        // than the six All lines arrive.
        FolderHogCriteria criteria = w.criteria(FolderHogMode::All);
        criteria.walkThreads = 1;
        criteria.entryLimit = 1;
        FolderHogSearch search(criteria);
        const FolderHogResult result = search.run();
        EXPECT_TRUE(result.full);
        EXPECT_EQ(result.walked.end, WalkEnd::ListFull);
        EXPECT_LT(result.rows.size(), 6u);
    }
    {
        FolderHogSearch search(w.criteria(FolderHogMode::Main));
        // Aborted before run ends as Aborted with no rows; full stays false, since the limit was
        // not what stopped it.
        search.abort();
        const FolderHogResult result = search.run();
        EXPECT_EQ(result.walked.end, WalkEnd::Aborted);
        EXPECT_FALSE(result.full);
        EXPECT_TRUE(result.rows.empty());
    }
}

} // namespace
} // namespace quillon
