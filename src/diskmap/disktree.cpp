/*
 * Builds and queries a compact tree of a walked drive. Folders sit in one vector linked by parent,
 * first child and next sibling. Files sit in columns indexed by file number, and sizes too large
 * for 32 bits and allocations other than whole 4096-byte blocks go in side tables sorted by file.
 * The Builder takes walk steps: each Enter adds a folder with its files, and each leave closes the
 * innermost open folder and adds its totals to its parent. finish closes what is left and counts
 * each file with several links once per device and inode. Queries address nodes by MapNode, an
 * index plus a file flag.
 */
#include "diskmap/disktree.h"
#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace quillon {

namespace {

// Access dates are kept as days since 1 January 1970, plus one (0: none):
// the tree shows and sorts them by the day.
constexpr double kDaysBefore1970 = 25569; // 30 December 1899 to 1 January 1970

// floor drops the time of day, and day 1 is 1 January 1970: 25570.75 gives 25570 - 25569 + 1 = 2.
// Earlier dates become 1, and later ones stop at 65535.
uint16_t AccessDay(DateTime accessed) {
    if (accessed == kNoDate) return 0;
    const double day = std::floor(accessed) - kDaysBefore1970 + 1;
    return static_cast<uint16_t>(std::clamp(day, 1.0, 65535.0));
}

DateTime AccessDate(uint16_t day) {
    // The day comes back as midnight, so any time of day is lost.
    return day == 0 ? kNoDate : static_cast<DateTime>(day - 1) + kDaysBefore1970;
}

constexpr int64_t kBlock = 4096;

// Rounds up to whole 4096-byte blocks: 5000 gives 8192, and 4096 and 0 stay as they are.
int64_t RoundedUp(int64_t size) { return (size + kBlock - 1) / kBlock * kBlock; }

} // namespace

// ---------------------------------------------------------------------------
// DiskTree

int64_t DiskTree::lookUp(const SideTable& table, uint32_t file) {
    // Binary search on the file number. addFile appends entries in file order, so the tables are
    // already sorted. A file without an entry gives 0.
    const auto found = std::lower_bound(table.begin(), table.end(), file,
                                        [](const auto& entry, uint32_t f) { return entry.first < f; });
    return found != table.end() && found->first == file ? found->second : 0;
}

int64_t DiskTree::fileApparent(uint32_t file) const {
    const uint32_t value = fileSize_[file];
    // kLarge marks a size kept in largeSizes_ instead of the column.
    return value == kLarge ? lookUp(largeSizes_, file) : value;
}

int64_t DiskTree::fileAllocated(uint32_t file) const {
    // kRounded means the allocation equals the size rounded up to blocks, so it was not stored.
    if (fileKind_[file] & kRounded) return RoundedUp(fileApparent(file));
    return lookUp(otherAllocated_, file);
}

uint32_t DiskTree::folderOfFile(uint32_t file) const {
    // Folders take their files in the order they are numbered: the file's
    // folder is the last one whose range starts at or before it.
    const auto after = std::upper_bound(folders_.begin(), folders_.end(), file,
                                        [](uint32_t f, const Folder& folder) { return f < folder.firstFile; });
    // Files are numbered folder by folder, so firstFile never decreases along folders_. Choosing
    // the last folder that starts at or before the file skips empty folders that share the same
    // firstFile.
    return static_cast<uint32_t>(after - folders_.begin() - 1);
}

int64_t DiskTree::size(MapNode node, SizeMeasure measure) const {
    if (!node.file) {
        const Folder& folder = folders_[node.index];
        return measure == SizeMeasure::Allocated ? folder.allocated : folder.apparent;
    }
    // Files with several links that were not chosen to count have size 0, so a folder's children
    // add up to its own size.
    if (fileKind_[node.index] & kUncounted) return 0;
    return measure == SizeMeasure::Allocated ? fileAllocated(node.index) : fileApparent(node.index);
}

bool DiskTree::hasChildren(MapNode node) const {
    if (node.file) return false;
    const Folder& folder = folders_[node.index];
    return folder.firstChild != kNone || folder.fileCount > 0;
}

