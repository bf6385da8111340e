/*
 * Orders a list's store rows by one sort item. Size, the three dates (by day) and folder and type
 * ranks go through sortedByNumber, which pairs each row with its key and passes the pairs to
 * SortedByKey's stable sort. Names go through SortedByPath and are reversed when descending.
 */
#include "scan/sortrows.h"
#include <algorithm>

namespace quillon {

namespace {

// The rows of `order` by a number each row gives.
template <typename Key, typename KeyOf>
std::vector<uint32_t> sortedByNumber(const std::vector<uint32_t>& order, bool descending,
                                     KeyOf keyOf) {
    // Example: rows {5, 2, 9} with sizes 10, 30 and 10 give {2, 5, 9} descending and {5, 9, 2}
    // ascending, because equal keys keep their incoming order.
    std::vector<Keyed<Key>> keyed;
    keyed.reserve(order.size());
    for (uint32_t r : order) keyed.push_back({keyOf(r), r});
    return SortedByKey(keyed, descending);
}

} // namespace

std::vector<uint32_t> SortRows(const FileStore& store, const std::vector<uint32_t>& order,
                               SortItem item, bool descending, PathKey names) {
    switch (item) {
    case SortItem::Size:
        return sortedByNumber<int64_t>(order, descending,
                                       [&store](uint32_t r) { return store.row(r).size; });
    case SortItem::Date:
        return sortedByNumber<int64_t>(
            order, descending, [&store](uint32_t r) { return DayKey(store.row(r).modified); });
    case SortItem::AccessDate:
        return sortedByNumber<int64_t>(
            order, descending, [&store](uint32_t r) { return DayKey(store.row(r).accessed); });
    case SortItem::CreatedDate:
        return sortedByNumber<int64_t>(
            order, descending, [&store](uint32_t r) { return DayKey(store.row(r).created); });
    case SortItem::Folder: {
        // The ranks are computed once per call and looked up by each row's folder number.
        const std::vector<uint32_t> rank = FolderRanks(store);
        return sortedByNumber<uint32_t>(order, descending,
                                        [&](uint32_t r) { return rank[store.row(r).folder]; });
    }
    case SortItem::Name: {
        std::vector<uint32_t> sorted = SortedByPath(store, order, names);
        // Reversing the ascending result also reverses rows with equal names, unlike the stable
        // numeric sorts.
        if (descending) std::reverse(sorted.begin(), sorted.end());
        return sorted;
    }
    case SortItem::Type: {
        const std::vector<uint32_t> rank = TypeRanks(store.types());
        return sortedByNumber<uint32_t>(order, descending,
                                        [&](uint32_t r) { return rank[store.row(r).type]; });
    }
    }
    return order;
}

} // namespace quillon
