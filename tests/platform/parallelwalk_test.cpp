/*
 * Checks the parallel tree walk against a one-walker run: any number of walkers must hand over the
 * same steps in the same depth-first order, apply the name test and per-walker tallies on every
 * thread, and stay inside the root when folders are removed, moved or swapped for links mid-walk.
 * Some tests run the walk through WalkTree into a Recorder; others drive a ParallelWalk by calling
 * start once and then polling next until it reports Finished. The hook set with
 * SetWalkOpenFailureForTesting runs just before a folder is opened, and each test that sets it
 * clears it to nullptr once the walk is over, so it cannot reach a later test.
 */
#include "platform/parallelwalk.h"
#include "support/descriptor_limit.h"
#include "support/world.h"
#include "walk_recorder.h"
#include <atomic>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

using namespace quillon;
using quillon::test::DescriptorLimit;
using quillon::test::Event;
using quillon::test::ExpectDepthFirstShape;
using quillon::test::FileSet;
using quillon::test::Kind;
using quillon::test::Recorder;
using quillon::test::TestWorld;

namespace {

// Folders of uneven width and depth, files of several sizes, a hidden folder,
// an empty one and a link: enough that several walkers overtake each other.
std::string MakeMixedTree(TestWorld& world) {
    // Folder tA holds A mid folders, so t0 has only own.txt while t5 has m0 to m4; three files per
    // mid folder and a deep/er/x.bin under each even-numbered one come to 45 .dat files, 9 x.bin
    // and 6 own.txt. Sizes grow with the indices, so f0.dat in every m0 is empty.
    const std::string root = world.makeFolder("c/mixed");
    for (int a = 0; a < 6; ++a) {
        const std::string top = "c/mixed/t" + std::to_string(a);
        world.makeFile(top + "/own.txt", 10 + a);
        for (int b = 0; b < a; ++b) {
            const std::string mid = top + "/m" + std::to_string(b);
            for (int f = 0; f < 3; ++f)
                world.makeFile(mid + "/f" + std::to_string(f) + ".dat", 100 * b + f);
            if (b % 2 == 0) world.makeFile(mid + "/deep/er/x.bin", 7);
        }
    }
    world.makeFolder("c/mixed/empty");
    world.makeFile("c/mixed/.hidden/no.txt", 1);
    world.makeFile("c/mixed/root.txt", 3);
    // The target is relative, so it resolves from the link's own folder to the sibling t1; a walk
    // that followed it would meet t1's files a second time.
    symlink("t1", (root + "/link").c_str());
    return root;
}

// Removes a tree through descriptors, however deep.
void RemoveTreeAt(int parent, const char* name) {
    // Names are taken one at a time from a parent descriptor, so paths longer than the system
    // allows can still be removed.
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd >= 0) {
        // fdopendir hands the descriptor to the stream and closedir closes it, so the stream gets
        // a duplicate and fd stays open for the unlinkat calls below.
        DIR* dir = fdopendir(dup(fd));
        // All names are read before anything is removed, so readdir never runs over a folder that
        // is changing under it.
        std::vector<std::string> names;
        while (dir) {
            const dirent* e = readdir(dir);
            if (!e) break;
            const std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        if (dir) closedir(dir);
        // unlinkat without AT_REMOVEDIR removes files and links but fails on a folder, and only
        // then does the call recurse; a link to a folder is therefore removed as a link and never
        // entered.
        for (const std::string& n : names)
            if (unlinkat(fd, n.c_str(), 0) != 0) RemoveTreeAt(fd, n.c_str());
        close(fd);
    }
    // Runs even when the open failed; it removes the folder once it has been emptied, and its
    // result is ignored.
    unlinkat(parent, name, AT_REMOVEDIR);
}

// Files and bytes per folder, summed by each walker on its own thread.
class FolderTally : public WalkTally {
public:
    // Per folder path: the number of files and the sum of their bytes.
    std::map<std::string, std::pair<size_t, int64_t>> perFolder;
    // operator[] makes a zeroed entry, so a batch with no files still leaves its folder in the map
    // as (0, 0), which is what the expected map at the tally test holds for empty folders.
    void add(const WalkBatch& batch) override {
        auto& [files, bytes] = perFolder[batch.folder];
        files += batch.files.size();
        bytes += batch.bytes;
    }
    void merge(const WalkTally& other) override {
        // Every tally in these tests comes from a factory that makes FolderTally, which is what
        // this cast relies on; sums are added folder by folder, so a folder seen by several
        // walkers adds up.
        for (const auto& [folder, sums] : static_cast<const FolderTally&>(other).perFolder) {
            auto& [files, bytes] = perFolder[folder];
            files += sums.first;
            bytes += sums.second;
        }
    }
};

// EXPECT_TRUE rather than ASSERT, so a failed walk is reported and its events are still returned
// for comparison.
std::vector<Event> Steps(const std::string& root, const WalkOptions& options, unsigned threads) {
    Recorder rec;
    EXPECT_TRUE(WalkTree(root, options, rec, threads));
    return rec.events;
}

void ExpectNoFileTwice(const std::vector<Event>& events) {
    std::set<std::pair<std::string, std::string>> seen;
    for (const Event& e : events) {
        if (e.kind != Kind::File) continue;
        // insert reports false for a pair already in the set, which flags the second listing of
        // that file.
        EXPECT_TRUE(seen.insert({e.folder, e.name}).second) << e.folder << "/" << e.name;
    }
}

} // namespace