void DiskTree::unsortedChildren(MapNode folder, std::vector<MapNode>& out) const {
    out.clear();
    if (folder.file) return;
    const Folder& f = folders_[folder.index];
    // Subfolders come out in reverse order of entry, since enter puts each new folder at the front
    // of its parent's list.
    for (uint32_t child = f.firstChild; child != kNone; child = folders_[child].nextSibling)
        out.push_back(MapNode{child, false});
    for (uint32_t i = 0; i < f.fileCount; ++i) out.push_back(MapNode{f.firstFile + i, true});
}

void DiskTree::children(MapNode folder, SizeMeasure measure, std::vector<MapChild>& out) const {
    out.clear();
    if (folder.file) return;
    std::vector<MapNode> nodes;
    unsortedChildren(folder, nodes);
    out.reserve(nodes.size());
    for (const MapNode node : nodes)
        out.push_back(MapChild{node, size(node, measure), node.file ? kind(node) : FileKind::Other});
    // Equal sizes (common among allocated sizes, whole blocks) keep the walk's
    // order, folders first: a name looked up per comparison would cost the
    // map most of its time.
    std::sort(out.begin(), out.end(), [](const MapChild& a, const MapChild& b) {
        // Largest first. On equal sizes folders come before files, then lower index first.
        if (a.size != b.size) return a.size > b.size;
        if (a.node.file != b.node.file) return !a.node.file;
        return a.node.index < b.node.index;
    });
}

std::optional<MapNode> DiskTree::parent(MapNode node) const {
    if (node.file) return MapNode{folderOfFile(node.index), false};
    const uint32_t up = folders_[node.index].parent;
    if (up == kNone) return std::nullopt;
    return MapNode{up, false};
}

FileKind DiskTree::kind(MapNode node) const {
    if (!node.file) return FileKind::Other;
    return static_cast<FileKind>(fileKind_[node.index] & kKindBits);
}

std::string_view DiskTree::name(MapNode node) const {
    if (!node.file) {
        const Folder& folder = folders_[node.index];
        // The first folder entered holds the whole path given to the walk; nested folders hold
        // only their last component.
        return std::string_view(folderNames_).substr(folder.nameOffset, folder.nameLength);
    }
    // From the nearest kept place, name by name; a 0 byte sends to the next block.
    constexpr uint64_t kChunk = ChunkedColumn<char>::kChunk;
    // nameSteps_ holds where every kNameStep-th name starts. The loop walks forward from there,
    // one length byte plus name at a time.
    uint64_t at = nameSteps_[node.index / kNameStep];
    for (uint32_t i = node.index - node.index % kNameStep;; ++i) {
        while (fileNames_[at] == '\0') at = (at / kChunk + 1) * kChunk;
        const auto length = static_cast<unsigned char>(fileNames_[at]);
        if (i == node.index) return std::string_view(fileNames_.at(at) + 1, length);
        at += 1 + length;
    }
}

std::string DiskTree::path(MapNode node) const {
    std::vector<std::string_view> parts;
    // Collects names from the node up to the top folder, which has no parent.
    for (std::optional<MapNode> at = node; at; at = parent(*at)) parts.push_back(name(*at));
    std::string text(parts.back());
    for (auto it = parts.rbegin() + 1; it != parts.rend(); ++it) {
        // Adds a '/' only where the text does not already end in one: a top name "/" then "home"
        // gives "/home".
        if (text.empty() || text.back() != '/') text.push_back('/');
        text.append(*it);
    }
    return text;
}

// A folder's count covers counted files in its whole subtree, and a file counts as 1.
int64_t DiskTree::files(MapNode node) const { return node.file ? 1 : folders_[node.index].files; }

int64_t DiskTree::subfolders(MapNode node) const {
    return node.file ? 0 : folders_[node.index].subfolders;
}

DateTime DiskTree::latestAccess(MapNode node) const {
    return AccessDate(node.file ? fileAccess_[node.index] : folders_[node.index].latest);
}

