// Copies replaced by links through the removal engine: what each pair became,
// the totals, and a run killed in the middle leaving every path in place.
#include "platform/linkreplace.h"
#include "removal/engine.h"
#include "support/world.h"
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace quillon {
namespace {

using test::TestWorld;

// Records a path together with the identity read from its facts now, so the engine can later tell
// whether the file still matches what was seen; a failed read is reported with the path but still
// yields a SeenFile.
SeenFile Seen(const std::string& path) {
    FileFacts facts;
    EXPECT_TRUE(ReadFileFacts(path, facts)) << path;
    return SeenFile{path, SeenIdentity(facts)};
}

// Truncates the file and writes different bytes, so its identity no longer matches the one Seen
// recorded.
void Rewrite(const std::string& path) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "other bytes";
}

// Uses lstat so a symbolic link's own inode is compared rather than its target's; a path that
// cannot be read gives 0.
ino_t InodeOf(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Each case builds its own copy and kept file with equal bytes, records both, then alters one of
// them; only the untouched pair may become a link, and the others must be skipped with the right
// reason.
TEST(LinkRun, EachPairIsLinkedOnlyWhenBothAreAsSeen) {
    TestWorld world;
    world.setDrives({{'C', "c"}});
    const std::string bytes = "equal contents";
    // after runs once both files are seen, and null leaves the pair as recorded; outcome and
    // reason are what the engine must report for the copy.
    struct Case {
        const char* name;
        std::function<void(const std::string& copy, const std::string& kept)> after;
        FileOutcome outcome;
        SkipReason reason;
    };
    const Case cases[] = {
        {"sound", nullptr, FileOutcome::Linked, SkipReason::None},
        {"kept rewritten", [](auto&, auto& kept) { Rewrite(kept); }, FileOutcome::Skipped,
         SkipReason::KeptChanged},
        {"copy rewritten", [](auto& copy, auto&) { Rewrite(copy); }, FileOutcome::Skipped,
         SkipReason::Changed},
        {"copy gone", [](auto& copy, auto&) { unlink(copy.c_str()); }, FileOutcome::Skipped,
         SkipReason::Vanished},
    };
    // Pairs are pushed in case order, so result i lines up with cases[i]; the already-linked pair
    // goes last.
    std::vector<LinkPair> pairs;
    for (const Case& c : cases) {
        // Each copy sits in a folder named after its case, while the kept files share c/kept under
        // distinct names, so no two paths collide.
        const std::string copy = world.writeFile("c/" + std::string(c.name) + "/copy", bytes);
        const std::string kept = world.writeFile("c/kept/" + std::string(c.name), bytes);
        pairs.push_back({Seen(copy), Seen(kept)});
        // The change comes after Seen, so the recorded identity describes the old state: a
        // rewritten kept file gives KeptChanged, a rewritten copy gives Changed, and a removed
        // copy gives Vanished.
        if (c.after) c.after(copy, kept);
    }
    // One already the kept file: nothing to free.
    const std::string kept = world.writeFile("c/kept/linked", bytes);
    // The hard link makes c/linked share the kept file's inode, so there is nothing to free and
    // the engine must report AlreadyLinked.
    ASSERT_EQ(link(kept.c_str(), world.path("c/linked").c_str()), 0);
    pairs.push_back({Seen(world.path("c/linked")), Seen(kept)});

    RemovalEngine engine(RemovalAction::Link, {});
    engine.runLinks(pairs, LinkKind::Hard);
    // There is one result per pair, skipped pairs included, in input order.
    ASSERT_EQ(engine.results().size(), pairs.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(engine.results()[i].path, pairs[i].copy.path);
        EXPECT_EQ(engine.results()[i].outcome, cases[i].outcome);
        EXPECT_EQ(engine.results()[i].reason, cases[i].reason);
    }
    EXPECT_EQ(engine.results().back().reason, SkipReason::AlreadyLinked);
    // Only the sound pair became a link, so only its copy now shares the kept file's inode.
    EXPECT_EQ(InodeOf(pairs[0].copy.path), InodeOf(pairs[0].kept.path));
    // The already-linked pair is not counted, so exactly one link is expected, with its bytes
    // counted as linked and nothing counted as deleted.
    EXPECT_EQ(engine.totals().linked, 1);
    EXPECT_GT(engine.totals().linkedBytes, 0);
    EXPECT_EQ(engine.totals().deleted, 0);
}

// Killed at any moment, a run leaves every copy's path holding its bytes (the
// old copy or the new link), and at most stray temporary names with the same
// bytes.
TEST(LinkRun, AKilledRunLeavesNoPathMissing) {
    // 150 pairs of 128 KiB give the run enough work for a kill after a few milliseconds to land
    // mid-run; the four delays move where it lands.
    constexpr int kPairs = 150;
    const std::string bytes(128 * 1024, 'x');
    for (const int delayMs : {0, 2, 6, 15}) {
        SCOPED_TRACE(delayMs);
        TestWorld world;
        world.setDrives({{'C', "c"}});
        std::vector<LinkPair> pairs;
        for (int i = 0; i < kPairs; ++i) {
            const std::string name = std::to_string(i);
            pairs.push_back({Seen(world.writeFile("c/copies/" + name, bytes)),
                             Seen(world.writeFile("c/kept/" + name, bytes))});
        }
        // The pipe lets the parent wait until the child's engine reports position 0, so each delay
        // counts from the start of real work and not from the fork.
        int started[2];
        ASSERT_EQ(pipe(started), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child leaves with _exit, so no test framework teardown or atexit handlers run in the
        // forked copy; exit code 3 marks a failed start signal.
        if (child == 0) {
            close(started[0]);
            RemovalCallbacks callbacks;
            callbacks.progress = [&](size_t position, const std::string&) {
                if (position == 0 && write(started[1], "s", 1) != 1) _exit(3);
            };
            RemovalEngine engine(RemovalAction::Link, callbacks);
            engine.runLinks(pairs, LinkKind::Hard);
            _exit(0);
        }
        // The parent closes its write end, so if the child dies before writing, read returns 0 and
        // the assertion fails instead of waiting forever.
        close(started[1]);
        char go = 0;
        ASSERT_EQ(read(started[0], &go, 1), 1);
        close(started[0]);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        // SIGKILL gives the engine no chance to clean up, so what stays on disk is exactly what
        // the order of the run's steps leaves behind.
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);

        // Every copy path must still hold the full bytes whether or not it has been replaced;
        // linked counts the copies that now share the kept file's inode.
        int linked = 0;
        for (const LinkPair& pair : pairs) {
            ASSERT_EQ(world.readFile(pair.copy.path), bytes) << pair.copy.path;
            linked += InodeOf(pair.copy.path) == InodeOf(pair.kept.path);
        }
        // Names in the copies folder are counted; any name beyond the 150 copies is left by the
        // killed step, and a name starting with kLinkTempPrefix must hold the same bytes.
        DIR* dir = opendir(world.path("c/copies").c_str());
        int names = 0;
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            ++names;
            if (name.starts_with(kLinkTempPrefix)) {
                EXPECT_EQ(world.readFile(world.path("c/copies/" + name)), bytes);
            }
        }
        closedir(dir);
        EXPECT_LE(names, kPairs + 1) << "at most one stray temporary name";
        // The printed counts show how far each delay got and are not checked.
        std::printf("killed after %d ms: %d of %d copies linked, %d stray names\n", delayMs,
                    linked, kPairs, names - kPairs);
    }
}

} // namespace
} // namespace quillon
