// The quick clean's search without a window: what the quick clean and the
// command line both run.
#include "cleanup/tempsearch.h"
#include "support/world.h"
#include <gtest/gtest.h>
#include <set>

namespace quillon {
namespace {

// Eight files, five of them .tmp in either case: one in a dot-folder, one in a drive's trash and
// one in the home trash, so each case can show which of these a search lists.
struct TempWorld {
    test::TestWorld world;
    TempWorld() {
        world.makeFile("c/REPORT.TMP", 3);
        world.makeFile("c/docs/letter.bak", 2);
        world.makeFile("c/docs/word.~1~", 2);
        world.makeFile("c/plain.txt", 1);
        world.makeFile("c/.cache/thumb.tmp", 4);
        world.makeFile("c/.Trash-1000/files/gone.tmp", 5); // a drive's trash
        world.makeFile("data/Trash/files/home.tmp", 6);    // the home trash ($XDG_DATA_HOME)
        world.makeFile("data/kept.tmp", 7);
    }
    TempFileCriteria criteria(const QStringList& patterns, bool hiddenFolders) const {
        TempFileCriteria c;
        c.patterns = patterns;
        c.hiddenFolders = hiddenFolders;
        c.walkThreads = 2;
        // The middle root, "gone", is never made, so the walk reports index 1 of this list as
        // unopened while it still walks the other two.
        c.roots = {world.path("c"), world.path("gone"), world.path("data")};
        return c;
    }
};

// A set, so the check ignores the order the rows come back in.
std::set<std::string> Names(const FileStore& store, const std::vector<uint32_t>& rows) {
    std::set<std::string> names;
    for (uint32_t row : rows) names.insert(std::string(store.name(row)));
    return names;
}

TEST(TempFileSearch, ListsThePatternsFilesOutsideEveryTrash) {
    struct Case {
        const char* what;
        QStringList patterns;
        bool hiddenFolders;
        std::set<std::string> listed;
    };
    // Traced on the world: "*.tmp" matches REPORT.TMP despite its case; thumb.tmp joins only with
    // hiddenFolders; gone.tmp and home.tmp stay out in both runs, though .Trash-1000 is itself a
    // dot-folder; plain.txt matches no case.
    const Case cases[] = {
        {"one extension, any case; no dot-folder", {"*.tmp"}, false, {"REPORT.TMP", "kept.tmp"}},
        {"dot-folders when asked, the trashes never", {"*.tmp"}, true,
         {"REPORT.TMP", "thumb.tmp", "kept.tmp"}},
        {"several patterns, a wildcard one", {"*.bak", "*.~*"}, false,
         {"letter.bak", "word.~1~"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh world and store for each case, so no case sees another's rows.
        TempWorld w;
        FileStore store;
        TempFileSearch search(w.criteria(c.patterns, c.hiddenFolders), store);
        const TempFileResult result = search.run();
        EXPECT_EQ(result.walked.end, WalkEnd::Finished);
        EXPECT_EQ(result.walked.unopened, std::vector<size_t>{1});
        EXPECT_EQ(Names(store, result.rows), c.listed);
    }
}

TEST(TempFileSearch, AnAbortListsNothingMore) {
    TempWorld w;
    FileStore store;
    TempFileSearch search(w.criteria({"*.tmp"}, true), store);
    // Aborting before run() is enough: the run ends Aborted and lists no row.
    search.abort();
    const TempFileResult result = search.run();
    EXPECT_EQ(result.walked.end, WalkEnd::Aborted);
    EXPECT_TRUE(result.rows.empty());
}

} // namespace
} // namespace quillon
