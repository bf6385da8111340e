#pragma once
// The marks of a result list, without widgets: a byte per store row, the
// marked paths in marking order with what each file was when it was found,
// and the count and bytes of the marked files.
#include "platform/resolver.h"
#include "scan/filestore.h"
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillon {

// The size of the file at `path` as it is now; nothing when it has gone or
// is a folder. Marking counts with it, and the grid's Open, View and Details
// ask it whether the file is still there.
std::optional<int64_t> FileSizeNow(const std::string& path);

class MarkLedger {
public:
    // A new store: every mark and total goes.
    void setStore(const FileStore* store);
    // No marks, no totals, and the room the marks took given back.
    void clear();

    bool isMarked(uint32_t storeRow) const {
        return storeRow < marks_.size() && marks_[storeRow] != 0;
    }
    // Toggles a row's mark and says whether it is marked now (false for a row
    // the store does not hold). The file is looked up afresh: the totals use
    // its size now, and a file that has gone changes its mark but not the
    // totals.
    bool toggle(uint32_t storeRow);
    // Marks exactly these rows, in this order (a row given twice once);
    // every other row unmarked.
    void markOnly(const std::vector<uint32_t>& storeRows);
    void unmarkAll();

    // The marked paths in marking order.
    const std::vector<std::string>& paths() const { return paths_; }
    // The marked files in marking order with what each was when it was
    // found, for the removal window.
    std::vector<SeenFile> markedFiles() const;
    int64_t count() const { return count_; }
    int64_t bytes() const { return bytes_; }

private:
    void forgetMarkedFiles();

    const FileStore* store_ = nullptr;
    std::vector<uint8_t> marks_;        // by store row; grows on the first mark
    std::vector<std::string> paths_;    // marked paths in marking order
    std::vector<FileIdentity> seen_;    // beside paths_, entry for entry
    int64_t count_ = 0;
    int64_t bytes_ = 0;
};

} // namespace quillon
