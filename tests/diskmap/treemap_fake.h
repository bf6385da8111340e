/*
 * Implements MapSource over two vectors, one of folders and one of files. A MapNode picks the
 * vector by its file flag and the slot by its index. Adding a folder or file appends it to its
 * vector and to its parent's child list. Each path is built from the parent's path, so the root
 * path given to the constructor prefixes every node. Sizes are worked out on each call, a folder's
 * recursively from its own size and its children, and children() sorts them largest first,
 * breaking ties by path.
 */
#pragma once
// A small made-up tree for the treemap's tests: folders and files added by
// hand, each file with its two sizes.
#include "diskmap/mapsource.h"
#include <algorithm>
#include <string>
#include <vector>

namespace quillon::test {

class FakeTree : public MapSource {
public:
    // Folder slot 0 is the root, with an empty path list of children and no parent.
    explicit FakeTree(std::string rootPath = "/data") { m_folders.push_back({std::move(rootPath), {}, {}}); }

    MapNode addFolder(MapNode parent, const std::string& name) {
        // The new node's index is the vector's size before the push, which is the slot the push
        // fills.
        const MapNode node{uint32_t(m_folders.size()), false};
        m_folders.push_back({m_folders[parent.index].path + "/" + name, parent, {}});
        m_folders[parent.index].children.push_back(node);
        return node;
    }
    // `apparent` below 0: the same as `allocated`.
    MapNode addFile(MapNode parent, const std::string& name, int64_t allocated,
                    FileKind kind = FileKind::Other, int64_t apparent = -1) {
        const MapNode node{uint32_t(m_files.size()), true};
        // A negative apparent size copies the allocated one, so addFile(p, "a", 400) records 400
        // for both measures.
        m_files.push_back({m_folders[parent.index].path + "/" + name, parent, allocated,
                           apparent < 0 ? allocated : apparent, kind});
        m_folders[parent.index].children.push_back(node);
        return node;
    }

    // What a folder takes itself, beyond what it holds (its own blocks).
    void setOwnSize(MapNode folder, int64_t size) { m_folders[folder.index].own = size; }

    MapNode root() const override { return {0, false}; }
    int64_t size(MapNode node, SizeMeasure measure) const override {
        if (node.file) {
            const File& f = m_files[node.index];
            return measure == SizeMeasure::Allocated ? f.allocated : f.apparent;
        }
        // A folder's size is its own blocks plus each child's size in the same measure, recursing
        // through subfolders.
        int64_t sum = m_folders[node.index].own;
        for (MapNode child : m_folders[node.index].children) sum += size(child, measure);
        return sum;
    }
    void children(MapNode folder, SizeMeasure measure, std::vector<MapChild>& out) const override {
        out.clear();
        if (folder.file) return;
        for (MapNode child : m_folders[folder.index].children) out.push_back({child, size(child, measure), kind(child)});
        // Equal sizes order by path string. For example, /data/f10 comes before /data/f2, because
        // the comparison is character by character.
        std::stable_sort(out.begin(), out.end(), [&](const MapChild& a, const MapChild& b) {
            return a.size != b.size ? a.size > b.size : path(a.node) < path(b.node);
        });
    }
    std::optional<MapNode> parent(MapNode node) const override {
        // Only folders can lack a parent, and only the root does.
        return node.file ? std::optional(m_files[node.index].parent) : m_folders[node.index].parent;
    }
    // Folders always report FileKind::Other.
    FileKind kind(MapNode node) const override { return node.file ? m_files[node.index].kind : FileKind::Other; }
    std::string path(MapNode node) const override {
        return node.file ? m_files[node.index].path : m_folders[node.index].path;
    }

private:
    struct Folder {
        std::string path;
        std::optional<MapNode> parent;
        std::vector<MapNode> children;
        int64_t own = 0;
    };
    struct File {
        std::string path;
        MapNode parent;
        int64_t allocated, apparent;
        FileKind kind;
    };
    std::vector<Folder> m_folders;
    std::vector<File> m_files;
};

} // namespace quillon::test
