// The tree of a walk: its sizes held against du's on the same folders, the
// hard-link rule, and the kinds of files.
#include "diskmap/disktreesearch.h"
#include "diskmap/filekinds.h"
#include "finders/du.h"
#include "support/world.h"
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {
namespace {

// A hard link with a name in two sibling folders, a sparse file, a symbolic
// link, nested and empty folders.
struct TreeWorld {
    test::TestWorld world;
    std::string top;
    TreeWorld() {
        top = world.makeFolder("t");
        world.makeFile("t/a/big.bin", 50'000);
        world.makeFile("t/a/h1", 20'000);
        world.makeFolder("t/b");
        // A second name for the same file in a sibling folder; the tree counts its bytes only
        // once, under the name met first (a/h1), as du does.
        EXPECT_EQ(link(world.path("t/a/h1").c_str(), world.path("t/b/h2").c_str()), 0);
        // A relative link from a to b; the tree must list it as a special entry of its own rather
        // than walk into b a second time through it.
        EXPECT_EQ(symlink("../b", world.path("t/a/sym").c_str()), 0);
        world.makeFile("t/b/c/d/deep.txt", 3000);
        world.makeFile("t/b/c/small", 10);
        world.makeFolder("t/s");
        // Makes a sparse file: 4096 bytes written at offset 1 << 20 (1 MiB), then the length
        // raised to 8 << 20 (8 MiB), so the apparent size is 8 MiB while far less is allocated.
        const int fd = open(world.path("t/s/sparse.img").c_str(), O_WRONLY | O_CREAT, 0644);
        EXPECT_GE(fd, 0);
        const std::string block(4096, 'x');
        EXPECT_EQ(pwrite(fd, block.data(), block.size(), 1 << 20), 4096);
        EXPECT_EQ(ftruncate(fd, 8 << 20), 0);
        close(fd);
        world.makeFolder("t/empty");
    }
    // Walks `top` with hidden folders included, so nothing in the world is skipped, and with the
    // given number of threads, so single- and multi-threaded walks can be held to the same totals;
    // gives null when no tree came back, which callers must check with ASSERT_TRUE.
    std::unique_ptr<DiskTree> walk(unsigned threads) const {
        DiskTreeCriteria criteria;
        criteria.hiddenFolders = true;
        criteria.walkThreads = threads;
        criteria.roots = {top};
        DiskTreeSearch search(criteria);
        DiskTreeResult result = search.run();
        EXPECT_EQ(result.walked.end, WalkEnd::Finished);
        EXPECT_EQ(result.trees.size(), 1u);
        return result.trees.empty() ? nullptr : std::move(result.trees.front());
    }
};

// The node at a path below the tree's root ("" for the root itself).
std::optional<MapNode> NodeAt(const DiskTree& tree, const std::string& relative) {
    // Goes down one name at a time, choosing the child whose name matches among the unsorted
    // children; any missing part gives nullopt. For "b/c/d": "b" (slash 1, from 2), "c" (slash 3,
    // from 4), then "d" with npos as the length, and from jumps to the end.
    MapNode at = tree.root();
    size_t from = 0;
    std::vector<MapNode> kids;
    while (from < relative.size()) {
        const size_t slash = relative.find('/', from);
        const std::string part = relative.substr(from, slash == std::string::npos ? slash : slash - from);
        tree.unsortedChildren(at, kids);
        const auto found = std::find_if(kids.begin(), kids.end(),
                                        [&](MapNode n) { return tree.name(n) == part; });
        if (found == kids.end()) return std::nullopt;
        at = *found;
        from = slash == std::string::npos ? relative.size() : slash + 1;
    }
    return at;
}

TEST(DiskTreeTest, FolderTotalsMatchDuInBothMeasures) {
    TreeWorld w;
    // Each folder against du given the folders listed: two siblings given in
    // byte order count the linked file in the first, as the tree does.
    struct Case {
        const char* folder;
        std::vector<std::string> duFolders;
    };
    // For a and b, du gets both siblings in byte order, because du counts a linked file once
    // across all its arguments, at its first name; h1's bytes thus land in a and not in b, as in
    // the tree. "" stands for the root.
    const Case cases[] = {
        {"", {""}},           {"a", {"a", "b"}}, {"b", {"a", "b"}},   {"b/c", {"b/c"}},
        {"b/c/d", {"b/c/d"}}, {"s", {"s"}},      {"empty", {"empty"}},
    };
    struct Measure {
        SizeMeasure measure;
        std::vector<std::string> options;
    };
    // -s gives one total per argument, -x keeps du on one file system, and --block-size=1 makes du
    // report bytes; the apparent case adds --apparent-size.
    const Measure measures[] = {{SizeMeasure::Allocated, {"-sx", "--block-size=1"}},
                                {SizeMeasure::Apparent, {"-sx", "--apparent-size", "--block-size=1"}}};
    for (const unsigned threads : {1u, 3u}) {
        const std::unique_ptr<DiskTree> tree = w.walk(threads);
        ASSERT_TRUE(tree);
        EXPECT_EQ(tree->path(tree->root()), w.top);
        for (const Measure& m : measures) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.folder) + (m.measure == SizeMeasure::Apparent ? " apparent" : " allocated"));
                std::vector<std::string> args = m.options;
                const auto full = [&](const std::string& r) { return r.empty() ? w.top : w.top + "/" + r; };
                for (const std::string& f : c.duFolders) args.push_back(full(f));
                const auto du = test::RunDu(args);
                // A skip here ends the whole test, not just this case.
                if (!du) GTEST_SKIP() << "du cannot be run";
                const std::optional<MapNode> node = NodeAt(*tree, c.folder);
                ASSERT_TRUE(node);
                EXPECT_EQ(tree->path(*node), full(c.folder));
                // du->at throws if du reported no line for this exact path, so the path built by
                // `full` must match du's own spelling.
                EXPECT_EQ(tree->size(*node, m.measure), du->at(full(c.folder)));
            }
        }
    }
}

