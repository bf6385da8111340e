// What the tree of a walk costs above the walk itself: the walk's steps taken
// and dropped, then the same walk built into a DiskTree, with the peak
// resident size after each and the time each took.
//
//   bench_disktree FOLDER [walk|tree|both] [threads]
//
// "both" (the default) runs the bare walk first, so the tree's run starts
// with the memory the walk needs already taken: the peak it adds is the
// tree's. Run "walk" and "tree" in processes of their own to compare the two
// peaks from a fresh start. Both modes load the file type database first: it
// is read once per run, whatever the number of files, so it is no part of
// the figure per file.
#include "diskmap/disktreesearch.h"
#include "process_figures.h"
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

using namespace quillon;

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BareWalk(const std::string& root, unsigned threads) {
    WalkOptions options = WholeTreeWalkOptions();
    options.hiddenFolders = true;
    SearchControl control;
    int64_t files = 0;
    const auto start = std::chrono::steady_clock::now();
    WalkRootSteps({root}, options, threads,
                  [&](size_t, const WalkStep& step) {
                      if (step.kind == WalkStep::Kind::Files)
                          files += static_cast<int64_t>(step.batch->files.size());
                  },
                  control);
    printf("walk: %lld files, %.3f s, peak RSS %ld KiB, now %ld KiB\n", static_cast<long long>(files),
           SecondsSince(start), bench::peakRssKb(), bench::currentRssKb());
}

void TreeWalk(const std::string& root, unsigned threads, long peakBefore) {
    DiskTreeCriteria criteria;
    criteria.hiddenFolders = true;
    criteria.walkThreads = threads;
    criteria.roots = {root};
    DiskTreeSearch search(criteria);
    const auto start = std::chrono::steady_clock::now();
    DiskTreeResult result = search.run();
    const double seconds = SecondsSince(start);
    if (result.trees.empty()) {
        fprintf(stderr, "cannot walk %s\n", root.c_str());
        exit(1);
    }
    const DiskTree& tree = *result.trees.front();
    const long peak = bench::peakRssKb();
    const auto files = static_cast<double>(tree.fileCount());
    printf("tree: %zu files, %zu folders, %.3f s, peak RSS %ld KiB, now %ld KiB\n", tree.fileCount(),
           tree.folderCount(), seconds, peak, bench::currentRssKb());
    printf("tree: its own count %.1f bytes per file (%zu bytes)\n",
           static_cast<double>(tree.memoryBytes()) / files, tree.memoryBytes());
    if (peakBefore > 0)
        printf("tree: peak above the bare walk's %.1f bytes per file\n",
               static_cast<double>(peak - peakBefore) * 1024.0 / files);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s FOLDER [walk|tree|both] [threads]\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv); // the type database wants an application
    const std::string root = bench::AbsolutePath(argv[1]);
    const char* mode = argc > 2 ? argv[2] : "both";
    const unsigned threads = argc > 3 ? static_cast<unsigned>(atoi(argv[3])) : 0;
    printf("start: peak RSS %ld KiB\n", bench::peakRssKb());
    FileKindTable().kindOf("x.txt", S_IFREG | 0644);
    printf("type database read: peak RSS %ld KiB\n", bench::peakRssKb());
    long walkPeak = 0;
    if (strcmp(mode, "tree") != 0) {
        BareWalk(root, threads);
        walkPeak = bench::peakRssKb();
    }
    if (strcmp(mode, "walk") != 0) TreeWalk(root, threads, walkPeak);
    return 0;
}
