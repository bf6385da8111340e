#pragma once
// The removal window's work, without widgets: the files handed to it, each
// with what it was when found, on the deletion panel or on the NON-DELETE
// list, and after a run what became of each. The window shows the two lists
// and asks this class; it never reads a file back out of its list.
#include "platform/resolver.h"
#include "removal/engine.h"
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillon {

enum class RemovalPanel { Delete, Keep };

struct RemovalItem {
    SeenFile file;
    QString text;     // as shown: the path made readable, once
    int64_t size = 0; // what it occupies, for the savings shown
    // After a run: what became of it; none when the run never reached it.
    std::optional<FileResult> result;
    // A copy among equal contents: the copy of its group that stays, which it
    // may be replaced by a link to.
    std::optional<SeenFile> kept;
};

class RemovalWorkList {
public:
    // Every file goes to the deletion panel. A file without what it was when
    // found is measured now (a folder counts nothing).
    // `kept`, when given, is beside `files`: the copy each may be linked to.
    void setFiles(const std::vector<SeenFile>& files,
                  const std::vector<std::optional<SeenFile>>& kept = {});
    // Whether any file handed over may be replaced by a link.
    bool linkable() const;
    // The deletion panel's files that have a copy to link to, with it.
    std::vector<LinkPair> linkPairs() const;

    // A panel's files in the lists' order: the shown text without case, then
    // the bytes.
    const std::vector<RemovalItem>& items(RemovalPanel panel) const;
    size_t count(RemovalPanel panel) const { return items(panel).size(); }
    std::vector<SeenFile> files(RemovalPanel panel) const;
    std::vector<std::string> paths(RemovalPanel panel) const;
    // What the files on the deletion panel occupy.
    double savings() const;

    // Moves rows (indices into the panel's order) to the other panel; both
    // stay in the lists' order.
    void move(RemovalPanel from, std::vector<size_t> rows);

    // A run over the deletion panel has ended with these results (in the
    // engine's order): each file of the panel takes the result given for its
    // path, and the panel's files leave it for processed().
    void finishRun(const std::vector<FileResult>& results);
    const std::vector<RemovalItem>& processed() const { return processed_; }

private:
    std::vector<RemovalItem>& panel(RemovalPanel which);

    std::vector<RemovalItem> delete_;
    std::vector<RemovalItem> keep_;
    std::vector<RemovalItem> processed_;
};

} // namespace quillon