std::optional<FolderId> DiskTree::folderId(MapNode node) const {
    if (node.file) return std::nullopt;
    const Folder& folder = folders_[node.index];
    FolderId id;
    id.dev = static_cast<dev_t>(folder.dev);
    id.ino = static_cast<ino_t>(folder.ino);
    return id;
}

size_t DiskTree::memoryBytes() const {
    // Uses capacities, so memory that is reserved but unused is counted too.
    const size_t side = (largeSizes_.capacity() + otherAllocated_.capacity()) * sizeof(SideTable::value_type);
    return folders_.capacity() * sizeof(Folder) + folderNames_.capacity() + fileSize_.bytes() +
           fileAccess_.bytes() + fileKind_.bytes() + fileNames_.bytes() + nameSteps_.bytes() + side;
}

// ---------------------------------------------------------------------------
// DiskTree::Builder

DiskTree::Builder::Builder() : tree_(std::make_unique<DiskTree>()) {}

void DiskTree::Builder::take(const WalkStep& step) {
    // A leave step with no open folder is ignored.
    if (step.kind == WalkStep::Kind::Enter) enter(*step.batch);
    else if (!open_.empty()) close();
}

void DiskTree::Builder::enter(const WalkBatch& batch) {
    DiskTree& t = *tree_;
    const auto index = static_cast<uint32_t>(t.folders_.size());
    Folder folder;
    std::string_view name = batch.folder;
    if (!open_.empty()) {
        // Only the first folder entered keeps the full path; the others keep the text after the
        // last '/'.
        name = name.substr(name.rfind('/') + 1);
        folder.parent = open_.back();
        Folder& up = t.folders_[open_.back()];
        // The new folder is put at the front of its parent's child list.
        folder.nextSibling = up.firstChild;
        up.firstChild = index;
    }
    folder.nameOffset = static_cast<uint32_t>(t.folderNames_.size());
    folder.nameLength = static_cast<uint32_t>(name.size());
    t.folderNames_.append(name);
    folder.dev = batch.id.dev;
    folder.ino = batch.id.ino;
    folder.apparent = batch.own.bytes;
    folder.allocated = batch.own.allocated;
    // Files of this batch get the next numbers, so each folder's files form one range that starts
    // here.
    folder.firstFile = static_cast<uint32_t>(t.fileSize_.size());
    for (const WalkFile& file : batch.files) {
        const FileFacts& facts = file.facts;
        // Files with more than one link stay out of the totals here. addFile marks them uncounted,
        // and finish counts one name of each.
        if (facts.links > 1) {
            linked_.push_back(Linked{facts.device, facts.inode,
                                     static_cast<uint32_t>(t.fileSize_.size()), index});
        } else {
            folder.apparent += facts.size;
            folder.allocated += facts.allocated;
            ++folder.files;
            folder.latest = std::max(folder.latest, AccessDay(facts.accessed));
        }
        addFile(batch.name(file), facts);
    }
    folder.fileCount = static_cast<uint32_t>(t.fileSize_.size()) - folder.firstFile;
    t.folders_.push_back(folder);
    open_.push_back(index);
}

