/*
 * Tests SortHeader, which ties a table header's columns to sort items. A title click first asks
 * whether sorting is allowed, then reports the column's item. showSorted places the arrow and the
 * menu ticks, and takeDirection reads and updates a stored per-item descending flag. HeaderFixture
 * wires a two-row, four-column view with one checkable action per item and callbacks that record
 * each requested sort.
 */
#include "scan/sortheader.h"
#include <QAction>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>
#include <array>
#include <vector>

namespace quillon {
namespace {

// Three items over four columns; column 1 sorts nothing.
enum class Fruit { Apple, Pear, Plum };
using FruitHeader = SortHeader<Fruit, 3>;
constexpr std::array<std::optional<Fruit>, 4> kItemAt{Fruit::Apple, std::nullopt, Fruit::Pear,
                                                      Fruit::Plum};

struct HeaderFixture {
    HeaderFixture() : model(2, 4) {
        view.setModel(&model);
        // Columns outside 0..3 map to no item, like column 1, so a click on them sorts nothing.
        header = new FruitHeader(view.horizontalHeader(), [](int column) {
            return column >= 0 && column < 4 ? kItemAt[static_cast<size_t>(column)] : std::nullopt;
        });
        for (QAction*& action : actions.values) {
            // The actions are parented to the view, which deletes them; actions only holds the
            // pointers.
            action = new QAction(&view);
            action->setCheckable(true);
        }
        header->setActions(actions);
        // The first callback gates every title click, and the second receives the clicked column's
        // item.
        header->onTitleClick([this] { return allowed; }, [this](Fruit item) { sorted.push_back(item); });
    }
    std::vector<bool> ticks() const {
        std::vector<bool> t;
        for (QAction* action : actions.values) t.push_back(action->isChecked());
        return t;
    }
    int arrow() const { return view.horizontalHeader()->sortIndicatorSection(); }
    Qt::SortOrder order() const { return view.horizontalHeader()->sortIndicatorOrder(); }

    // model is declared before view, so it is destroyed after it and the view never outlives the
    // model it shows.
    QStandardItemModel model;
    QTableView view;
    FruitHeader* header;
    PerItem<Fruit, QAction*, 3> actions;
    bool allowed = true;
    std::vector<Fruit> sorted;
};

TEST(SortHeader, TitleClicksSortTheirColumnsItemAndOnlyASortMovesTheArrow) {
    HeaderFixture f;
    // -1 is the header's section index when no arrow is shown.
    EXPECT_EQ(f.arrow(), -1);
    EXPECT_EQ(f.header->columnOf(Fruit::Pear), 2);

    emit f.view.horizontalHeader()->sectionClicked(3);
    EXPECT_EQ(f.sorted, std::vector<Fruit>{Fruit::Plum});
    // A click only asks for the sort; the arrow waits for showSorted.
    EXPECT_EQ(f.arrow(), -1) << "the click itself shows no arrow";

    f.header->showSorted(Fruit::Plum, true);
    EXPECT_EQ(f.arrow(), 3);
    // The true passed to showSorted means descending.
    EXPECT_EQ(f.order(), Qt::DescendingOrder);
    EXPECT_EQ(f.ticks(), (std::vector<bool>{false, false, true}));

    // A click through the header (which turns its arrow) on a column that
    // sorts nothing, and any click while sorting is not allowed, leave the
    // arrow where the last sort put it.
    f.view.horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
    // The header turned the arrow to column 1 itself, but column 1 has no item, so SortHeader puts
    // the arrow back on column 3.
    emit f.view.horizontalHeader()->sectionClicked(1);
    f.allowed = false;
    emit f.view.horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(f.sorted, std::vector<Fruit>{Fruit::Plum});
    EXPECT_EQ(f.arrow(), 3);
    EXPECT_EQ(f.order(), Qt::DescendingOrder);
}

TEST(SortHeader, TicksFollowTheCheckedItemAndAChoiceThatSortedNothingKeepsThem) {
    HeaderFixture f;
    f.header->reset(Fruit::Apple);
    EXPECT_EQ(f.ticks(), (std::vector<bool>{true, false, false}));
    f.actions[Fruit::Pear]->trigger(); // the menu toggles its own tick
    // keepTick puts the ticks back on the checked item, undoing the toggle that trigger made.
    f.header->keepTick();
    EXPECT_EQ(f.ticks(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(f.header->checked(), Fruit::Apple);
    // nullopt clears every tick.
    f.header->check(std::nullopt);
    EXPECT_EQ(f.ticks(), (std::vector<bool>{false, false, false}));
}

TEST(SortHeader, TakesTheDirectionAsItsChoiceSays) {
    HeaderFixture f;
    PerItem<Fruit, bool, 3> descending{{true, false, false}};
    // By default the stored flag is used as is, then inverted: Apple was descending, so it sorts
    // descending and is stored as ascending.
    EXPECT_TRUE(f.header->takeDirection(descending, Fruit::Apple));
    EXPECT_FALSE(descending[Fruit::Apple]);
    f.header->setChoice(SortChoice::InvertThenSort);
    // InvertThenSort flips first: Pear was ascending, is stored as descending and sorts that way.
    EXPECT_TRUE(f.header->takeDirection(descending, Fruit::Pear));
    EXPECT_TRUE(descending[Fruit::Pear]);
}

} // namespace
} // namespace quillon
