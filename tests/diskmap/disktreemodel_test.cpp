// The folder tree's rows: made when asked, sorted by every column, a sort
// keeping the rows a view holds on to.
#include "diskmap/disktreesearch.h"
#include "diskmap/disktreemodel.h"
#include "shell/routines.h"
#include "support/world.h"
#include <QPersistentModelIndex>
#include <algorithm>
#include <gtest/gtest.h>

namespace quillon {
namespace {

// Sizes far apart, so a folder's own entry never changes their order.
std::unique_ptr<DiskTree> SmallTree(const test::TestWorld& world) {
    // Searches only the world's r folder and returns the first tree of the result, or nullptr when
    // the result holds none.
    DiskTreeCriteria criteria;
    criteria.roots = {world.path("r")};
    DiskTreeSearch search(criteria);
    DiskTreeResult result = search.run();
    return result.trees.empty() ? nullptr : std::move(result.trees.front());
}

// The bytes written make r's entries total 50,000 for big, 20,100 for mid (20,000 plus 100),
// 10,000 for a.txt and 10 for z.txt. Those totals are what the size, bar and percent cases below
// order by.
struct ModelWorld {
    test::TestWorld world;
    DiskTreeModel model;
    ModelWorld() {
        world.makeFile("r/big/f", 50'000);
        world.makeFile("r/mid/g", 20'000);
        world.makeFile("r/mid/h", 100);
        world.makeFile("r/a.txt", 10'000);
        world.makeFile("r/z.txt", 10);
        std::vector<std::unique_ptr<DiskTree>> trees;
        trees.push_back(SmallTree(world));
        model.setTrees(std::move(trees));
    }
    // The model's only top-level row is r itself, so r's entries are the children of this index.
    QModelIndex top() const { return model.index(0, 0); }
    QStringList names(const QModelIndex& parent) const {
        QStringList list;
        // Reads column 0 of each row under parent in model order. Asking rowCount for a parent is
        // what makes that level's rows.
        for (int r = 0; r < model.rowCount(parent); ++r) list << model.cellText(model.index(r, 0, parent));
        return list;
    }
};

TEST(DiskTreeModelTest, RowsSortByEveryColumnInBothDirections) {
    struct Case {
        TreeColumn column;
        Qt::SortOrder order;
        QStringList names;
    };
    // mid holds two files and big one, so Files descending puts mid first. No row has a subfolder,
    // so Subfolders leaves every key equal and the rows fall to name order.
    const Case cases[] = {
        {TreeColumn::Size, Qt::DescendingOrder, {"big", "mid", "a.txt", "z.txt"}},
        {TreeColumn::Size, Qt::AscendingOrder, {"z.txt", "a.txt", "mid", "big"}},
        {TreeColumn::Bar, Qt::DescendingOrder, {"big", "mid", "a.txt", "z.txt"}},
        {TreeColumn::Percent, Qt::AscendingOrder, {"z.txt", "a.txt", "mid", "big"}},
        {TreeColumn::Name, Qt::AscendingOrder, {"a.txt", "big", "mid", "z.txt"}},
        {TreeColumn::Name, Qt::DescendingOrder, {"z.txt", "mid", "big", "a.txt"}},
        // Files have no count of their own: equal keys stay in name order.
        {TreeColumn::Files, Qt::DescendingOrder, {"mid", "big", "a.txt", "z.txt"}},
        {TreeColumn::Subfolders, Qt::AscendingOrder, {"a.txt", "big", "mid", "z.txt"}},
    };
    ModelWorld w;
    ASSERT_EQ(w.model.rowCount(), 1);
    EXPECT_EQ(w.model.cellText(w.top()), DisplayPath(w.world.path("r")));
    // Every case sorts the same model in turn, so each sort starts from the previous case's order.
    // The Files case follows Name descending, which had z.txt before a.txt, yet expects a.txt
    // first: ties go by name, not by the order the rows were in.
    for (const Case& c : cases) {
        // Labels any failure with the column's header title, since the case itself has no name.
        SCOPED_TRACE(w.model.headerData(static_cast<int>(c.column), Qt::Horizontal, Qt::DisplayRole)
                         .toString()
                         .toStdString());
        w.model.sort(static_cast<int>(c.column), c.order);
        EXPECT_EQ(w.names(w.top()), c.names);
    }
}

TEST(DiskTreeModelTest, LevelsAreMadeOnDemandAndSortsKeepTheRowsHeld) {
    ModelWorld w;
    const QModelIndex top = w.top();
    // Before any sort, r's entries come largest first.
    ASSERT_EQ(w.names(top), (QStringList{"big", "mid", "a.txt", "z.txt"}));
    const QModelIndex mid = w.model.index(1, 0, top);
    EXPECT_TRUE(w.model.hasChildren(mid));
    EXPECT_EQ(w.names(mid), (QStringList{"g", "h"}));
    const QModelIndex g = w.model.index(0, 0, mid);
    // A file row reports no children and a row count of zero.
    EXPECT_FALSE(w.model.hasChildren(g));
    EXPECT_EQ(w.model.rowCount(g), 0);
    EXPECT_EQ(w.model.parent(g), mid);
    EXPECT_EQ(w.model.parent(mid), top);

    // Counts, percent of the parent, and the removal state of a row.
    const auto cell = [&](const QModelIndex& row, TreeColumn column) {
        return w.model.cellText(row.siblingAtColumn(static_cast<int>(column)));
    };
    // mid holds two files. r holds two folders, big and mid. r is the whole of its tree, so its
    // percent is the text for 1.0.
    EXPECT_EQ(cell(mid, TreeColumn::Files), "2");
    EXPECT_EQ(cell(top, TreeColumn::Subfolders), "2");
    EXPECT_EQ(cell(top, TreeColumn::Percent), PercentText(1.0));
    const std::optional<DiskTreeModel::Place> place = w.model.placeOf(g);
    ASSERT_TRUE(place);
    // The expected share divides 20,000 by mid's allocated size read back from the tree itself.
    // The 0.05 tolerance leaves room for g's allocated size differing from the bytes written.
    const double share = 20'000.0 / static_cast<double>(place->tree->size(*place->tree->parent(place->node),
                                                                         SizeMeasure::Allocated));
    EXPECT_NEAR(g.data(DiskTreeModel::ShareRole).toDouble(), share, 0.05);
    // Marking a row deleted replaces its size text, while its file count still reads 2.
    w.model.setState(mid, TreeRowState::Deleted);
    EXPECT_EQ(cell(mid, TreeColumn::Size), "DELETED");
    EXPECT_EQ(cell(mid, TreeColumn::Files), "2");

    // A sort moves the rows a view holds on to, in every level made.
    const QPersistentModelIndex heldMid(mid);
    const QPersistentModelIndex heldH(w.model.index(1, 0, mid));
    w.model.sort(static_cast<int>(TreeColumn::Size), Qt::AscendingOrder);
    EXPECT_EQ(heldMid.row(), 2);
    EXPECT_EQ(w.names(heldMid), (QStringList{"h", "g"}));
    EXPECT_EQ(heldH.row(), 0);
    EXPECT_EQ(w.model.cellText(heldH), "h");
    // A row asked for by its node, through levels not made yet.
    ModelWorld fresh;
    const DiskTree& tree = *fresh.model.placeOf(fresh.top())->tree;
    std::vector<MapNode> kids;
    tree.unsortedChildren(tree.root(), kids);
    // unsortedChildren fills kids in the tree's own order, so big is found by name rather than by
    // position.
    const MapNode big = *std::find_if(kids.begin(), kids.end(), [&](MapNode n) { return tree.name(n) == "big"; });
    tree.unsortedChildren(big, kids);
    const QModelIndex f = fresh.model.indexOf(0, kids.at(0));
    EXPECT_EQ(fresh.model.cellText(f), "f");
    EXPECT_EQ(fresh.model.cellText(f.parent()), "big");
    // big is r's largest entry, so in the default largest-first order it sits at row 0.
    EXPECT_EQ(f.parent().row(), 0);

    // The measure changes the size column's title.
    EXPECT_EQ(w.model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Size on Disk");
    w.model.setMeasure(SizeMeasure::Apparent);
    EXPECT_EQ(w.model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Apparent Size");
    // Changing the measure leaves the held row's file count as it was.
    EXPECT_EQ(cell(heldMid, TreeColumn::Files), "2");
}

} // namespace
} // namespace quillon
