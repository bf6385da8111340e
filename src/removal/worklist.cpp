/*
 * Keeps the removal window's two lists of items, the deletion panel and the keep list, each sorted
 * by before(), plus the items a run has finished. setFiles fills the deletion panel and empties
 * the other two lists. move shifts chosen rows across while keeping both sorted. finishRun pairs
 * the engine's results with the deletion panel's items by path and moves all of them to
 * processed_; the remaining methods only read the panels.
 */
#include "removal/worklist.h"
#include "platform/filefacts.h"
#include "platform/paths.h"
#include <algorithm>
#include <deque>
#include <iterator>
#include <unordered_map>

namespace quillon {

namespace {

// The lists' order: as a person reads them (without case), the exact bytes
// breaking ties.
bool before(const RemovalItem& a, const RemovalItem& b) {
    // Example: "a.txt" sorts before "B.txt"; "A.txt" and "a.txt" compare equal here, so their
    // paths' bytes decide.
    const int order = a.text.compare(b.text, Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a.file.path < b.file.path;
}

RemovalItem itemFor(const SeenFile& file) {
    // The display text is made once here; size stays 0 until measured below.
    RemovalItem item{file, DisplayPath(file.path), 0, std::nullopt, std::nullopt};
    // The size recorded when found wins; otherwise the file is read now, and a folder or a failed
    // read leaves 0.
    if (file.seen) {
        item.size = file.seen->size;
    } else {
        FileFacts facts;
        if (ReadFileFacts(file.path, facts) && !(facts.attributes & faDirectory))
            item.size = facts.size;
    }
    return item;
}

} // namespace

void RemovalWorkList::setFiles(const std::vector<SeenFile>& files,
                               const std::vector<std::optional<SeenFile>>& kept) {
    // Clearing processed_ also drops the results of any earlier run.
    delete_.clear();
    keep_.clear();
    processed_.clear();
    delete_.reserve(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        delete_.push_back(itemFor(files[i]));
        // kept is matched by index before the sort, so each copy travels with its file; a kept
        // shorter than files leaves the rest with no copy.
        if (i < kept.size()) delete_.back().kept = kept[i];
    }
    // Stable, so items that compare equal (the same path handed over twice) keep their hand-over
    // order, which finishRun's in-turn results rely on.
    std::stable_sort(delete_.begin(), delete_.end(), before);
}

bool RemovalWorkList::linkable() const {
    const auto hasKept = [](const RemovalItem& item) { return item.kept.has_value(); };
    // The keep list counts too, so linking stays offered after files move there, though linkPairs
    // reads only the deletion panel.
    return std::any_of(delete_.begin(), delete_.end(), hasKept) ||
           std::any_of(keep_.begin(), keep_.end(), hasKept);
}

std::vector<LinkPair> RemovalWorkList::linkPairs() const {
    std::vector<LinkPair> pairs;
    for (const RemovalItem& item : delete_)
        if (item.kept) pairs.push_back(LinkPair{item.file, *item.kept});
    return pairs;
}

const std::vector<RemovalItem>& RemovalWorkList::items(RemovalPanel which) const {
    return which == RemovalPanel::Delete ? delete_ : keep_;
}

std::vector<RemovalItem>& RemovalWorkList::panel(RemovalPanel which) {
    return which == RemovalPanel::Delete ? delete_ : keep_;
}

std::vector<SeenFile> RemovalWorkList::files(RemovalPanel which) const {
    std::vector<SeenFile> out;
    out.reserve(items(which).size());
    for (const RemovalItem& item : items(which))
        out.push_back(item.file);
    return out;
}

std::vector<std::string> RemovalWorkList::paths(RemovalPanel which) const {
    std::vector<std::string> out;
    out.reserve(items(which).size());
    for (const RemovalItem& item : items(which))
        out.push_back(item.file.path);
    return out;
}

// Sums in double; folders and unmeasured files add 0.
double RemovalWorkList::savings() const {
    double total = 0;
    for (const RemovalItem& item : delete_)
        total += static_cast<double>(item.size);
    return total;
}

void RemovalWorkList::move(RemovalPanel from, std::vector<size_t> rows) {
    std::vector<RemovalItem>& source = panel(from);
    std::vector<RemovalItem>& target =
        panel(from == RemovalPanel::Delete ? RemovalPanel::Keep : RemovalPanel::Delete);
    // Sorted and unique, so a repeated index moves once and the single walk below meets rows in
    // order; indices past the panel's end are never matched.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty()) return;

    std::vector<RemovalItem> moving, staying;
    moving.reserve(rows.size());
    // The min keeps the subtraction from wrapping when more rows are given than the panel holds.
    staying.reserve(source.size() - std::min(rows.size(), source.size()));
    auto next = rows.begin();
    // One pass splits the panel; both parts keep the panel's order, so each stays sorted.
    for (size_t i = 0; i < source.size(); ++i) {
        if (next != rows.end() && *next == i) {
            moving.push_back(std::move(source[i]));
            ++next;
        } else {
            staying.push_back(std::move(source[i]));
        }
    }
    source = std::move(staying);
    // Both runs are in order already: one merge, not a sort per insertion.
    const size_t middle = target.size();
    std::move(moving.begin(), moving.end(), std::back_inserter(target));
    // Example: target {b, d} plus moving {a, c} merges to {a, b, c, d}; the merge is stable, so on
    // a tie the target's own item comes first.
    std::inplace_merge(target.begin(), target.begin() + static_cast<std::ptrdiff_t>(middle),
                       target.end(), before);
}

void RemovalWorkList::finishRun(const std::vector<FileResult>& results) {
    // A path listed twice takes its results in turn.
    std::unordered_map<std::string, std::deque<const FileResult*>> byPath;
    for (const FileResult& result : results)
        byPath[result.path].push_back(&result);
    for (RemovalItem& item : delete_) {
        const auto found = byPath.find(item.file.path);
        if (found != byPath.end() && !found->second.empty()) {
            item.result = *found->second.front();
            found->second.pop_front();
        }
        // Every item leaves the panel, reached or not; an item with no result left for its path
        // keeps an empty result, and the keep list is untouched.
        processed_.push_back(std::move(item));
    }
    delete_.clear();
}

} // namespace quillon