TEST(DiskTreeTest, NodesCountLinkedFilesOnceAndChildrenComeLargestFirst) {
    TreeWorld w;
    const std::unique_ptr<DiskTree> tree = w.walk(2);
    ASSERT_TRUE(tree);
    const MapNode h1 = *NodeAt(*tree, "a/h1");
    const MapNode h2 = *NodeAt(*tree, "b/h2");
    EXPECT_EQ(tree->size(h1, SizeMeasure::Apparent), 20'000);
    // The second name of the linked file carries no bytes of its own.
    EXPECT_EQ(tree->size(h2, SizeMeasure::Apparent), 0); // counted under a
    const MapNode sparse = *NodeAt(*tree, "s/sparse.img");
    EXPECT_EQ(tree->size(sparse, SizeMeasure::Apparent), 8 << 20);
    // Allocated stays under the 1 MiB offset, since only the one written block is stored.
    EXPECT_LT(tree->size(sparse, SizeMeasure::Allocated), 1 << 20);
    EXPECT_EQ(tree->kind(*NodeAt(*tree, "a/sym")), FileKind::Special);
    EXPECT_EQ(*tree->parent(h2), *NodeAt(*tree, "b"));
    EXPECT_EQ(tree->parent(tree->root()), std::nullopt);

    // big.bin, h1, sym, deep.txt, small, sparse.img: the second name is no file more.
    EXPECT_EQ(tree->files(tree->root()), 6);
    // Counts every folder below the root, not only its direct children: b has c and d below it,
    // hence 2.
    EXPECT_EQ(tree->subfolders(tree->root()), 6); // a b c d s empty
    EXPECT_EQ(tree->subfolders(*NodeAt(*tree, "b")), 2);

    std::vector<MapChild> kids;
    // Sorted largest first by apparent size: big.bin (50,000), h1 (20,000), then the link.
    tree->children(*NodeAt(*tree, "a"), SizeMeasure::Apparent, kids);
    std::vector<std::string> names;
    for (const MapChild& kid : kids) names.emplace_back(tree->name(kid.node));
    EXPECT_EQ(names, (std::vector<std::string>{"big.bin", "h1", "sym"}));
    // The call clears `kids` first, so a file leaves the vector empty even though it held a's
    // children.
    tree->children(h1, SizeMeasure::Apparent, kids);
    EXPECT_TRUE(kids.empty());
    // A folder's children and its own entry add up to its total.
    tree->children(tree->root(), SizeMeasure::Apparent, kids);
    int64_t sum = 0;
    for (const MapChild& kid : kids) sum += kid.size;
    // A folder's apparent total also holds the size of its own directory entry, taken here from
    // lstat.
    struct stat own {};
    ASSERT_EQ(lstat(w.top.c_str(), &own), 0);
    EXPECT_EQ(sum + own.st_size, tree->size(tree->root(), SizeMeasure::Apparent));
}

TEST(DiskTreeTest, FileKindsComeFromTheTypeDatabaseTheModeAndTheExecBit) {
    struct Case {
        const char* name;
        mode_t mode;
        FileKind kind;
    };
    // Covers a suffix in capitals, a double suffix, the exec bit on a file with no suffix, and
    // modes other than a regular file, which give Special whatever the name says.
    const Case cases[] = {
        {"photo.JPG", S_IFREG | 0644, FileKind::Image},
        {"song.mp3", S_IFREG | 0644, FileKind::Audio},
        {"clip.mkv", S_IFREG | 0644, FileKind::Video},
        {"notes.txt", S_IFREG | 0644, FileKind::Text},
        {"main.cpp", S_IFREG | 0644, FileKind::Text},
        {"report.pdf", S_IFREG | 0644, FileKind::Document},
        {"book.epub", S_IFREG | 0644, FileKind::Document},
        {"letter.docx", S_IFREG | 0644, FileKind::Document},
        {"backup.tar.gz", S_IFREG | 0644, FileKind::Archive},
        {"bundle.zip", S_IFREG | 0644, FileKind::Archive},
        {"libthing.so", S_IFREG | 0644, FileKind::Program},
        {"runme", S_IFREG | 0755, FileKind::Program},
        {"README", S_IFREG | 0644, FileKind::Other},
        {"data.qqqzz", S_IFREG | 0644, FileKind::Other},
        {"pipe.txt", S_IFIFO | 0644, FileKind::Special},
        {"link.png", S_IFLNK | 0777, FileKind::Special},
    };
    FileKindTable table;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(table.kindOf(c.name, c.mode), c.kind);
        // The second call must give the same kind from the table's cache as the first.
        EXPECT_EQ(table.kindOf(c.name, c.mode), c.kind); // the cached answer
    }
}

} // namespace
} // namespace quillon
