/*
 * Tests RemovalWorkList, which holds found files in a deletion panel and a keep panel. setFiles
 * fills the deletion panel sorted by path without regard to case, and move shifts rows between
 * panels by index. savings sums the sizes of the deletion panel alone, and finishRun empties that
 * panel into processed items paired with the engine's results. Each file keeps the SeenFile
 * identity it was found with through all of these.
 */
#include "platform/paths.h"
#include "removal/worklist.h"
#include "support/world.h"
#include <gtest/gtest.h>

namespace quillon {
namespace {

// A file as a finder hands it over: with what it was when found.
SeenFile Found(const std::string& path, int64_t size) {
    // Only the size differs between files built here; the other three identity fields are the same
    // for all, so files are told apart by path and size.
    return SeenFile{path, FileIdentity{1, 2, size, 3}};
}

std::vector<std::string> Paths(const RemovalWorkList& work, RemovalPanel panel) {
    return work.paths(panel);
}

// Builds a result with just a path and an outcome; every other field keeps its default.
FileResult Result(const std::string& path, FileOutcome outcome) {
    FileResult result;
    result.path = path;
    result.outcome = outcome;
    return result;
}

TEST(RemovalWorkListTest, PanelsKeepTheReadingOrderAndTheSavingsFollowTheMoves) {
    RemovalWorkList work;
    // Without case first ('B' after 'a'), the bytes breaking a tie.
    work.setFiles({Found("/w/c", 1), Found("/w/B", 10), Found("/w/a", 100), Found("/w/b", 1000)});
    EXPECT_EQ(Paths(work, RemovalPanel::Delete),
              (std::vector<std::string>{"/w/a", "/w/B", "/w/b", "/w/c"}));
    EXPECT_EQ(work.items(RemovalPanel::Delete)[0].text, DisplayPath("/w/a"));
    // 1 + 10 + 100 + 1000: each size is a different power of ten, so any savings figure shows
    // exactly which files are in the deletion panel.
    EXPECT_EQ(work.savings(), 1111);

    work.move(RemovalPanel::Delete, {3, 0, 0}); // any order, a row twice
    // Indexes refer to the panel before the move: rows 3 and 0 were /w/c and /w/a, and the
    // repeated 0 moves nothing a second time.
    EXPECT_EQ(Paths(work, RemovalPanel::Delete), (std::vector<std::string>{"/w/B", "/w/b"}));
    // The keep panel is sorted the same way as the deletion panel, not in the order rows arrived.
    EXPECT_EQ(Paths(work, RemovalPanel::Keep), (std::vector<std::string>{"/w/a", "/w/c"}));
    EXPECT_EQ(work.savings(), 1010) << "only the deletion panel is saved";

    // Row 1 of the deletion panel is now /w/b (after /w/B at 0), so /w/b takes its sorted place
    // between /w/a and /w/c in the keep panel.
    work.move(RemovalPanel::Delete, {1});
    EXPECT_EQ(Paths(work, RemovalPanel::Keep), (std::vector<std::string>{"/w/a", "/w/b", "/w/c"}));
    // Moving every keep row back restores the original four-file order in the deletion panel.
    work.move(RemovalPanel::Keep, {0, 1, 2});
    EXPECT_EQ(Paths(work, RemovalPanel::Delete),
              (std::vector<std::string>{"/w/a", "/w/B", "/w/b", "/w/c"}));
    EXPECT_EQ(work.count(RemovalPanel::Keep), 0u);
    // What each file was when found stays with it across the moves.
    ASSERT_TRUE(work.files(RemovalPanel::Delete)[3].seen);
    // Index 3 is /w/c, which was found with size 1.
    EXPECT_EQ(work.files(RemovalPanel::Delete)[3].seen->size, 1);
}

TEST(RemovalWorkListTest, AFileWithoutWhatItWasIsMeasuredAndAFolderCountsNothing) {
    test::TestWorld world;
    const std::string file = world.makeFile("c/work/a.txt", 70);
    const std::string folder = world.makeFolder("c/work/sub");
    RemovalWorkList work;
    // With no identity recorded, sizes are read from disk: the 70-byte file counts, while the
    // folder and the missing path add nothing but still stay listed.
    work.setFiles({SeenFile{file, std::nullopt}, SeenFile{folder, std::nullopt},
                   SeenFile{world.path("c/work/gone"), std::nullopt}});
    EXPECT_EQ(work.count(RemovalPanel::Delete), 3u);
    EXPECT_EQ(work.savings(), 70);
}

TEST(RemovalWorkListTest, ARunGivesEachFileOfTheDeletionPanelItsOutcome) {
    RemovalWorkList work;
    work.setFiles({Found("/w/a", 1), Found("/w/b", 1), Found("/w/b", 1), Found("/w/c", 1),
                   Found("/w/kept", 1)});
    // In the sorted panel (/w/a, /w/b, /w/b, /w/c, /w/kept), row 4 is /w/kept, which keeps it out
    // of the run.
    work.move(RemovalPanel::Delete, {4});
    // The engine's order, not the list's; the second /w/b had vanished by
    // then; /w/c was never reached (the run stopped).
    work.finishRun({Result("/w/b", FileOutcome::Deleted), Result("/w/a", FileOutcome::Failed),
                    Result("/w/b", FileOutcome::Skipped)});
    EXPECT_EQ(work.count(RemovalPanel::Delete), 0u);
    EXPECT_EQ(Paths(work, RemovalPanel::Keep), std::vector<std::string>{"/w/kept"});
    // processed() keeps the list's sorted order, not the result order; an item that no result
    // matched carries no result at all.
    const std::vector<RemovalItem>& done = work.processed();
    ASSERT_EQ(done.size(), 4u);
    const struct {
        const char* path;
        std::optional<FileOutcome> outcome;
    } expected[] = {{"/w/a", FileOutcome::Failed},
                    {"/w/b", FileOutcome::Deleted},
                    {"/w/b", FileOutcome::Skipped},
                    {"/w/c", std::nullopt}};
    for (size_t i = 0; i < done.size(); ++i) {
        SCOPED_TRACE(expected[i].path);
        EXPECT_EQ(done[i].file.path, expected[i].path);
        // Compares optional outcomes, so a missing result and a present one are told apart.
        EXPECT_EQ(done[i].result ? std::optional(done[i].result->outcome) : std::nullopt,
                  expected[i].outcome);
    }
    // Once the deletion panel is empty, nothing is left to save.
    EXPECT_EQ(work.savings(), 0);
}

} // namespace
} // namespace quillon
