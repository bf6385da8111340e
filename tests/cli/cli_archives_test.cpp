// The backup archives from the command line: listing one, restoring it below
// a folder or to its original places, byte for byte, without ever writing
// outside the folder restored into or over a file already there.
#include "cli/cli.h"
#include "cli/clirun.h"
#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/paths.h"
#include "platform/zip.h"
#include "support/archives.h"
#include "support/seeded_bytes.h"
#include "support/world.h"
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <filesystem>
#include <map>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {
namespace {

using namespace test;

// Three files of drive C (its root is <world>/c) in an archive made by the
// program's own writer, named as a removal names it.
struct ArchiveWorld {
    test::TestWorld world;
    std::string archive;
    std::map<std::string, std::string> contents; // stored name -> bytes
    // Set below as each source's modification time before it is added, so the listing test can
    // compare the archive's stamp with it.
    DateTime modified = EncodeDateTime(2024, 3, 14, 15, 9, 26);

    ArchiveWorld() {
        // The sizes are 6 + 70000 + 15 bytes, 70021 in all, the total the restore and the listing
        // report; the third name carries a comma and quotes for the CSV test.
        contents = {{"home/ann/a.txt", "alpha\n"},
                    {"home/ann/sub/b.bin", test::SeededBytes(70000, 7)},
                    {"x, \"y\".txt", "a comma, quotes"}};
        world.makeFolder("backups");
        // The name follows the drive-and-stamp form; the bad-input test shows that a restore
        // without --to finds no drive in a plain name such as backup.zip.
        archive = world.path("backups/Drive-C-Duplicates14Mar241509.zip");
        std::string error;
        auto writer = ZipWriter::Open(archive, &error);
        EXPECT_TRUE(writer) << error;
        for (const auto& [stored, bytes] : contents) {
            // Written below c/ under its stored name, so its original place is <world>/c/<stored>.
            const std::string source = world.writeFile("c/" + stored, bytes);
            // UTIME_OMIT leaves the access time as it is; the second entry sets the modification
            // time to `modified`, with zero nanoseconds.
            const timespec times[2] = {{0, UTIME_OMIT}, {ToQDateTime(modified).toSecsSinceEpoch(), 0}};
            EXPECT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
            EXPECT_TRUE(writer->add(source, stored, &error)) << error;
        }
        // The writer is committed only after all three adds, and the tests read the archive only
        // after this.
        EXPECT_TRUE(writer->commit(nullptr, &error)) << error;
    }

    // Every file of the archive below `base` holds its bytes.
    void expectRestoredBelow(const std::string& base) const {
        for (const auto& [stored, bytes] : contents) {
            const std::string path = base + "/" + stored;
            // ASSERT rather than EXPECT, so a missing file ends the check before readFile is tried
            // on it.
            ASSERT_TRUE(std::filesystem::exists(path)) << path;
            EXPECT_TRUE(world.readFile(path) == bytes) << path;
        }
    }
};

TEST(CliRestore, GivesBackEveryByteAndKeepsWhatIsAlreadyThere) {
    ArchiveWorld w;
    const std::string out = w.world.path("out");
    // --bytes prints sizes as plain byte counts, so the total shows as 70021.
    Ran ran = Cli({"restore", "--bytes", "--to", out, w.archive});
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.err, "");
    w.expectRestoredBelow(out);
    EXPECT_EQ(ran.out, "Restored 3 of 3 files (70021) below " + out + ".\n");

    // A file already there is kept, and the total says what really came back.
    std::filesystem::remove_all(out);
    // With "mine" in place of a.txt and no --replace, a.txt is kept: 2 of 3 files come back, 70021
    // - 6 = 70015 bytes.
    w.world.writeFile("out/home/ann/a.txt", "mine");
    ran = Cli({"restore", "--bytes", "--to", out, w.archive});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(w.world.readFile(out + "/home/ann/a.txt"), "mine");
    EXPECT_NE(ran.out.find("Restored 2 of 3 files (70015)"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("1 file already there was kept"), std::string::npos) << ran.out;

    // --replace overwrites "mine", and -q leaves the output stream empty even on success.
    ran = Cli({"restore", "-q", "--replace", "--to", out, w.archive});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, "");
    w.expectRestoredBelow(out);

    // Without --to: the original places, below the root of the drive the name
    // names, in a process that has not read its drive table yet.
    DriveTable::Set({});
    // The originals are removed first, so the check below passes only if the restore wrote them
    // back, not because they were still there.
    for (const auto& [stored, bytes] : w.contents) std::filesystem::remove(w.world.path("c/" + stored));
    ran = Cli({"restore", "-q", w.archive});
    EXPECT_EQ(ran.status, 0) << ran.err;
    w.expectRestoredBelow(w.world.path("c"));
}

