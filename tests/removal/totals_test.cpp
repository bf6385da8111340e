/*
 * Checks the savings totals kept under the "Quillon" section of the main settings store.
 * AddDeleteTotals and AddZipTotals add counts and byte sizes to stored keys and stamp a start date
 * the first time. ReadSavingsTotals reads the keys back, and ResetSavingsTotals sets them all to
 * -1. FixedClock pins the date that gets stamped, and stored() reads keys straight from the store,
 * so each check sees exactly what was written.
 */
#include "removal/totals.h"
#include "shell/settings.h"
#include "support/world.h"
#include <gtest/gtest.h>
#include <limits>

namespace quillon {
namespace {

class TotalsTest : public ::testing::Test {
  protected:
    // -1 is the fallback passed to readInteger, so an absent key reads as -1.
    int64_t stored(const char* key) const {
        return SettingsStore::Main().readInteger("Quillon", key, -1);
    }
    // Each test relies on starting with no totals stored, as the first checks of
    // ReadBackAndResetInOneWrite show.
    test::TestWorld world;
};

TEST_F(TotalsTest, FirstDeleteStartsTheCountAndLaterOnesAdd) {
    const DateTime first = EncodeDateTime(2026, 12, 9, 14, 30);
    {
        // The clock is pinned only inside this block, so DelDate gets this first date.
        test::FixedClock clock(first);
        AddDeleteTotals({.deleted = 3, .deletedBytes = 1500});
    }
    EXPECT_EQ(stored("Ndelete"), 3);
    EXPECT_EQ(stored("SizeDelete"), 1500);
    EXPECT_EQ(stored("NWaste"), 0);
    EXPECT_EQ(stored("SizeWaste"), 0);
    EXPECT_EQ(stored("DelDate"), DayNumber(first));
    EXPECT_EQ(stored("ZipDate"), -1) << "deleting says nothing about zipping";

    {
        test::FixedClock clock(EncodeDateTime(2027, 1, 20, 8, 0));
        // Adds to the first call: 3 + 2 = 5 deletes and 1500 + 500 = 2000 bytes; the waste keys go
        // from 0 to 4 and 4000.
        AddDeleteTotals({.deleted = 2, .deletedBytes = 500, .trashed = 4, .trashedBytes = 4000});
    }
    EXPECT_EQ(stored("Ndelete"), 5);
    EXPECT_EQ(stored("SizeDelete"), 2000);
    EXPECT_EQ(stored("NWaste"), 4);
    EXPECT_EQ(stored("SizeWaste"), 4000);
    EXPECT_EQ(stored("DelDate"), DayNumber(first)) << "the start date is written once";
}

TEST_F(TotalsTest, ZeroAndNegativeStoredValuesCountAsNothing) {
    // The totals page resets every key to -1; a hand-edited file may hold anything.
    SettingsStore::Main().writeKeys("Quillon", {{"NZip", "-1"},
                                                {"SizeZip", "-250"},
                                                {"ZipDate", "-1"},
                                                {"Ndelete", "0"},
                                                {"SizeDelete", "junk"}});
    const DateTime today = EncodeDateTime(2026, 6, 1, 12, 0);
    test::FixedClock clock(today);
    // Stored -1 and -250 count as zero, so the totals become 2 and 300, not 1 and 50; ZipDate at
    // -1 is replaced by today.
    AddZipTotals({.zipped = 2, .zippedBytes = 300});
    EXPECT_EQ(stored("NZip"), 2);
    EXPECT_EQ(stored("SizeZip"), 300);
    EXPECT_EQ(stored("ZipDate"), DayNumber(today));
    EXPECT_EQ(stored("DelDate"), -1);
    // Ndelete at 0 and a SizeDelete holding junk both start from zero: 0 + 1 and 0 + 10.
    AddDeleteTotals({.deleted = 1, .deletedBytes = 10});
    EXPECT_EQ(stored("Ndelete"), 1);
    EXPECT_EQ(stored("SizeDelete"), 10);
}

TEST_F(TotalsTest, SumsGoPast32Bits) {
    SettingsStore::Main().writeKeys(
        "Quillon", {{"NZip", "2147483647"},
                    {"SizeZip", "3000000000"},
                    {"ZipDate", "46000"},
                    {"SizeWaste", std::to_string(std::numeric_limits<int64_t>::max() - 5)}});
    // 2147483647 + 1 and 3000000000 + 2000000000 must be kept as 64-bit values; the positive
    // ZipDate 46000 is kept, so no clock is needed.
    AddZipTotals({.zipped = 1, .zippedBytes = 2000000000});
    EXPECT_EQ(stored("NZip"), 2147483648LL);
    EXPECT_EQ(stored("SizeZip"), 5000000000LL);
    EXPECT_EQ(stored("ZipDate"), 46000);
    // A total that no longer fits stays at the largest value instead of turning negative.
    AddDeleteTotals({.trashed = 1, .trashedBytes = 100});
    // max - 5 plus 100 would pass the maximum by 95, so the maximum itself is stored.
    EXPECT_EQ(stored("SizeWaste"), std::numeric_limits<int64_t>::max());
}

TEST_F(TotalsTest, ReadBackAndResetInOneWrite) {
    EXPECT_EQ(ReadSavingsTotals().nDelete, -1);
    EXPECT_EQ(ReadSavingsTotals().zipDate, -1);
    {
        test::FixedClock clock(EncodeDateTime(2026, 3, 4, 5, 6));
        AddDeleteTotals(
            {.deleted = 1234, .deletedBytes = 5678901, .trashed = 2, .trashedBytes = 6000000000LL});
        AddZipTotals({.zipped = 7, .zippedBytes = 70});
    }
    // ZipDate is spoiled after AddZipTotals set it, to see how a non-number reads back.
    SettingsStore::Main().writeKeys("Quillon", {{"ZipDate", "junk"}});
    const SavingsTotals read = ReadSavingsTotals();
    EXPECT_EQ(read.nDelete, 1234);
    EXPECT_EQ(read.sizeDelete, 5678901);
    EXPECT_EQ(read.nWaste, 2);
    EXPECT_EQ(read.sizeWaste, 6000000000LL);
    // Only the day is kept: the 05:06 time of the clock is not part of DelDate.
    EXPECT_EQ(read.delDate, DayNumber(EncodeDateTime(2026, 3, 4)));
    EXPECT_EQ(read.nZip, 7);
    EXPECT_EQ(read.sizeZip, 70);
    EXPECT_EQ(read.zipDate, -1) << "a value that is no number reads as absent";

    // All eight keys return to -1, the value an unwritten key reads as.
    ResetSavingsTotals();
    for (const char* key : {"Ndelete", "SizeDelete", "NWaste", "SizeWaste", "DelDate", "NZip",
                            "SizeZip", "ZipDate"})
        EXPECT_EQ(stored(key), -1) << key;
    // After the reset, -1 counts as nothing, so the zip count starts again at 1.
    AddZipTotals({.zipped = 1, .zippedBytes = 5});
    EXPECT_EQ(ReadSavingsTotals().nZip, 1) << "counting starts afresh";
}

} // namespace
} // namespace quillon
