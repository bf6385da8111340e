#pragma once
// What the list sorts share: a row's key paired with the row, sorted stably in
// either direction, the day a date sorts by, and the direction a sort the user
// chose goes in.
#include "platform/clock.h"
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillon {

// One value per item of a sort menu's closed set, indexed by the item.
template <typename Item, typename T, size_t N> struct PerItem {
    std::array<T, N> values{};
    T& operator[](Item item) { return values[static_cast<size_t>(item)]; }
    const T& operator[](Item item) const { return values[static_cast<size_t>(item)]; }
};

template <typename Key> struct Keyed {
    Key key;
    uint32_t row;
};

// The rows by their keys; equal keys keep the order they came in.
template <typename Key>
std::vector<uint32_t> SortedByKey(std::vector<Keyed<Key>>& keyed, bool descending) {
    if (descending)
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const Keyed<Key>& a, const Keyed<Key>& b) { return b.key < a.key; });
    else
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const Keyed<Key>& a, const Keyed<Key>& b) { return a.key < b.key; });
    std::vector<uint32_t> order(keyed.size());
    for (size_t i = 0; i < keyed.size(); ++i) order[i] = keyed[i].row;
    return order;
}

// The day a date sorts by; an empty date cell sorts as 1 January 1900.
inline int64_t DayKey(DateTime value) {
    static const int64_t kEmptyDay = DayNumber(EncodeDateTime(1900, 1, 1));
    return value == kNoDate ? kEmptyDay : DayNumber(value);
}

// How a sort the user chooses (menu item, title click) uses its item's
// stored direction.
enum class SortChoice {
    SortThenInvert, // sort in the stored direction, then invert it (the finders)
    InvertThenSort, // invert the stored direction, then sort in it (the folder browser)
};

// The direction (true: descending) a sort the user chose goes in, from its
// item's stored flag; the flag is left as the item's next choice finds it.
inline bool TakeSortDirection(bool& storedDescending, SortChoice choice) {
    const bool before = storedDescending;
    storedDescending = !storedDescending;
    return choice == SortChoice::SortThenInvert ? before : storedDescending;
}

} // namespace quillon