// On a terminal the progress line is drawn on the error stream and wiped
// before the summary; the list of what went wrong is never drawn over.
TEST(CliRestore, TheProgressLineIsWipedAtTheEnd) {
    ArchiveWorld w;
    CliStreams io;
    io.out = std::tmpfile();
    io.err = std::tmpfile();
    // Marks the streams as a terminal, so the progress line is drawn.
    io.progress = true;
    const int status = RunCommandLine({"restore", "--to", w.world.path("out"), w.archive}, io);
    const std::string out = ReadAll(io.out), err = ReadAll(io.err);
    EXPECT_EQ(status, 0);
    // rfind(..., 0) == 0 tests that the stream starts with the text; each redraw starts with a
    // carriage return and ESC [K, which clears the line.
    EXPECT_EQ(err.rfind("\r\033[KRestoring: ", 0), 0u) << err;
    // The last redraw ends in a percentage, and the same return-and-clear then wipes it before the
    // summary goes to the output stream.
    EXPECT_TRUE(err.ends_with(" %\r\033[K")) << err;
    EXPECT_EQ(out.rfind("Restored 3 of 3 files", 0), 0u) << out;
}

TEST(CliRestore, NeverWritesOutsideTheFolderNorThroughALink) {
    test::TestWorld world;
    const std::string archive = world.path("hostile.zip");
    // Four entries aim outside the restore folder: a parent step, an absolute path, a parent step
    // behind a sub-folder, and link.txt, which the symlink made below points out of it; only
    // fine.txt may be written.
    test::MakeZip(archive, {{"../escape.txt", "out"},
                            {"/abs.txt", "abs"},
                            {"inner/../../up.txt", "up"},
                            {"link.txt", "through"},
                            {"fine.txt", "fine"}});
    const std::string out = world.makeFolder("out");
    world.writeFile("outside.txt", "untouched");
    // The link exists before the restore, so writing link.txt by following it would change
    // outside.txt.
    ASSERT_EQ(::symlink(world.path("outside.txt").c_str(), (out + "/link.txt").c_str()), 0);

    const Ran ran = Cli({"restore", "--to", out, archive});
    // Status 1 because four items failed, though the fifth came back.
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(world.readFile(out + "/fine.txt"), "fine");
    EXPECT_EQ(world.readFile(world.path("outside.txt")), "untouched");
    EXPECT_FALSE(std::filesystem::exists(world.path("escape.txt")));
    EXPECT_FALSE(std::filesystem::exists(world.path("up.txt")));
    EXPECT_FALSE(std::filesystem::exists("/abs.txt"));
    // Each refused item is named in the error stream as "cannot restore <name>:".
    for (const char* refused : {"../escape.txt", "/abs.txt", "inner/../../up.txt", "link.txt"})
        EXPECT_NE(ran.err.find(std::string("cannot restore ") + refused + ":"), std::string::npos)
            << refused << "\n" << ran.err;
    EXPECT_NE(ran.out.find("Restored 1 of 5 files"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("4 files could not be restored"), std::string::npos) << ran.out;
}

TEST(CliRestore, EncryptedItemsTakeThePasswordFile) {
    test::TestWorld world;
    const std::string archive = world.path("Drive-C-Locked01Jan240000.zip");
    // libzip's AES-256 method with a password that holds a space; open.txt is not encrypted.
    test::MakeZip(archive, {{"locked.txt", "secret words", ZIP_EM_AES_256, "pa ss"},
                            {"open.txt", "plain"}});
    // The file's trailing newline is not part of the password: "pa ss\n" unlocks the item and the
    // inner space stays.
    world.writeFile("right", "pa ss\n");
    world.writeFile("wrong", "guess\n");
    struct Case {
        std::vector<std::string> extra;
        int status;
        bool unlocked;
        std::string says;
    };
    const Case cases[] = {
        {{"--password-file", world.path("right")}, 0, true, ""},
        {{"--password-file", world.path("wrong")}, 1, false, "cannot restore locked.txt"},
        // No terminal to ask on and no file: the item fails and says how to give it.
        {{}, 1, false, "--password-file FILE"},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(Joined(c.extra));
        // A new output folder each round, so a file restored earlier cannot satisfy a later round.
        const std::string out = world.path("out" + std::to_string(round++));
        std::vector<std::string> args{"restore", "--to", out, archive};
        // The options go right after the subcommand, ahead of --to.
        args.insert(args.begin() + 1, c.extra.begin(), c.extra.end());
        const Ran ran = Cli(args);
        EXPECT_EQ(ran.status, c.status) << ran.err;
        // The plain item comes back in every round, so a failing encrypted item does not stop the
        // others.
        EXPECT_EQ(world.readFile(out + "/open.txt"), "plain");
        EXPECT_EQ(std::filesystem::exists(out + "/locked.txt"), c.unlocked);
        if (c.unlocked) {
            EXPECT_EQ(world.readFile(out + "/locked.txt"), "secret words");
        }
        // The first case's text is empty, which find matches at 0, so only the other two cases
        // check the error stream.
        EXPECT_NE(ran.err.find(c.says), std::string::npos) << ran.err;
    }
}

TEST(CliUnzipList, ListsStoredPathSizeDateAndOriginalPlace) {
    ArchiveWorld w;
    const Ran json = Cli({"unzip-list", "--json", w.archive});
    ASSERT_EQ(json.status, 0) << json.err;
    std::map<std::string, QJsonObject> records;
    // One JSON object per line, keyed here by its stored path.
    for (const std::string& line : Lines(json.out)) {
        const QJsonObject record = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        records[record["path"].toString().toStdString()] = record;
    }
    ASSERT_EQ(records.size(), w.contents.size()) << json.out;
    // The expected stamp is the local time of `modified`, written in ISO form with that time's own
    // UTC offset.
    const QString stamp = ToQDateTime(w.modified).toOffsetFromUtc(ToQDateTime(w.modified).offsetFromUtc())
                              .toString(Qt::ISODate);
    for (const auto& [stored, bytes] : w.contents) {
        const QJsonObject& record = records[stored];
        EXPECT_EQ(record["size"].toInteger(), static_cast<qint64>(bytes.size())) << stored;
        // The original place is the stored path below drive C's root, <world>/c.
        EXPECT_EQ(record["original"].toString().toStdString(), w.world.path("c/" + stored));
        EXPECT_EQ(record["modified"].toString(), stamp) << stored;
        EXPECT_FALSE(record["encrypted"].toBool());
    }

    const Ran table = Cli({"unzip-list", "--bytes", w.archive});
    ASSERT_EQ(table.status, 0) << table.err;
    const std::vector<std::string> lines = Lines(table.out);
    // The title, three rows, the total and the note on where a restore without --to writes.
    ASSERT_GE(lines.size(), 6u) << table.out;
    EXPECT_EQ(lines[0].find("SIZE"), lines[0].find_first_not_of(' '));
    // The 70000-byte file's row is the second of the three.
    EXPECT_NE(lines[2].find("70000"), std::string::npos) << table.out;
    EXPECT_NE(lines[2].find("home/ann/sub/b.bin"), std::string::npos) << table.out;
    // 70021 is the sum traced in the constructor.
    EXPECT_EQ(lines[4], "3 files, 70021 in all");
    EXPECT_EQ(lines[5], "Restored without --to below " + w.world.path("c"));

    const Ran csv = Cli({"unzip-list", "--csv", w.archive});
    // Rows end in CR LF, so each line split at LF keeps a trailing \r.
    EXPECT_EQ(Lines(csv.out).front(), "size,modified,path,original,folder,encrypted\r");
    // A comma and quotes in a name are quoted as CSV quotes them.
    EXPECT_NE(csv.out.find(",\"x, \"\"y\"\".txt\","), std::string::npos) << csv.out;
}

TEST(CliArchives, BadInputSaysWhatAndEndsWithItsStatus) {
    ArchiveWorld w;
    const std::string text = w.world.writeFile("notes.txt", "no archive here");
    const std::string nameless = w.world.path("backups/backup.zip");
    // A copy whose name carries no drive, for the case that restores it without --to.
    std::filesystem::copy_file(w.archive, nameless);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    // Status 1 marks a file or folder that cannot be used; status 2 marks a command line that
    // cannot be parsed.
    const Case cases[] = {
        {{"unzip-list", w.world.path("missing.zip")}, 1, "missing.zip: No such file or directory"},
        {{"restore", "--to", w.world.path("out"), w.world.path("missing.zip")}, 1,
         "missing.zip: No such file or directory"},
        {{"unzip-list", w.world.path("backups")}, 1, "backups: Is a directory"},
        {{"restore", "--to", w.world.path("out"), text}, 1, "notes.txt: Not a zip archive"},
        {{"restore", nameless}, 1, "names no drive of this machine"},
        {{"restore", "--to", text, w.archive}, 1, "notes.txt: Not a directory"},
        {{"restore", "--to", w.world.path("out"), "--password-file", w.world.path("nopw"), w.archive},
         1, "nopw: No such file or directory"},
        {{"restore"}, 2, "no archive given"},
        {{"unzip-list", w.archive, w.archive}, 2, "one archive at a time"},
        {{"restore", "--json", w.archive}, 2, "unknown option '--json'"},
        {{"restore", "--to"}, 2, "option '--to' needs a value"},
        {{"unzip-list", "--to", "x", w.archive}, 2, "unknown option '--to'"},
        {{"unzip-list", "--hidden", w.archive}, 2, "unknown option '--hidden'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        const Ran ran = Cli(c.args);
        EXPECT_EQ(ran.status, c.status);
        EXPECT_NE(ran.err.find(c.says), std::string::npos) << ran.err;
        // Nothing reaches the output stream on either kind of failure.
        EXPECT_EQ(ran.out, "");
    }
    // No case, not even a restore given --to out, creates the output folder before failing.
    EXPECT_FALSE(std::filesystem::exists(w.world.path("out")));
}

} // namespace
} // namespace quillon
