/*
 * Checks SortRows, which returns the given row ids of a FileStore reordered by a sort item and
 * direction, and TakeSortDirection, which decides that direction. Each table case builds a fresh
 * store, adds its rows in list order, sorts those ids and compares the resulting full paths. List
 * order is therefore the tie-break the expectations rely on.
 */
#include "scan/sortrows.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quillon {
namespace {

// A row made up in the store alone.
struct Made {
    // Fields a case leaves out keep these defaults: size 0 and kNoDate for all three dates.
    std::string folder;
    std::string name;
    int64_t size = 0;
    DateTime modified = kNoDate;
    DateTime accessed = kNoDate;
    DateTime created = kNoDate;
};

struct SortRowsCase {
    const char* what;
    SortItem item;
    bool descending;
    std::vector<Made> rows;             // in list order
    std::vector<std::string> expected; // full paths, sorted
    // Only the Name cases that compare names alone set this to PathKey::Name.
    PathKey names = PathKey::FullPath;
};

// The hour defaults to noon, so two dates on one day only differ when a case passes an hour.
DateTime day(int y, int m, int d, int h = 12) { return EncodeDateTime(y, m, d, h); }

TEST(SortRows, OrdersByTheItemWithTiesInListOrder) {
    // 5'368'709'120 does not fit in 32 bits, so b coming first checks that sizes compare in full.
    // Ties keep list order in both directions for Size, Date and Folder, but the last Name case
    // shows that descending Name reverses the tie between same and Same. In whole paths '.' sorts
    // before '/', so b.txt precedes the folder b. An empty accessed date lands after 31 December
    // 1899 and before 2020.
    const std::vector<SortRowsCase> cases = {
        {"size descending: 64-bit sizes, equal sizes keep their order",
         SortItem::Size, true,
         {{"/s", "a", 5}, {"/s", "b", 5'368'709'120}, {"/s", "c", 5}, {"/s", "d", 0},
          {"/s", "e", 5}},
         {"/s/b", "/s/a", "/s/c", "/s/e", "/s/d"}},
        {"size ascending: equal sizes still keep their order",
         SortItem::Size, false,
         {{"/s", "a", 5}, {"/s", "b", 9}, {"/s", "c", 5}, {"/s", "d", 0}},
         {"/s/d", "/s/a", "/s/c", "/s/b"}},
        {"modified: the day counts, not the time within it",
         SortItem::Date, true,
         {{"/d", "early", 0, day(2024, 1, 2, 1)}, {"/d", "older", 0, day(2023, 1, 1)},
          {"/d", "late", 0, day(2024, 1, 2, 23)}},
         {"/d/early", "/d/late", "/d/older"}},
        {"accessed: an empty date sorts as 1 January 1900, after older dates",
         SortItem::AccessDate, false,
         {{"/t", "recent", 0, kNoDate, day(2020, 1, 1)}, {"/t", "none", 0, kNoDate, kNoDate},
          {"/t", "ancient", 0, kNoDate, day(1899, 12, 31)},
          {"/t", "none2", 0, kNoDate, kNoDate}},
         {"/t/ancient", "/t/none", "/t/none2", "/t/recent"}},
        {"created descending: empty dates last, in their order",
         SortItem::CreatedDate, true,
         {{"/b", "none", 0, kNoDate, kNoDate, kNoDate}, {"/b", "c1", 0, kNoDate, kNoDate, day(2022, 2, 2)},
          {"/b", "none2", 0, kNoDate, kNoDate, kNoDate},
          {"/b", "c2", 0, kNoDate, kNoDate, day(2023, 3, 3)}},
         {"/b/c2", "/b/c1", "/b/none", "/b/none2"}},
        {"folder: texts folded, folders equal but for case share a place",
         SortItem::Folder, false,
         {{"/f/b", "x"}, {"/f/A", "y"}, {"/f/a b", "v"}, {"/f/a", "z"}, {"/f/B", "w"}},
         {"/f/A/y", "/f/a/z", "/f/a b/v", "/f/b/x", "/f/B/w"}},
        {"folder descending: ties keep their order too",
         SortItem::Folder, true,
         {{"/f/b", "x"}, {"/f/A", "y"}, {"/f/a", "z"}, {"/f/B", "w"}},
         {"/f/b/x", "/f/B/w", "/f/A/y", "/f/a/z"}},
        {"type: by description, files without one first",
         SortItem::Type, false,
         {{"/y", "n.zzb"}, {"/y", "m.aaq"}, {"/y", "noext"}, {"/y", "k.AAQ"}},
         {"/y/noext", "/y/m.aaq", "/y/k.AAQ", "/y/n.zzb"}},
        {"name, whole paths: byte order folded (a dot before the slash)",
         SortItem::Name, false,
         {{"/n/b", "x"}, {"/n", "C"}, {"/n", "a"}, {"/n", "b.txt"}},
         {"/n/a", "/n/b.txt", "/n/b/x", "/n/C"}},
        {"name, names alone: folders do not count, equal names keep their order",
         SortItem::Name, false,
         {{"/z", "same"}, {"/a", "b"}, {"/m", "Same"}},
         {"/a/b", "/z/same", "/m/Same"},
         PathKey::Name},
        {"name descending is the ascending order reversed, equal names included",
         SortItem::Name, true,
         {{"/z", "same"}, {"/a", "b"}, {"/m", "Same"}},
         {"/m/Same", "/z/same", "/a/b"},
         PathKey::Name},
    };
    for (const SortRowsCase& c : cases) {
        SCOPED_TRACE(c.what);
        FileStore store;
        std::vector<uint32_t> order;
        for (const Made& m : c.rows) {
            FileFacts facts;
            facts.size = m.size;
            facts.modified = m.modified;
            facts.accessed = m.accessed;
            facts.created = m.created;
            // addFolder is called for every row, even when the folder repeats; order records the
            // id that addFile returns.
            order.push_back(store.addFile(store.addFolder(m.folder), m.name, facts));
        }
        std::vector<std::string> sorted;
        // c.names chooses whether Name compares whole paths or names alone.
        for (uint32_t r : SortRows(store, order, c.item, c.descending, c.names))
            sorted.push_back(store.path(r));
        EXPECT_EQ(sorted, c.expected);
    }
}

// The grid sorts what it lists, in grid order: rows it does not list stay
// out, and the order given is the tie-break.
TEST(SortRows, SortsOnlyTheRowsGivenWithTheirOrderAsTieBreak) {
    FileStore store;
    FileFacts facts;
    const uint32_t folder = store.addFolder("/r");
    std::vector<uint32_t> rows;
    for (const char* name : {"a", "b", "c", "d"}) {
        // Only d differs in size, so a Size sort can move d alone.
        facts.size = name[0] == 'd' ? 9 : 1;
        rows.push_back(store.addFile(folder, name, facts));
    }
    // b is left out, so every result must be a reordering of c, d, a that never brings b in.
    const std::vector<uint32_t> given = {rows[2], rows[3], rows[0]};
    for (const SortItem item : kAllSortItems) {
        SCOPED_TRACE(static_cast<int>(item));
        const std::vector<uint32_t> sorted = SortRows(store, given, item, false);
        EXPECT_TRUE(std::is_permutation(sorted.begin(), sorted.end(), given.begin(), given.end()));
    }
    // c and a tie at size 1 and keep their given order, and d at size 9 comes last.
    EXPECT_EQ(SortRows(store, given, SortItem::Size, false),
              (std::vector<uint32_t>{rows[2], rows[0], rows[3]}));
    // Every date is kNoDate, so all rows tie and even a descending sort returns the given order.
    EXPECT_EQ(SortRows(store, given, SortItem::Date, true), given);
    EXPECT_TRUE(SortRows(store, {}, SortItem::Name, true).empty());
}

struct DirectionCase {
    SortChoice choice;
    bool stored;
    bool sortsDescending;
    bool storedAfter;
};

TEST(SortRows, AChosenSortTakesItsDirectionFromTheStoredFlagAsTheChoiceSays) {
    // SortThenInvert sorts in the stored direction, then flips the flag; InvertThenSort flips
    // first and sorts in the new direction.
    const DirectionCase cases[] = {
        {SortChoice::SortThenInvert, true, true, false},
        {SortChoice::SortThenInvert, false, false, true},
        {SortChoice::InvertThenSort, true, false, false},
        {SortChoice::InvertThenSort, false, true, true},
    };
    for (const DirectionCase& c : cases) {
        bool stored = c.stored;
        // stored is passed by reference and changed in place.
        EXPECT_EQ(TakeSortDirection(stored, c.choice), c.sortsDescending);
        EXPECT_EQ(stored, c.storedAfter);
    }
}

} // namespace
} // namespace quillon
