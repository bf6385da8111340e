// The treemap headless on a tree of a million files: how long the map takes
// from a finished walk (the tree in memory) to a painted 1200x800 map, and
// how long a resize to 1000x700 takes to be laid out and painted again.
//
//   bench_treemap [ROUNDS [SPREAD]]  the timed rounds (default 5); SPREAD is the
//                                 sigma of the sizes' lognormal (default 2.6; a
//                                 small one, 0.5, gives files of near one size and
//                                 so the most tiles)
//   bench_treemap ROUNDS tree FOLDER  the same rounds on the tree of a real walk
//                                 of FOLDER (built once, as folder hogs' Tree builds it)
//   bench_treemap shot DIR        DIR/treemap-light.png and DIR/treemap-dark.png:
//                                 a smaller tree under the Fusion palettes
//
// The tree is made up in memory with the reference tree's shape: 1,000,000
// files in 66,666 folders, about 15 files a folder, up to 12 deep, lognormal
// sizes (seeded, so every run draws the same tree), each folder's children
// sorted once by size as a walk's tree keeps them. Each round shows the map
// afresh (a new view given the tree, then grabbed) and then resizes it; the
// two are alternated round by round. Beside the totals, the layout alone and
// the tile count of the first round are printed.
#include "process_figures.h"
#include "diskmap/disktreesearch.h"
#include "diskmap/treemapview.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QStyle>
#include <QStyleFactory>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

using quillon::FileKind;
using quillon::MapChild;
using quillon::MapNode;
using quillon::SizeMeasure;
using quillon::bench::Figures;
using quillon::bench::report;

namespace {

class MadeUpTree : public quillon::MapSource {
public:
    MadeUpTree(int files, int folders, double spread = 2.6) {
        std::mt19937_64 random(7);
        std::lognormal_distribution<double> sizes(8.5, spread);
        m_folders.push_back({});
        // Folders breadth first, each with up to 6 sub-folders, down to depth 12.
        for (uint32_t f = 0; f < m_folders.size() && int(m_folders.size()) < folders; ++f) {
            if (m_folders[f].depth >= 12) continue;
            const int subs = int(random() % 7);
            for (int s = 0; s < subs && int(m_folders.size()) < folders; ++s)
                m_folders.push_back({f, uint16_t(m_folders[f].depth + 1)});
        }
        m_files.reserve(size_t(files));
        for (int i = 0; i < files; ++i) {
            const int64_t apparent = i % 50 == 0 ? 0 : int64_t(sizes(random));
            // Blocks of 4 KiB; every 40th file sparse.
            const int64_t allocated = i % 40 == 0 ? 4096 : (apparent + 4095) / 4096 * 4096;
            m_files.push_back({uint32_t(random() % m_folders.size()), allocated, apparent,
                               FileKind(random() % quillon::kFileKinds)});
        }
        for (const SizeMeasure measure : {SizeMeasure::Allocated, SizeMeasure::Apparent}) {
            Sorted& sorted = m_sorted[int(measure)];
            std::vector<int64_t> totals(m_folders.size(), 0);
            for (const File& f : m_files) totals[f.folder] += measure == SizeMeasure::Allocated ? f.allocated : f.apparent;
            for (size_t f = m_folders.size(); f-- > 1;) totals[m_folders[f].parent] += totals[f];
            sorted.totals = totals;
            std::vector<std::vector<MapChild>> lists(m_folders.size());
            for (uint32_t f = 1; f < m_folders.size(); ++f)
                lists[m_folders[f].parent].push_back({{f, false}, totals[f], FileKind::Other});
            for (uint32_t i = 0; i < m_files.size(); ++i)
                lists[m_files[i].folder].push_back({{i, true}, size({i, true}, measure), m_files[i].kind});
            sorted.start.push_back(0);
            for (std::vector<MapChild>& list : lists) {
                std::sort(list.begin(), list.end(), [](const MapChild& a, const MapChild& b) { return a.size > b.size; });
                sorted.children.insert(sorted.children.end(), list.begin(), list.end());
                sorted.start.push_back(sorted.children.size());
            }
        }
    }