// The one-walker run is the reference; each thread count must match it step for step in kind,
// folder and name under each of the four option sets.
TEST(ParallelWalk, EveryThreadCountHandsOverTheSameStepsInTheSameOrder) {
    TestWorld world;
    const std::string root = MakeMixedTree(world);
    WalkOptions all;
    all.hiddenFiles = true;
    all.systemFiles = true;
    WalkOptions hiddenFolders;
    hiddenFolders.hiddenFolders = true;
    WalkOptions masked;
    masked.mask = "*.dat";
    masked.skipEmptyFolders = true;
    // Only the masked set has a mask, so the scoped trace tells that one apart and the other three
    // show an empty label.
    for (const WalkOptions& options : {WalkOptions{}, all, hiddenFolders, masked}) {
        SCOPED_TRACE(options.mask);
        const std::vector<Event> one = Steps(root, options, 1);
        ExpectDepthFirstShape(one);
        // A floor on the reference's length, so a one-walker run that lists nothing, or stops
        // early, cannot pass by matching an equally short parallel run.
        ASSERT_GT(one.size(), 40u);
        for (const unsigned threads : {2u, 4u, 8u}) {
            SCOPED_TRACE(threads);
            const std::vector<Event> many = Steps(root, options, threads);
            ASSERT_EQ(many.size(), one.size());
            for (size_t i = 0; i < one.size(); ++i) {
                EXPECT_EQ(many[i].kind, one[i].kind) << i;
                EXPECT_EQ(many[i].folder, one[i].folder) << i;
                EXPECT_EQ(many[i].name, one[i].name) << i;
            }
        }
    }
    Recorder rec;
    ASSERT_TRUE(WalkTree(root, hiddenFolders, rec, 4));
    // With hidden folders asked for, .hidden/no.txt is listed exactly once on four walkers.
    EXPECT_EQ(rec.files().count({root + "/.hidden", "no.txt"}), 1u) << "hidden folders when asked";
}

TEST(ParallelWalk, NameTestRefusesFilesOnEveryWalker) {
    TestWorld world;
    const std::string root = MakeMixedTree(world);
    WalkOptions named;
    named.hiddenFolders = true;
    // The test keeps only names ending in .txt.
    named.nameTest = [](std::string_view name) { return name.ends_with(".txt"); };
    const std::vector<Event> one = Steps(root, named, 1);
    for (const unsigned threads : {1u, 4u}) {
        Recorder rec;
        ASSERT_TRUE(WalkTree(root, named, rec, threads));
        const FileSet files = rec.files();
        // With hiddenFolders set, the .txt files are the six own.txt, root.txt and .hidden/no.txt:
        // eight, on one walker or four.
        EXPECT_EQ(files.size(), 8u) << "six own.txt, root.txt and .hidden/no.txt";
        for (const auto& [folder, name] : files) EXPECT_TRUE(name.ends_with(".txt")) << name;
        EXPECT_EQ(Steps(root, named, threads).size(), one.size());
    }
}

