/*
 * Tests MarkLedger, which keeps marks on rows of a FileStore, the marked paths in marking order,
 * and a count and a byte total. Totals use each file's size as read from disk when it is marked,
 * while markedFiles hands on each path with the identity the store recorded when it was listed.
 * The fixture writes five real files plus a store row with no file behind it. A table of cases
 * replays toggles, mark-only, unmark-all, clear and file changes, then checks marks, order and
 * totals. Changing the store forgets every mark, and FileSizeNow gives a size only for an existing
 * file, not for a folder.
 */
#include "platform/filefacts.h"
#include "platform/paths.h"
#include "scan/markledger.h"
#include "support/world.h"
#include <gtest/gtest.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace quillon {
namespace {

// Store rows of the ledger fixture: five files, then a row with no file.
enum Row : uint32_t { kA, kB, kC, kUpper, kLower, kGhost, kRows };

struct FixtureFile {
    const char* relative;
    int64_t size;
};
// The order matches Row: kFiles[kA] is c/a.bin, and so on, which the Grow step relies on to
// rewrite a row's file.
constexpr FixtureFile kFiles[] = {{"c/a.bin", 1'000},
                                  {"c/b.bin", 2'000},
                                  {"c/sub/c.bin", 30},
                                  {"c/docs/Report.txt", 10},
                                  {"c/docs/report.txt", 20}};

class LedgerTest : public ::testing::Test {
protected:
    // Reads facts from disk, so the store's identity for each row matches the real file.
    LedgerTest() {
        for (const FixtureFile& file : kFiles) {
            const std::string path = world.makeFile(file.relative, file.size);
            FileFacts facts;
            EXPECT_TRUE(ReadFileFacts(path, facts)) << path;
            store.addFile(store.addFolder(ParentFolder(path)), BaseName(path), facts);
        }
        // A row with no file behind it.
        FileFacts ghost;
        // Size 77 is recorded in the store, but no file exists under nowhere/ghost, so nothing can
        // be measured for it.
        ghost.size = 77;
        store.addFile(store.addFolder(world.path("nowhere")), "ghost", ghost);
        // The store gets its rows first; the ledger accepts only rows below store.size().
        ledger.setStore(&store);
    }

    // Checks two rows past the end as well, to show that rows the store doesn't hold are never
    // reported as marked.
    std::vector<uint32_t> markedRows() const {
        std::vector<uint32_t> rows;
        for (uint32_t r = 0; r < store.size() + 2; ++r)
            if (ledger.isMarked(r)) rows.push_back(r);
        return rows;
    }
    std::vector<std::string> pathsOf(const std::vector<uint32_t>& rows) const {
        std::vector<std::string> paths;
        for (uint32_t r : rows) paths.push_back(store.path(r));
        return paths;
    }

    test::TestWorld world;
    FileStore store;
    MarkLedger ledger;
};

enum class Op { Toggle, MarkOnly, UnmarkAll, Clear, Grow, Remove };

struct Step {
    Op op;
    std::vector<uint32_t> rows = {};
    int64_t size = 0; // Grow: the file's new size
};

// One scenario: steps run from a cleared ledger, then the expected marked rows, marking order,
// count and bytes.
struct LedgerCase {
    const char* what;
    std::vector<Step> steps;
    std::vector<uint32_t> marked; // store rows marked afterwards, ascending
    std::vector<uint32_t> order;  // the rows of the marked paths, in marking order
    int64_t count;
    int64_t bytes;
};

TEST_F(LedgerTest, MarksPathsAndTotalsAfterEachKindOfChange) {
    // Worked totals: kC, kA and kB give 30 + 1,000 + 2,000 = 3,030. Marking a file that is already
    // gone counts nothing, and unmarking a file that vanished after marking subtracts nothing, so
    // that case ends with nothing marked yet still at 1 file and 1,000 bytes.
    const std::vector<LedgerCase> cases = {
        {"toggling twice gives back the mark, the path and the totals",
         {{Op::Toggle, {kA}}, {Op::Toggle, {kB}}, {Op::Toggle, {kA}}},
         {kB}, {kB}, 1, 2'000},
        {"paths go in marking order, not row order",
         {{Op::Toggle, {kC}}, {Op::Toggle, {kA}}, {Op::Toggle, {kB}}},
         {kA, kB, kC}, {kC, kA, kB}, 3, 3'030},
        {"a file that grew after it was listed counts at its size now",
         {{Op::Grow, {kA}, 5'000}, {Op::Toggle, {kA}}},
         {kA}, {kA}, 1, 5'000},
        {"a file gone since marking: unmarked, the totals stay",
         {{Op::Toggle, {kA}}, {Op::Remove, {kA}}, {Op::Toggle, {kA}}},
         {}, {}, 1, 1'000},
        {"a file gone before marking: marked and handed on, not counted",
         {{Op::Remove, {kB}}, {Op::Toggle, {kB}}, {Op::Toggle, {kC}}},
         {kB, kC}, {kB, kC}, 1, 30},
        {"a row with no file behind it is marked but not counted",
         {{Op::Toggle, {kGhost}}},
         {kGhost}, {kGhost}, 0, 0},
        {"names differing only in case are two marks",
         {{Op::Toggle, {kLower}}, {Op::Toggle, {kUpper}}, {Op::Toggle, {kUpper}}},
         {kLower}, {kLower}, 1, 20},
        {"mark only: exactly those rows in that order, a row given twice once",
         {{Op::Toggle, {kB}}, {Op::MarkOnly, {kC, kA, kC}}},
         {kA, kC}, {kC, kA}, 2, 1'030},
        {"mark only nothing unmarks everything",
         {{Op::Toggle, {kB}}, {Op::MarkOnly, {}}},
         {}, {}, 0, 0},
        {"unmark all, then mark again from nothing",
         {{Op::Toggle, {kA}}, {Op::Toggle, {kB}}, {Op::UnmarkAll}, {Op::Toggle, {kC}}},
         {kC}, {kC}, 1, 30},
        {"clear forgets every mark",
         {{Op::Toggle, {kA}}, {Op::Toggle, {kGhost}}, {Op::Clear}},
         {}, {}, 0, 0},
        {"a row the store does not hold is left alone",
         {{Op::Toggle, {kRows}}, {Op::Toggle, {kRows + 1}}, {Op::MarkOnly, {kRows, kA}}},
         {kA}, {kA}, 1, 1'000},
    };
    // Each case starts from a cleared ledger and rewrites every fixture file at its original size,
    // undoing the Grow and Remove steps of earlier cases.
    for (const LedgerCase& c : cases) {
        SCOPED_TRACE(c.what);
        ledger.clear();
        for (const FixtureFile& file : kFiles) world.makeFile(file.relative, file.size);
        for (const Step& step : c.steps) {
            switch (step.op) {
            case Op::Toggle:
                for (uint32_t r : step.rows) {
                    const bool was = ledger.isMarked(r);
                    // toggle returns true when it marks and false when it unmarks or when the row
                    // is out of range, so the expected value is !was only for rows the store
                    // holds.
                    EXPECT_EQ(ledger.toggle(r), !was && r < store.size()) << r;
                }
                break;
            case Op::MarkOnly: ledger.markOnly(step.rows); break;
            case Op::UnmarkAll: ledger.unmarkAll(); break;
            case Op::Clear: ledger.clear(); break;
            case Op::Grow:
                // Rewrites the row's file at the new size, while the store's recorded facts keep
                // the old size.
                world.makeFile(kFiles[step.rows[0]].relative, step.size);
                break;
            // Deletes the row's file behind the ledger; the store row stays.
            case Op::Remove: ASSERT_EQ(::unlink(store.path(step.rows[0]).c_str()), 0); break;
            }
        }
        EXPECT_EQ(markedRows(), c.marked);
        EXPECT_EQ(ledger.paths(), pathsOf(c.order));
        EXPECT_EQ(ledger.count(), c.count);
        EXPECT_EQ(ledger.bytes(), c.bytes);
        // markedFiles carries the store's identity for each path in marking order, even for files
        // that have changed or are gone since.
        const std::vector<SeenFile> files = ledger.markedFiles();
        ASSERT_EQ(files.size(), c.order.size());
        for (size_t i = 0; i < files.size(); ++i) {
            EXPECT_EQ(files[i].path, store.path(c.order[i]));
            EXPECT_EQ(files[i].seen, std::optional(store.identity(c.order[i])));
        }
    }
}

// The removal checks each marked file against what it was when listed: a
// file that changed since must not be handed on as it is now.
TEST_F(LedgerTest, MarkedFilesCarryTheIdentityAsListedNotAsNow) {
    FileFacts listed;
    // Keeps what the store listed before the file is rewritten at 4,321 bytes.
    ASSERT_TRUE(ReadFileFacts(store.path(kA), listed));
    world.makeFile("c/a.bin", 4'321);
    ledger.toggle(kA);
    // Totals follow the file as it is now.
    EXPECT_EQ(ledger.bytes(), 4'321);
    const std::vector<SeenFile> files = ledger.markedFiles();
    ASSERT_EQ(files.size(), 1u);
    ASSERT_TRUE(files[0].seen.has_value());
    // The identity handed on is the listed one, at 1,000 bytes, so a later check can see that the
    // file changed.
    EXPECT_EQ(*files[0].seen, SeenIdentity(listed));
    EXPECT_EQ(files[0].seen->size, 1'000);
}

TEST_F(LedgerTest, ANewStoreOrNoneForgetsEveryMark) {
    ledger.toggle(kA);
    ledger.toggle(kB);
    FileStore other;
    // Switching to another store, even an empty one, drops all marks and totals.
    ledger.setStore(&other);
    EXPECT_TRUE(markedRows().empty());
    EXPECT_TRUE(ledger.paths().empty());
    EXPECT_EQ(ledger.count(), 0);
    EXPECT_EQ(ledger.bytes(), 0);
    EXPECT_FALSE(ledger.toggle(kA)) << "the other store holds no rows";

    // A null store also clears the marks, and with no store every toggle is refused.
    ledger.setStore(nullptr);
    EXPECT_FALSE(ledger.toggle(0));
    EXPECT_TRUE(markedRows().empty());
}

TEST(FileSizeNow, SaysTheSizeOfAFileAndNothingForAFolderOrAGoneFile) {
    test::TestWorld world;
    const std::string file = world.makeFile("c/f.txt", 123);
    EXPECT_EQ(FileSizeNow(file), std::optional<int64_t>(123));
    EXPECT_EQ(FileSizeNow(world.makeFolder("c/folder")), std::nullopt);
    EXPECT_EQ(FileSizeNow(world.path("c/none")), std::nullopt);
    // An empty path gives no size rather than failing.
    EXPECT_EQ(FileSizeNow(""), std::nullopt);
}

} // namespace
} // namespace quillon
