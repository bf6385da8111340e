// Files by date without a window: what the date window and the command line
// both run.
#include "finders/datesearch.h"
#include "support/world.h"
#include <gtest/gtest.h>
#include <set>

namespace quillon {
namespace {

// Each file has a modified time then an accessed time. Mid.txt sits under .hidden, so it is listed
// only when hidden folders are walked.
struct DateWorld {
    test::TestWorld world;
    DateWorld() {
        // Modified / accessed.
        world.makeFile("c/old.txt", 1, EncodeDateTime(2001, 5, 1, 10), EncodeDateTime(2024, 6, 1));
        world.makeFile("c/a/mid.log", 2, EncodeDateTime(2010, 3, 15, 23, 59),
                       EncodeDateTime(2010, 3, 16));
        world.makeFile("c/a/new.txt", 3, EncodeDateTime(2024, 1, 1, 0, 1),
                       EncodeDateTime(2024, 1, 1, 23));
        world.makeFile("c/.hidden/mid.txt", 4, EncodeDateTime(2010, 3, 15),
                       EncodeDateTime(2010, 3, 15));
    }
    DateSearchCriteria criteria(DateWhat what, DateWhen when, DateTime start, DateTime end) const {
        DateSearchCriteria c;
        c.what = what;
        c.range = DateRange(when, start, end);
        c.walk.mask = "*.*";
        c.walkThreads = 2;
        // The missing root comes first, so a walk that skips it reports index 0 as unopened and
        // still walks c.
        c.roots = {world.path("gone"), world.path("c")};
        return c;
    }
};

// A set, so the order the walk threads return rows in does not matter.
std::set<std::string> Names(const FileStore& store, const std::vector<uint32_t>& rows) {
    std::set<std::string> names;
    for (uint32_t row : rows) names.insert(std::string(store.name(row)));
    return names;
}

// Dates compare by whole days. Mid.log, modified 23:59 on 2010-03-15, passes an end of noon that
// day. New.txt, accessed 23:00 on 2024-01-01, passes on-or-before 18:00 that day.
TEST(DateSearch, KeepsTheFilesWhoseChosenTimePassesWithThePatternAndHiddenFolders) {
    const DateTime y2001 = EncodeDateTime(2001, 5, 1);
    const DateTime y2010 = EncodeDateTime(2010, 3, 15, 12);
    const DateTime y2024 = EncodeDateTime(2024, 1, 1, 18);
    struct Case {
        const char* what;
        DateWhat time;
        DateWhen when;
        DateTime start, end;
        const char* mask;
        bool hiddenFolders;
        std::set<std::string> listed;
    };
    const Case cases[] = {
        {"modified on the end days, whatever the hour", DateWhat::Modified, DateWhen::Between,
         y2001, y2010, "*.*", false, {"old.txt", "mid.log"}},
        {"modified on or after, the pattern", DateWhat::Modified, DateWhen::OnOrAfter, y2010,
         y2010, "*.txt", false, {"new.txt"}},
        {"accessed on or before", DateWhat::Accessed, DateWhen::OnOrBefore, y2024, y2024, "*.*",
         false, {"mid.log", "new.txt"}},
        {"accessed on or after: the other time of the same files", DateWhat::Accessed,
         DateWhen::OnOrAfter, y2024, y2024, "*.*", false, {"old.txt", "new.txt"}},
        {"hidden folders entered when asked", DateWhat::Modified, DateWhen::Between, y2010, y2010,
         "*.*", true, {"mid.log", "mid.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh world for each case, so earlier walks or accessed times cannot carry over.
        DateWorld w;
        DateSearchCriteria criteria = w.criteria(c.time, c.when, c.start, c.end);
        criteria.walk.mask = c.mask;
        criteria.walk.hiddenFolders = c.hiddenFolders;
        FileStore store;
        DateSearch search(criteria, store);
        const DateSearchResult result = search.run();
        EXPECT_EQ(result.walked.end, WalkEnd::Finished);
        // Only root 0, the missing folder, failed to open.
        EXPECT_EQ(result.walked.unopened, std::vector<size_t>{0});
        EXPECT_EQ(Names(store, result.rows), c.listed);
    }
}

TEST(DateSearch, AFullStoreAndAnAbortEndTheWalkWithWhatWasFound) {
    DateWorld w;
    // All four files were modified after 1990, so any that the walk reaches would pass.
    const DateSearchCriteria every =
        w.criteria(DateWhat::Modified, DateWhen::OnOrAfter, EncodeDateTime(1990, 1, 1), 0);
    {
        FileStore store;
        // With room for one row, the walk stops as ListFull and keeps the single row it stored.
        store.setCapacity(1);
        DateSearch search(every, store);
        const DateSearchResult result = search.run();
        EXPECT_EQ(result.walked.end, WalkEnd::ListFull);
        EXPECT_EQ(result.rows.size(), 1u);
    }
    {
        FileStore store;
        DateSearch search(every, store);
        // Aborting before run() ends the walk at once, with no rows.
        search.abort();
        const DateSearchResult result = search.run();
        EXPECT_EQ(result.walked.end, WalkEnd::Aborted);
        EXPECT_TRUE(result.rows.empty());
    }
}

} // namespace
} // namespace quillon
