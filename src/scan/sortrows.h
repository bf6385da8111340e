#pragma once
// The sorts of a result list: the items a finder's "Sort" menu offers and the
// order of a list's rows by one of them, in either direction. No widgets.
#include "scan/filestore.h"
#include "scan/pathorder.h"
#include "scan/sortkeys.h"
#include <array>
#include <cstdint>
#include <vector>

namespace quillon {

// The sort items of the options menu. The first five make the menu unless a
// finder gives its own (setSortMenu); Date is the modification date.
enum class SortItem { Size, Date, AccessDate, Name, Type, CreatedDate, Folder };
inline constexpr int kSortItems = 7;
inline constexpr std::array<SortItem, kSortItems> kAllSortItems{
    SortItem::Size, SortItem::Date,        SortItem::AccessDate, SortItem::Name,
    SortItem::Type, SortItem::CreatedDate, SortItem::Folder};

template <typename T> using PerSortItem = PerItem<SortItem, T, kSortItems>;

// One direction flag per sort item, living for the whole program run (each
// finder keeps its own set). Size and the dates start descending.
struct SortDirections {
    PerSortItem<bool> descending{{true, true, true, false, false, true, false}};
};

// The store rows of `order` sorted by `item`. Sizes and dates (by day, an
// empty date as 1 January 1900), types and folders (texts folded) keep the
// order equal keys came in, in either direction. Name sorts by `names`
// (whole paths or names alone, folded); descending it is the ascending order
// reversed, equal names included.
std::vector<uint32_t> SortRows(const FileStore& store, const std::vector<uint32_t>& order,
                               SortItem item, bool descending,
                               PathKey names = PathKey::FullPath);

} // namespace quillon
