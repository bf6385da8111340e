#pragma once
// The folders and files of one walk with both their sizes: what the folder
// tree and the disk map show, kept compact enough for drives of millions of
// files.
//
// Counting is `du`'s: every entry that is not a folder counts as a file of its
// folder (links with their own size, special entries too), each folder's own
// entry counts in its folder's totals, and a file with several hard links
// counts once, in the first of its folders in byte order of their paths (the
// other names are listed with the size 0, so a folder's children always add
// up to its total).
//
// Memory. Nodes are numbers, not objects: folders in one array, files in
// columns of packed values: the length as 32 bits (the rare larger ones
// aside), the allocated size as a flag when it is the length rounded up to
// whole 4 KiB blocks (as most file systems give it; others aside), the access
// as a day, the names back to back with their length in front and the place
// of every eighth one. A folder's children are sorted when asked, never
// stored in order.
#include "diskmap/filekinds.h"
#include "diskmap/mapsource.h"
#include "platform/clock.h"
#include "platform/folderid.h"
#include "platform/parallelwalk.h"
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillon {

// Values in blocks of a fixed size: growing never moves what is there, so a
// large column does not need twice its size while it grows.
template <typename T> class ChunkedColumn {
public:
    static constexpr size_t kChunkBits = 16;
    static constexpr size_t kChunk = size_t{1} << kChunkBits;
    void push_back(T value) {
        if (size_ % kChunk == 0) chunks_.push_back(std::make_unique_for_overwrite<T[]>(kChunk));
        chunks_.back()[size_ % kChunk] = value;
        ++size_;
    }
    const T* at(size_t i) const { return &chunks_[i >> kChunkBits][i & (kChunk - 1)]; }
    T operator[](size_t i) const { return chunks_[i >> kChunkBits][i & (kChunk - 1)]; }
    T& operator[](size_t i) { return chunks_[i >> kChunkBits][i & (kChunk - 1)]; }
    size_t size() const { return size_; }
    size_t bytes() const { return chunks_.size() * kChunk * sizeof(T); }

private:
    std::vector<std::unique_ptr<T[]>> chunks_;
    size_t size_ = 0;
};

class DiskTree final : public MapSource {
public:
    // Fed the steps of one walk in their order (ParallelWalk::next); what it
    // holds after an abort is a tree of what was read.
    class Builder;

    MapNode root() const override { return MapNode{0, false}; }
    int64_t size(MapNode node, SizeMeasure measure) const override;
    void children(MapNode folder, SizeMeasure measure, std::vector<MapChild>& out) const override;
    std::optional<MapNode> parent(MapNode node) const override;
    FileKind kind(MapNode node) const override;
    std::string path(MapNode node) const override;

    // No folder was read (the root could not be).
    bool empty() const { return folders_.empty(); }
    size_t folderCount() const { return folders_.size(); }
    size_t fileCount() const { return fileSize_.size(); }

    // A folder's or a file's own name; the root's is its whole path.
    std::string_view name(MapNode node) const;
    // The files in a folder's whole tree, each counted once; 1 for a file.
    int64_t files(MapNode node) const;
    // The folders read below a folder, at every depth; 0 for a file.
    int64_t subfolders(MapNode node) const;
    // The latest access of a file, or of the counted files of a folder's
    // tree, to the day; kNoDate when none recorded one.
    DateTime latestAccess(MapNode node) const;
    // The folder's device and inode as it was read; nothing for a file.
    std::optional<FolderId> folderId(MapNode node) const;
    // The folder holds a sub-folder or a file.
    bool hasChildren(MapNode node) const;
    // A folder's sub-folders and files, unsorted.
    void unsortedChildren(MapNode folder, std::vector<MapNode>& out) const;

    // What the tree holds in memory, in bytes (for the benchmarks).
    size_t memoryBytes() const;

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    static constexpr uint32_t kLarge = UINT32_MAX; // the value is in a side table
    // Flags beside a file's kind.
    static constexpr uint8_t kUncounted = 0x80; // a name of a file counted elsewhere
    static constexpr uint8_t kRounded = 0x40;   // allocated: the length in whole 4 KiB blocks
    static constexpr uint8_t kKindBits = 0x0F;
    static constexpr unsigned kNameStep = 8; // every eighth name's place is kept

    struct Folder {
        int64_t apparent = 0; // the whole tree, its own entry included
        int64_t allocated = 0;
        uint64_t dev = 0;
        uint64_t ino = 0;
        uint32_t nameOffset = 0; // into folderNames_
        uint32_t nameLength = 0;
        uint32_t parent = kNone;
        uint32_t firstChild = kNone;
        uint32_t nextSibling = kNone;
        uint32_t firstFile = 0;
        uint32_t fileCount = 0;
        uint32_t files = 0; // the whole tree's
        uint32_t subfolders = 0;
        uint16_t latest = 0; // a day, as the files' access
    };
    // Values of the few files that do not fit their column, in file order.
    using SideTable = std::vector<std::pair<uint32_t, int64_t>>;
    static int64_t lookUp(const SideTable& table, uint32_t file);

    int64_t fileApparent(uint32_t file) const;
    int64_t fileAllocated(uint32_t file) const;
    uint32_t folderOfFile(uint32_t file) const;

    std::vector<Folder> folders_;
    std::string folderNames_;
    // One value per file, in the order of their folders' ranges.
    ChunkedColumn<uint32_t> fileSize_;   // bytes, or kLarge
    ChunkedColumn<uint16_t> fileAccess_; // days since 1970 plus one; 0: none
    ChunkedColumn<uint8_t> fileKind_;    // FileKind and the flags
    // The names: a length byte, then the bytes; a 0 byte ends a block early.
    ChunkedColumn<char> fileNames_;
    ChunkedColumn<uint64_t> nameSteps_; // where names 0, 8, 16 ... begin
    SideTable largeSizes_;
    SideTable otherAllocated_;
};

class DiskTree::Builder {
public:
    Builder();
    void take(const WalkStep& step);
    // The tree; the builder is spent.
    std::unique_ptr<DiskTree> finish();

private:
    struct Linked {
        uint64_t dev;
        uint64_t ino;
        uint32_t file;
        uint32_t folder;
    };
    void enter(const WalkBatch& batch);
    void close();
    void addFile(std::string_view name, const FileFacts& facts);
    // Adds a file with several links, counted here, to its folder and every
    // folder above it.
    void countUp(uint32_t folder, uint32_t file);

    std::unique_ptr<DiskTree> tree_;
    std::vector<uint32_t> open_; // the branch being read
    std::vector<Linked> linked_;
    FileKindTable kinds_;
};

} // namespace quillon
