#pragma once
// What the disk map and the folder tree are drawn from: the folders and files
// of one walk with their sizes, without widgets. The tree of a walk
// implements it; tests give small made-up trees.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillon {

// Which size a folder or file counts: what it takes on the disk (its blocks,
// as `du` counts) or its length in bytes (as `du --apparent-size` does).
enum class SizeMeasure { Allocated, Apparent };

// The kinds of file the map colours apart.
enum class FileKind : uint8_t {
    Other,
    Image,
    Audio,
    Video,
    Document,
    Archive,
    Text,    // plain text and source code
    Program, // executables and libraries
    Special, // links, sockets, devices and pipes
};
inline constexpr int kFileKinds = 9;

// A folder or a file of the tree: folders and files are numbered apart.
struct MapNode {
    uint32_t index = 0;
    bool file = false;
    friend bool operator==(MapNode, MapNode) = default;
};

struct MapChild {
    MapNode node;
    int64_t size = 0; // in the measure asked for
    FileKind kind = FileKind::Other; // Other for a folder
};

class MapSource {
public:
    virtual ~MapSource() = default;
    // The folder the walk started from.
    virtual MapNode root() const = 0;
    // A file's size, or a folder's total with everything below it.
    virtual int64_t size(MapNode node, SizeMeasure measure) const = 0;
    // A folder's sub-folders and files, largest first (equal sizes in an
    // order of the source's own that does not change); `out` is replaced.
    // Nothing for a file.
    virtual void children(MapNode folder, SizeMeasure measure, std::vector<MapChild>& out) const = 0;
    // The folder a node lies in; nothing for the root.
    virtual std::optional<MapNode> parent(MapNode node) const = 0;
    virtual FileKind kind(MapNode node) const = 0;
    // The node's full path, as bytes.
    virtual std::string path(MapNode node) const = 0;
};

} // namespace quillon