    size_t folderCount() const { return m_folders.size(); }
    MapNode root() const override { return {0, false}; }
    int64_t size(MapNode node, SizeMeasure measure) const override {
        if (!node.file) return m_sorted[int(measure)].totals[node.index];
        return measure == SizeMeasure::Allocated ? m_files[node.index].allocated : m_files[node.index].apparent;
    }
    void children(MapNode folder, SizeMeasure measure, std::vector<MapChild>& out) const override {
        out.clear();
        if (folder.file) return;
        const Sorted& sorted = m_sorted[int(measure)];
        out.assign(sorted.children.begin() + ptrdiff_t(sorted.start[folder.index]),
                   sorted.children.begin() + ptrdiff_t(sorted.start[folder.index + 1]));
    }
    std::optional<MapNode> parent(MapNode node) const override {
        if (node.file) return MapNode{m_files[node.index].folder, false};
        if (node.index == 0) return std::nullopt;
        return MapNode{m_folders[node.index].parent, false};
    }
    FileKind kind(MapNode node) const override { return node.file ? m_files[node.index].kind : FileKind::Other; }
    std::string path(MapNode node) const override {
        static const char* const kExtensions[] = {"bin", "jpg", "ogg", "mkv", "pdf", "tar.gz", "txt", "so", "sock"};
        std::string name = node.file ? "file" + std::to_string(node.index) + "." +
                                           kExtensions[int(m_files[node.index].kind)]
                                     : (node.index == 0 ? std::string("/home/user") : "folder" + std::to_string(node.index));
        const std::optional<MapNode> up = parent(node);
        return up ? path(*up) + "/" + name : name;
    }

private:
    struct Folder {
        uint32_t parent = 0;
        uint16_t depth = 0;
    };
    struct File {
        uint32_t folder;
        int64_t allocated, apparent;
        FileKind kind;
    };
    struct Sorted {
        std::vector<int64_t> totals;
        std::vector<size_t> start;
        std::vector<MapChild> children;
    };
    std::vector<Folder> m_folders;
    std::vector<File> m_files;
    Sorted m_sorted[2];
};

QPalette fusionPalette(bool dark) {
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
    QPalette palette = fusion->standardPalette();
    if (!dark) return palette;
    const QColor window(53, 53, 53), text(Qt::white), base(42, 42, 42);
    for (const auto& [role, colour] : {std::pair{QPalette::Window, window}, {QPalette::WindowText, text},
                                       {QPalette::Base, base}, {QPalette::AlternateBase, window},
                                       {QPalette::Text, text}, {QPalette::Button, window},
                                       {QPalette::ButtonText, text}, {QPalette::Highlight, QColor(42, 130, 218)},
                                       {QPalette::HighlightedText, QColor(Qt::black)}})
        palette.setColor(role, colour);
    return palette;
}

int shots(const std::string& dir) {
    QApplication::setStyle("Fusion");
    const MadeUpTree tree(3000, 200);
    for (const bool dark : {false, true}) {
        quillon::TreemapView view;
        view.setPalette(fusionPalette(dark));
        view.resize(1200, 800);
        view.setSource(&tree, tree.root(), SizeMeasure::Allocated);
        view.setSelected(MapNode{5, false});
        const std::string file = dir + (dark ? "/treemap-dark.png" : "/treemap-light.png");
        if (!view.grab().save(QString::fromStdString(file))) return fprintf(stderr, "cannot write %s\n", file.c_str()), 1;
        printf("wrote %s\n", file.c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    quillon::bench::HeadlessRun headless;
    QApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "shot") return shots(argv[2]);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const bool real = argc > 3 && std::string(argv[2]) == "tree";
    const double spread = argc > 2 && !real ? atof(argv[2]) : 2.6;

    QElapsedTimer clock;
    clock.start();
    const long rssBefore = quillon::bench::currentRssKb();
    std::unique_ptr<MadeUpTree> madeUp;
    std::unique_ptr<quillon::DiskTree> walked;
    if (real) {
        quillon::DiskTreeCriteria criteria;
        criteria.hiddenFolders = true;
        criteria.roots = {quillon::bench::AbsolutePath(argv[3])};
        quillon::DiskTreeSearch search(criteria);
        quillon::DiskTreeResult result = search.run();
        if (result.trees.empty()) return fprintf(stderr, "cannot walk %s\n", argv[3]), 1;
        walked = std::move(result.trees.front());
        printf("walked tree: %zu files in %zu folders, %.1f s, %.0f MB\n", walked->fileCount(),
               walked->folderCount(), clock.elapsed() / 1000.0,
               (quillon::bench::currentRssKb() - rssBefore) / 1024.0);
    } else {
        madeUp = std::make_unique<MadeUpTree>(1'000'000, 66'666, spread);
        printf("made-up tree: 1,000,000 files in %zu folders, sizes spread %.1f, %.1f s, %.0f MB\n",
               madeUp->folderCount(), spread, clock.elapsed() / 1000.0,
               (quillon::bench::currentRssKb() - rssBefore) / 1024.0);
    }
    const quillon::MapSource& tree = real ? static_cast<const quillon::MapSource&>(*walked)
                                          : static_cast<const quillon::MapSource&>(*madeUp);

    Figures shown, resized, layoutOnly;
    for (int round = 0; round < rounds; ++round) {
        {
            quillon::SquarifiedLayout layout;
            quillon::LayoutOptions options;
            options.header = 16;
            clock.restart();
            layout.layout(tree, tree.root(), SizeMeasure::Allocated, {0, 0, 1200, 800}, options);
            layoutOnly.add(clock.nsecsElapsed() / 1e6);
            if (round == 0)
                printf("tiles at 1200x800: %zu (%.1f MB)\n", layout.tiles().size(),
                       layout.tiles().size() * sizeof(quillon::MapTile) / 1048576.0);
        }
        quillon::TreemapView view;
        view.resize(1200, 800);
        view.show();
        const long rss = quillon::bench::currentRssKb();
        clock.restart();
        view.setSource(&tree, tree.root(), SizeMeasure::Allocated);
        (void)view.grab();
        shown.add(clock.nsecsElapsed() / 1e6);
        if (round == 0) printf("memory of the shown map: %.1f MB\n", (quillon::bench::currentRssKb() - rss) / 1024.0);
        clock.restart();
        view.resize(1000, 700);
        (void)view.grab();
        resized.add(clock.nsecsElapsed() / 1e6);
    }
    report("layout alone, 1200x800", layoutOnly);
    report("tree given to the map painted, 1200x800", shown);
    report("resized to 1000x700 and painted", resized);
    return 0;
}
