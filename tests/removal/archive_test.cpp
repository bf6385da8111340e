/*
 * Checks how backup archives are named and read back: ArchiveFileName joins "Drive-", the drive
 * letter, a dash, the category and the moment as day, short month from the default locale,
 * two-digit year, hour and minute; MakeArchiveName puts that name in a folder. ArchivePlaceFor
 * finds the drive whose root holds a path and the path below it, and OriginalRootOf goes back from
 * an archive's file name to its drive root. The fixture's destructor sets the default locale back
 * to English, since one test changes it.
 */
#include "platform/drives.h"
#include "platform/paths.h"
#include "removal/archive.h"
#include "shell/launcher.h"
#include "support/world.h"
#include <QLocale>
#include <gtest/gtest.h>

namespace quillon {
namespace {

class ArchiveTest : public ::testing::Test {
  protected:
    // Runs after every test, even after a failed assertion, so a German or French locale never
    // reaches the next test.
    ~ArchiveTest() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    test::TestWorld world;
};

// For 2026-12-08 21:42:59 the moment reads 08, Dec, 26, 2142: the seconds are dropped, and the
// year 2000 gives 00.
TEST_F(ArchiveTest, FileNameCarriesLetterCategoryAndMoment) {
    const struct {
        const char* category;
        char letter;
        DateTime moment;
        const char* name;
    } cases[] = {
        {"TempClean", 'C', EncodeDateTime(2026, 12, 8, 21, 42, 59),
         "Drive-C-TempClean08Dec262142.zip"},
        // The folder browser gives no category: the moment follows the dash.
        {"", 'D', EncodeDateTime(2026, 1, 5, 9, 7), "Drive-D-05Jan260907.zip"},
        {"Duplicates", 'E', EncodeDateTime(2000, 3, 31, 0, 0), "Drive-E-Duplicates31Mar000000.zip"},
        {"FolderClean", 'C', EncodeDateTime(2031, 11, 30, 23, 59),
         "Drive-C-FolderClean30Nov312359.zip"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArchiveFileName(c.category, c.letter, c.moment), c.name) << c.name;
}

// The German short months here need no dot removed; the French one for February is "févr." and
// becomes "févr".
TEST_F(ArchiveTest, MonthComesFromTheLocaleWithoutATrailingDot) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Locales that abbreviate with a dot ("Dez.", "févr.") lose the dot.
    EXPECT_EQ(ArchiveFileName("TempClean", 'C', EncodeDateTime(2026, 12, 8, 21, 42)),
              "Drive-C-TempClean08Dez262142.zip");
    EXPECT_EQ(ArchiveFileName("", 'C', EncodeDateTime(2026, 5, 1, 6, 3)),
              "Drive-C-01Mai260603.zip");
    // QString carries the é and toStdString gives it as UTF-8, as the name holds it.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(ArchiveFileName("", 'C', EncodeDateTime(2026, 2, 1, 6, 3)),
              QString("Drive-C-01f\u00e9vr260603.zip").toStdString());
}

TEST_F(ArchiveTest, ArchiveGoesIntoTheGivenFolder) {
    const DateTime moment = EncodeDateTime(2026, 12, 8, 21, 42);
    EXPECT_EQ(MakeArchiveName("/backup", "TempClean", 'D', moment),
              "/backup/Drive-D-TempClean08Dec262142.zip");
    // A trailing slash on the folder gives no doubled slash.
    EXPECT_EQ(MakeArchiveName("/backup/", "TempClean", 'D', moment),
              "/backup/Drive-D-TempClean08Dec262142.zip");
}

// The backups folder is taken below XDG_DATA_HOME.
TEST_F(ArchiveTest, DefaultBackupFolderIsPrivateDataNotTheRoot) {
    world.setEnv("XDG_DATA_HOME", world.makeFolder("data"));
    EXPECT_EQ(DefaultBackupFolder(), world.path("data") + "/quillon/backups");
}

TEST_F(ArchiveTest, StoredNameIsThePathBelowTheLongestDriveRoot) {
    // D's root lies inside C's, so a path below c/mnt/d belongs to D, the longer root.
    world.setDrives({{'C', "c"}, {'D', "c/mnt/d"}});
    const struct {
        std::string path;
        char letter;
        std::string stored;
    } cases[] = {
        {world.path("c/My Documents/Old Report.doc"), 'C', "My Documents/Old Report.doc"},
        {world.path("c/mnt/d/x/y.bin"), 'D', "x/y.bin"},
        // Whole path elements only: /mnt/dd is not below the root /mnt/d.
        {world.path("c/mnt/dd/z"), 'C', "mnt/dd/z"},
        {world.path("c/odd/\xff\xfe.dat"), 'C', "odd/\xff\xfe.dat"},
    };
    for (const auto& c : cases) {
        const auto place = ArchivePlaceFor(c.path);
        ASSERT_TRUE(place) << c.path;
        EXPECT_EQ(place->letter, c.letter) << c.path;
        EXPECT_EQ(place->storedName, c.stored) << c.path;
    }
    // A path below no drive root has no place.
    EXPECT_FALSE(ArchivePlaceFor(world.path("elsewhere/file")));
    // The drive root itself has nothing below it to store.
    EXPECT_FALSE(ArchivePlaceFor(world.path("c")));

    // With "/" as the root, the stored name has no leading slash.
    DriveTable::Set({{'C', "/", {}}});
    const auto place = ArchivePlaceFor("/home/ann/a b.txt");
    ASSERT_TRUE(place);
    EXPECT_EQ(place->letter, 'C');
    EXPECT_EQ(place->storedName, "home/ann/a b.txt");
}

// The letter may be lower case, a "Drive-" after other text still counts and the first one found
// wins; an unknown letter, a name with no "Drive-" or nothing after it gives no root.
TEST_F(ArchiveTest, OriginalRootIsTheDriveNamedInTheFileName) {
    world.setDrives({{'C', "c"}, {'D', "d"}});
    const struct {
        std::string archive;
        std::optional<std::string> root;
    } cases[] = {
        {"/zips/Drive-D-TempClean08Dec262142.zip", world.path("d")},
        {"Drive-C-08Dec262142.zip", world.path("c")},
        {"/zips/Drive-c-08Dec262142.zip", world.path("c")},
        {"/zips/old-Drive-D-Drive-C-x.zip", world.path("d")},
        {"/zips/Drive-X-TempClean08Dec262142.zip", std::nullopt},
        {"/zips/backup.zip", std::nullopt},
        {"/zips/Drive-", std::nullopt},
        // Only the file name counts, not its folder.
        {"/Drive-D-zips/notes.zip", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OriginalRootOf(c.archive), c.root) << c.archive;
}

} // namespace
} // namespace quillon
