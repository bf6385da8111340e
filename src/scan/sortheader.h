#pragma once
// What a grid's title row and its "Sort" menu do for a sort, for every grid
// that sorts by items of a closed set: the item a title click sorts by, the
// direction taken from the item's stored flag as a SortChoice says, the arrow
// on the sorted column and the tick on the sorted item.
#include "scan/sortkeys.h"
#include <QObject>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QHeaderView;

namespace quillon {

// The part that does not know the items: the arrow, the ticks by index and
// the title clicks. Lives as long as its header (a child of it).
class SortHeaderBase : public QObject {
public:
    // The titles become clickable and show no arrow.
    explicit SortHeaderBase(QHeaderView* header);

    // The arrow on a column in a direction; nothing: no arrow.
    void showArrow(std::optional<int> column, bool descending);

protected:
    // Every title click first puts back the arrow the header turned (only a
    // sort may move it), then hands the column on.
    void onClick(std::function<void(int column)> clicked);
    void tick(std::optional<size_t> index);
    int columnCount() const;

    std::vector<QAction*> actions_; // the menu's items by item index

private:
    QHeaderView* header_;
    std::optional<int> arrowColumn_;
    bool arrowDescending_ = false;
};

template <typename Item, size_t N> class SortHeader : public SortHeaderBase {
public:
    using Directions = PerItem<Item, bool, N>;

    // `itemAt` gives the item a column sorts by; nothing for a column that
    // sorts nothing.
    SortHeader(QHeaderView* header, std::function<std::optional<Item>(int column)> itemAt)
        : SortHeaderBase(header), itemAt_(std::move(itemAt)) {}

    void setChoice(SortChoice choice) { choice_ = choice; }
    // The menu's items, ticked as check() says.
    void setActions(const PerItem<Item, QAction*, N>& actions) {
        actions_.assign(actions.values.begin(), actions.values.end());
        check(checked_);
    }
    // A title click sorts its column's item through `sortBy` while `allowed`
    // says so.
    void onTitleClick(std::function<bool()> allowed, std::function<void(Item)> sortBy) {
        onClick([this, allowed = std::move(allowed), sortBy = std::move(sortBy)](int column) {
            if (!allowed()) return;
            if (const std::optional<Item> item = itemAt_(column)) sortBy(*item);
        });
    }

    // The direction a sort of `item` the user chose goes in; its stored flag
    // is left as the next choice of the item finds it.
    bool takeDirection(Directions& directions, Item item) const {
        return TakeSortDirection(directions[item], choice_);
    }

    // The first column that sorts by `item`; nothing when none does.
    std::optional<int> columnOf(Item item) const {
        for (int c = 0; c < columnCount(); ++c)
            if (itemAt_(c) == item) return c;
        return std::nullopt;
    }
    // The rows are in `item`'s order: its column's arrow and its tick say so.
    void showSorted(Item item, bool descending) {
        showArrow(columnOf(item), descending);
        check(item);
    }
    // A new list: no arrow, `item` ticked.
    void reset(std::optional<Item> item) {
        showArrow(std::nullopt, false);
        check(item);
    }
    // Ticks one item (nothing: none).
    void check(std::optional<Item> item) {
        checked_ = item;
        tick(item ? std::optional(static_cast<size_t>(*item)) : std::nullopt);
    }
    std::optional<Item> checked() const { return checked_; }
    // A choice that sorted nothing: the tick its menu item toggled goes back.
    void keepTick() { check(checked_); }

private:
    std::function<std::optional<Item>(int column)> itemAt_;
    SortChoice choice_ = SortChoice::SortThenInvert;
    std::optional<Item> checked_;
};

} // namespace quillon
