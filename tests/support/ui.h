#pragma once
// Working a window the way a person does. Windows keep their controls private;
// tests find them by object name and type, and press only what a person can:
// a control that is shown and enabled.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QHeaderView>
#include <QListWidget>
#include <QObject>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace quillon::test {

// An object as a failure names it: its object name, else its class.
inline std::string Described(const QObject* object) {
    if (!object) return "(none)";
    const QString name = object->objectName();
    return name.isEmpty() ? std::string(object->metaObject()->className()) : name.toStdString();
}

// The child of `parent` (at any depth) of type T named `name`; fails the test,
// naming what is missing and where, and gives nullptr when there is none.
template <typename T> T* Child(const QObject* parent, const char* name) {
    if (!parent) {
        ADD_FAILURE() << "no window to find " << name << " in";
        return nullptr;
    }
    T* child = parent->findChild<T*>(name);
    if (!child)
        ADD_FAILURE() << "no " << T::staticMetaObject.className() << " named " << name << " in "
                      << Described(parent);
    return child;
}

// Where a person clicks a control: a radio button or check box on its box (the
// widget may be wider than its label, and a click past the label is ignored),
// anything else in its middle.
inline QPoint ClickPoint(const QWidget* control) {
    std::optional<QStyle::SubElement> box;
    if (qobject_cast<const QRadioButton*>(control)) box = QStyle::SE_RadioButtonIndicator;
    if (qobject_cast<const QCheckBox*>(control)) box = QStyle::SE_CheckBoxIndicator;
    if (!box) return control->rect().center();
    QStyleOptionButton option;
    option.initFrom(control);
    return control->style()->subElementRect(*box, &option, control).center();
}

// Clicks `control` (a button, or a label that answers clicks) with the mouse.
// Nobody can press a control that is missing, hidden or disabled, so any of
// those fails the test, naming the control, and nothing is pressed.
inline void click(QWidget* control) {
    ASSERT_NE(control, nullptr) << "no control to click";
    ASSERT_TRUE(control->isVisible()) << "cannot click " << Described(control) << ": it is hidden";
    ASSERT_TRUE(control->isEnabled())
        << "cannot click " << Described(control) << ": it is disabled";
    QTest::mouseClick(control, Qt::LeftButton, {}, ClickPoint(control));
}

// Clicks the button named `name` inside `parent`.
inline void click(const QObject* parent, const char* name) {
    click(Child<QAbstractButton>(parent, name));
}

// Clicks the cell at `index` of `view` with the mouse (scrolled into view
// first), holding `modifiers`.
inline void clickCell(QAbstractItemView* view, const QModelIndex& index,
                      Qt::KeyboardModifiers modifiers = {}) {
    ASSERT_TRUE(index.isValid()) << "no cell to click in " << Described(view);
    ASSERT_TRUE(view->isVisible()) << "cannot click in " << Described(view) << ": it is hidden";
    ASSERT_TRUE(view->isEnabled()) << "cannot click in " << Described(view) << ": it is disabled";
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                      view->visualRect(index).center());
}

// Double clicks the cell at `index` of `view` as a person does: QTest sends a
// lone double-click event, and a real one follows a click on the same place.
inline void doubleClickCell(QAbstractItemView* view, const QModelIndex& index) {
    ASSERT_NO_FATAL_FAILURE(clickCell(view, index));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

// The cell of a list's row; an invalid index for no row.
inline QModelIndex CellOf(const QListWidget* list, const QListWidgetItem* item) {
    return item ? list->model()->index(list->row(item), 0) : QModelIndex();
}

// Clicks, or double clicks, one row of a list.
inline void clickItem(QListWidget* list, const QListWidgetItem* item,
                      Qt::KeyboardModifiers modifiers = {}) {
    clickCell(list, CellOf(list, item), modifiers);
}
inline void doubleClickItem(QListWidget* list, const QListWidgetItem* item) {
    doubleClickCell(list, CellOf(list, item));
}

// Clicks the title of column `column` of a table's header, in the middle of
// the part of it that shows.
inline void clickTitle(QHeaderView* header, int column) {
    ASSERT_TRUE(header->isVisible())
        << "cannot click a title of " << Described(header) << ": hidden";
    ASSERT_FALSE(header->isSectionHidden(column)) << "title " << column << " is hidden";
    const int start = header->sectionViewportPosition(column);
    const int from = std::max(start, 0);
    const int to = std::min(start + header->sectionSize(column), header->viewport()->width());
    ASSERT_LT(from, to) << "title " << column << " is scrolled out of view";
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint((from + to) / 2, header->viewport()->height() / 2));
}

// The texts of a list's rows, top to bottom.
inline QStringList ItemTexts(const QListWidget* list) {
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

// The texts of one column of a table, top to bottom, as they show.
inline QStringList ColumnTexts(const QAbstractItemView* view, int column) {
    const QAbstractItemModel* model = view->model();
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->data(model->index(row, column), Qt::DisplayRole).toString();
    return texts;
}

// Selects exactly `rows` of a list.
inline void SelectRows(QListWidget* list, const QList<int>& rows) {
    list->clearSelection();
    for (int row : rows) list->item(row)->setSelected(true);
}

} // namespace quillon::test