// The expected sums come from a one-walker run; per-walker tallies merged after a four-walker run
// must equal them, whether or not steps are handed over as well.
TEST(ParallelWalk, PerThreadTalliesMergeToTheWholeWalksSums) {
    TestWorld world;
    const std::string root = MakeMixedTree(world);
    Recorder rec;
    ASSERT_TRUE(WalkTree(root, WalkOptions{}, rec, 1));
    std::map<std::string, std::pair<size_t, int64_t>> expected;
    // A file's folder is its recorded path up to the last '/'.
    for (const auto& [path, size] : rec.sizes) {
        auto& [files, bytes] = expected[path.substr(0, path.rfind('/'))];
        ++files;
        bytes += size;
    }
    // operator[] adds folders that had a file step but no sized file as (0, 0), as add does for
    // empty batches.
    for (const std::string& folder : rec.folders(Kind::FilesOf)) expected[folder]; // empty ones too

    for (const bool handOver : {true, false}) {
        SCOPED_TRACE(handOver ? "with batches" : "tallies only");
        std::atomic<int> made{0};
        // Counts the tallies asked for: one per walker, so four are expected.
        ParallelWalk walk(WalkOptions{}, 4, [&]() -> std::unique_ptr<WalkTally> {
            ++made;
            return std::make_unique<FolderTally>();
        }, handOver);
        ASSERT_TRUE(walk.start(root));
        WalkStep step;
        size_t steps = 0;
        // Timeouts and other waits just poll again; only Finished ends the loop.
        ParallelWalk::Wait got;
        while ((got = walk.next(step, std::chrono::milliseconds(1000))) !=
               ParallelWalk::Wait::Finished)
            if (got == ParallelWalk::Wait::Step) ++steps;
        // With batches handed over the walk yields two steps for each folder in the expected map;
        // with tallies only it yields none.
        EXPECT_EQ(steps, handOver ? 2 * expected.size() : 0u);
        const std::unique_ptr<WalkTally> total = walk.mergedTally();
        ASSERT_NE(total, nullptr);
        EXPECT_EQ(made, 4);
        EXPECT_EQ(static_cast<FolderTally&>(*total).perFolder, expected);
    }
}