void DiskTree::Builder::addFile(std::string_view name, const FileFacts& facts) {
    DiskTree& t = *tree_;
    const auto file = static_cast<uint32_t>(t.fileSize_.size());
    // Sizes from 0 to kLarge - 1 are stored directly; larger and negative sizes go to largeSizes_.
    if (facts.size >= 0 && facts.size < kLarge) {
        t.fileSize_.push_back(static_cast<uint32_t>(facts.size));
    } else {
        t.fileSize_.push_back(kLarge);
        t.largeSizes_.emplace_back(file, facts.size);
    }
    auto kind = static_cast<uint8_t>(kinds_.kindOf(name, facts.mode));
    if (facts.allocated == RoundedUp(facts.size)) kind |= kRounded;
    else t.otherAllocated_.emplace_back(file, facts.allocated);
    if (facts.links > 1) kind |= kUncounted;
    t.fileKind_.push_back(kind);
    t.fileAccess_.push_back(AccessDay(facts.accessed));
    // A name never crosses a block of the column, so it reads as one piece.
    name = name.substr(0, 255);
    constexpr size_t kChunk = ChunkedColumn<char>::kChunk;
    // When the rest of the chunk cannot hold the length byte and the name, it is padded with
    // zeros. For example, with 3 bytes left, a 4-byte name needs 5, so the name starts in the next
    // chunk.
    const size_t room = kChunk - t.fileNames_.size() % kChunk;
    if (room < name.size() + 1)
        for (size_t i = 0; i < room; ++i) t.fileNames_.push_back('\0');
    // The step is recorded after padding, so it points at the name's length byte.
    if (file % kNameStep == 0) t.nameSteps_.push_back(t.fileNames_.size());
    t.fileNames_.push_back(static_cast<char>(name.size()));
    for (const char c : name) t.fileNames_.push_back(c);
}

void DiskTree::Builder::close() {
    DiskTree& t = *tree_;
    const uint32_t index = open_.back();
    open_.pop_back();
    // Closing the top folder has no parent to add to.
    if (open_.empty()) return;
    const Folder& done = t.folders_[index];
    Folder& up = t.folders_[open_.back()];
    up.apparent += done.apparent;
    up.allocated += done.allocated;
    up.files += done.files;
    // The parent gains this folder plus every folder below it.
    up.subfolders += 1 + done.subfolders;
    up.latest = std::max(up.latest, done.latest);
}

void DiskTree::Builder::countUp(uint32_t folder, uint32_t file) {
    DiskTree& t = *tree_;
    // Clearing the flag makes size() count this file.
    t.fileKind_[file] = static_cast<uint8_t>(t.fileKind_[file] & ~kUncounted);
    const int64_t apparent = t.fileApparent(file);
    const int64_t allocated = t.fileAllocated(file);
    const uint16_t accessed = t.fileAccess_[file];
    // Adds the file to every folder up to the top, because close has already rolled up the totals
    // along that chain.
    for (uint32_t at = folder; at != kNone; at = t.folders_[at].parent) {
        Folder& f = t.folders_[at];
        f.apparent += apparent;
        f.allocated += allocated;
        ++f.files;
        f.latest = std::max(f.latest, accessed);
    }
}

std::unique_ptr<DiskTree> DiskTree::Builder::finish() {
    // A walk that stopped early leaves folders open: they end here.
    while (!open_.empty()) close();
    // Of all the names of one file, the one in the folder whose path comes
    // first in byte order counts.
    std::unordered_map<uint32_t, std::string> paths;
    const auto pathOf = [&](uint32_t folder) -> const std::string& {
        auto [it, added] = paths.try_emplace(folder);
        if (added) it->second = tree_->path(MapNode{folder, false});
        return it->second;
    };
    // Sorting puts the names of one device and inode next to each other, ordered by folder path
    // (computed once per folder) and then by file number. The first of each group is counted.
    std::sort(linked_.begin(), linked_.end(), [&](const Linked& a, const Linked& b) {
        if (a.dev != b.dev) return a.dev < b.dev;
        if (a.ino != b.ino) return a.ino < b.ino;
        if (a.folder == b.folder) return a.file < b.file;
        return pathOf(a.folder) < pathOf(b.folder);
    });
    for (size_t i = 0; i < linked_.size(); ++i) {
        if (i > 0 && linked_[i - 1].dev == linked_[i].dev && linked_[i - 1].ino == linked_[i].ino)
            continue;
        countUp(linked_[i].folder, linked_[i].file);
    }
    // Swapping with an empty vector frees the list's memory, not just its contents.
    std::vector<Linked>().swap(linked_);
    tree_->folders_.shrink_to_fit();
    tree_->folderNames_.shrink_to_fit();
    tree_->largeSizes_.shrink_to_fit();
    tree_->otherAllocated_.shrink_to_fit();
    return std::move(tree_);
}

} // namespace quillon
