/*
 * Keeps marks as one byte per store row and, beside them, the marked paths and identities in
 * marking order plus a running count and byte total. toggle keeps all of these in step; markOnly
 * resets them and toggles each row, unmarkAll and clear reset them.
 */
#include "scan/markledger.h"
#include "platform/filefacts.h"
#include <algorithm>

namespace quillon {

std::optional<int64_t> FileSizeNow(const std::string& path) {
    FileFacts facts;
    // An empty path, a failed lookup or a folder give no size.
    if (path.empty() || !ReadFileFacts(path, facts) || (facts.attributes & faDirectory))
        return std::nullopt;
    return facts.size;
}

void MarkLedger::setStore(const FileStore* store) {
    store_ = store;
    clear();
}

void MarkLedger::clear() {
    // Swapping with an empty vector frees the bytes, where unmarkAll only zeroes them and keeps
    // their room.
    std::vector<uint8_t>().swap(marks_);
    forgetMarkedFiles();
}

void MarkLedger::forgetMarkedFiles() {
    paths_.clear();
    seen_.clear();
    count_ = 0;
    bytes_ = 0;
}

bool MarkLedger::toggle(uint32_t storeRow) {
    if (!store_ || storeRow >= store_->size()) return false;
    const bool marking = !isMarked(storeRow);
    // The bytes grow only when a mark is set, to at least the store's size: with 10 rows, a first
    // mark on row 3 gives 10 bytes; an unmark past the end needs no room.
    if (marking && storeRow >= marks_.size())
        marks_.resize(std::max<size_t>(storeRow + 1, store_->size()), 0);
    marks_[storeRow] = marking ? 1 : 0;

    std::string path = store_->path(storeRow);
    // The size is read from disk at each toggle, not taken from the store.
    if (const std::optional<int64_t> size = FileSizeNow(path)) {
        bytes_ += marking ? *size : -*size;
        count_ += marking ? 1 : -1;
    }
    if (marking) {
        paths_.push_back(std::move(path));
        seen_.push_back(store_->identity(storeRow));
    } else {
        // Paths compare exactly: two names differing only in case are two files.
        const auto it = std::find(paths_.begin(), paths_.end(), path);
        if (it != paths_.end()) {
            // seen_ loses the entry at the same index as paths_, keeping the two lists parallel.
            seen_.erase(seen_.begin() + (it - paths_.begin()));
            paths_.erase(it);
        }
    }
    return marking;
}

void MarkLedger::markOnly(const std::vector<uint32_t>& storeRows) {
    unmarkAll();
    paths_.reserve(storeRows.size());
    seen_.reserve(storeRows.size());
    // The isMarked check makes a row given twice marked once, since a second toggle would unmark
    // it.
    for (uint32_t r : storeRows)
        if (!isMarked(r)) toggle(r);
}

void MarkLedger::unmarkAll() {
    std::fill(marks_.begin(), marks_.end(), uint8_t(0));
    forgetMarkedFiles();
}

std::vector<SeenFile> MarkLedger::markedFiles() const {
    std::vector<SeenFile> files;
    files.reserve(paths_.size());
    for (size_t i = 0; i < paths_.size(); ++i) files.push_back(SeenFile{paths_[i], seen_[i]});
    return files;
}

} // namespace quillon