// Each case changes the tree once, just as the walk is about to open the victim folder, and checks
// that no file is listed twice, that the listed files are exactly the ones expected, and that no
// folder entered lies outside the root.
TEST(ParallelWalk, TreeChangingDuringTheWalkNeverLeavesTheDriveOrListsTwice) {
    // The hook is asked right before a folder is opened, after its parent was
    // listed: the moment the tree changes under the walk.
    struct Case {
        const char* label;
        // Done once, when the walk is about to open `c/r/victim`.
        std::function<void(TestWorld&)> change;
        FileSet expectedVictim; // the victim's files listed afterwards
    };
    // Only the grown folder's files are listed afterwards; the removed, moved or linked victim
    // contributes nothing.
    const Case cases[] = {
        {"removed", [](TestWorld& w) { RemoveTreeAt(AT_FDCWD, w.path("c/r/victim").c_str()); },
         {}},
        {"renamed out of the drive",
         [](TestWorld& w) {
             // outside/ exists because outside/secret.txt is made before the walk.
             rename(w.path("c/r/victim").c_str(), w.path("outside/moved").c_str());
         },
         {}},
        {"replaced by a link out of the drive",
         [](TestWorld& w) {
             rename(w.path("c/r/victim").c_str(), w.path("outside/moved").c_str());
             // The victim's name now leads, by link, to the folder holding secret.txt; that file
             // must not be listed.
             symlink(w.path("outside").c_str(), w.path("c/r/victim").c_str());
         },
         {}},
        {"grows a folder while read",
         [](TestWorld& w) { w.makeFile("c/r/victim/new/n.txt", 1); },
         {{"/victim", "v.txt"}, {"/victim/sub", "s.txt"}, {"/victim/new", "n.txt"}}},
    };
    // One walker and four walkers must behave the same.
    for (const unsigned threads : {1u, 4u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.label) + " " + std::to_string(threads));
            TestWorld world;
            const std::string root = world.makeFolder("c/r");
            world.makeFile("outside/secret.txt", 99);
            world.makeFile("c/r/keep/k.txt", 1);
            world.makeFile("c/r/victim/v.txt", 2);
            world.makeFile("c/r/victim/sub/s.txt", 3);
            world.makeFile("c/r/top.txt", 4);
            // call_once makes the change happen once, however many times or from however many
            // threads the victim is reported.
            std::once_flag once;
            const std::string victim = root + "/victim";
            // The hook always returns false; it is used here only to change the tree at that
            // moment.
            SetWalkOpenFailureForTesting([&](const std::string& folder) {
                if (folder == victim) std::call_once(once, [&] { c.change(world); });
                return false;
            });
            Recorder rec;
            const bool opened = WalkTree(root, WalkOptions{}, rec, threads);
            // Cleared before the ASSERT below, since a failing ASSERT leaves the test at once and
            // the hook would otherwise stay set for later cases.
            SetWalkOpenFailureForTesting(nullptr);
            ASSERT_TRUE(opened);
            ExpectNoFileTwice(rec.events);
            FileSet expected = {{root + "/keep", "k.txt"}, {root, "top.txt"}};
            for (const auto& [folder, name] : c.expectedVictim) expected.insert({root + folder, name});
            EXPECT_EQ(rec.files(), expected);
            // rfind with position 0 only matches at the start, so this checks that each entered
            // folder's path begins with the root.
            for (const std::string& folder : rec.folderSet(Kind::Enter))
                EXPECT_EQ(folder.rfind(root, 0), 0u) << folder << " lies outside the drive";
        }
    }
}

// Every thousandth name, from file-0 to file-99000, ends in byte 0xFF, which is not valid UTF-8:
// 100 such names among 100,000, plus sub/one, for 100,001 files.
TEST(ParallelWalk, HundredThousandEntriesInOneFolder) {
    TestWorld world;
    const std::string root = world.makeFolder("c/big");
    const int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    constexpr int kFiles = 100'000;
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "file-" + std::to_string(i) + (i % 1000 == 0 ? "\xFF" : "");
        // Files are made relative to the folder's descriptor and closed at once, so no path is
        // built for each of them.
        close(openat(fd, name.c_str(), O_WRONLY | O_CREAT, 0644));
    }
    mkdirat(fd, "sub", 0755);
    close(openat(fd, "sub/one", O_WRONLY | O_CREAT, 0644));
    close(fd);
    Recorder rec;
    ASSERT_TRUE(WalkTree(root, WalkOptions{}, rec, 4));
    ExpectNoFileTwice(rec.events);
    EXPECT_EQ(rec.count(Kind::File), static_cast<size_t>(kFiles) + 1);
    EXPECT_EQ(rec.files().count({root, "file-1000\xFF"}), 1u);
    ExpectDepthFirstShape(rec.events);
}

TEST(ParallelWalk, WideTreeDeeperThanAnyPathFindsParentsAgainWithFewDescriptors) {
    // Every level holds the next level and a side folder, so many parents wait
    // for a second sub-folder at once: more than the walk keeps open, so the
    // deeper ones are found again by name.
    TestWorld world;
    const std::string root = world.makeFolder("c/wide");
    // Each level adds 25 bytes ('/' and 24 'L'), so the deepest of 200 levels lies about 5,000
    // bytes below the root, more than the 4096-byte PATH_MAX of Linux allows in one path.
    constexpr size_t kLevels = 200;
    const std::string level(24, 'L');
    FileSet expected;
    {
        int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
        std::string path = root;
        for (size_t i = 0; i < kLevels; ++i) {
            // Several side folders: whatever order the file system lists
            // them in, some come after the next level.
            for (const char* side : {"s1", "s2", "s3", "s4", "s5", "s6"}) {
                // Six side folders each get one file g, and every file is recorded with its full
                // path in the expected set.
                mkdirat(fd, side, 0755);
                close(openat(fd, (std::string(side) + "/g").c_str(), O_WRONLY | O_CREAT, 0644));
                expected.insert({path + "/" + side, "g"});
            }
            mkdirat(fd, level.c_str(), 0755);
            // Each level is opened from its parent's descriptor and the parent closed, so building
            // the tree holds one descriptor at a time and never uses a long path.
            const int next = openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY);
            close(fd);
            ASSERT_GE(next, 0);
            fd = next;
            path += "/" + level;
            close(openat(fd, "f", O_WRONLY | O_CREAT, 0644));
            expected.insert({path, "f"});
        }
        close(fd);
    }
    for (const unsigned threads : {1u, 8u}) {
        SCOPED_TRACE(threads);
        // Limits the process to 128 open descriptors for this loop body; the walk must still list
        // every file.
        DescriptorLimit limit(128);
        if (!limit.ok()) GTEST_SKIP() << "cannot lower RLIMIT_NOFILE";
        ParallelWalk walk(WalkOptions{}, threads);
        ASSERT_TRUE(walk.start(root));
        FileSet found;
        WalkStep step;
        ParallelWalk::Wait got;
        while ((got = walk.next(step, std::chrono::milliseconds(1000))) !=
               ParallelWalk::Wait::Finished) {
            // Only Files steps are checked, and each file must be new to the set.
            if (got != ParallelWalk::Wait::Step || step.kind != WalkStep::Kind::Files) continue;
            for (const WalkFile& file : step.batch->files)
                EXPECT_TRUE(found.insert({step.batch->folder, std::string(step.batch->name(file))})
                                .second);
        }
        EXPECT_EQ(found, expected);
        // One walker goes depth first and must find parents again; with eight
        // it depends on how they are scheduled whether any parent was let go.
        if (threads == 1) {
            // Only the one-walker run is required to have found a parent again by name.
            EXPECT_GT(walk.foldersFoundAgain(), 0u) << "the tree did not need parents found again";
        }
    }
    // Removal starts at the first level and goes down by descriptor, so no long path is ever
    // passed.
    RemoveTreeAt(AT_FDCWD, (root + "/" + level).c_str());
}

// The walk is aborted from inside a walker through the open hook, while the main thread keeps
// polling; the walk must still finish, report itself aborted and give back a merged tally.
TEST(ParallelWalk, AbortFromAnotherThreadEndsEveryWalker) {
    TestWorld world;
    const std::string root = MakeMixedTree(world);
    // The first walker to open a sub-folder aborts the walk itself.
    ParallelWalk* running = nullptr;
    std::atomic<int> opens{0};
    // opens is atomic since four walkers may call the hook at once, and only the call that brings
    // it to two aborts.
    SetWalkOpenFailureForTesting([&](const std::string&) {
        if (++opens == 2) running->abort();
        return false;
    });
    ParallelWalk walk(WalkOptions{}, 4, [] { return std::make_unique<FolderTally>(); });
    // Set before start, so the hook never finds running null.
    running = &walk;
    ASSERT_TRUE(walk.start(root));
    WalkStep step;
    ParallelWalk::Wait got;
    size_t files = 0;
    while ((got = walk.next(step, std::chrono::milliseconds(1000))) !=
           ParallelWalk::Wait::Finished)
        if (got == ParallelWalk::Wait::Step && step.kind == WalkStep::Kind::Files)
            files += step.batch->files.size();
    SetWalkOpenFailureForTesting(nullptr);
    // Hook cleared after the loop, once no walker can call it any more.
    EXPECT_TRUE(walk.aborted());
    // The root's own files come last: an aborted walk never gets there.
    EXPECT_LT(files, 5u);
    EXPECT_NE(walk.mergedTally(), nullptr) << "every walker has ended";
}
