#pragma once
// Walks a window's accessibility tree (what a screen reader sees) and lists
// every control a user can operate or read that has no accessible name.
#include <QAccessible>
#include <QAbstractItemView>
#include <QAccessibleInterface>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace quillon::test {

// Every control a user can operate (or a list they read) needs a name. Hidden
// controls count too: an Abort button or a wizard's later step shows later.
inline QStringList NamelessControls(QWidget* window) {
    QStringList nameless;
    const auto needsName = [](QAccessible::Role role) {
        switch (role) {
        case QAccessible::PushButton:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::ComboBox:
        case QAccessible::SpinBox:
        case QAccessible::EditableText:
        case QAccessible::List:
        case QAccessible::Table:
        case QAccessible::Tree:
        case QAccessible::ButtonMenu:
        case QAccessible::ButtonDropDown:
        case QAccessible::PageTab:
        case QAccessible::PageTabList:
        case QAccessible::Slider:
        case QAccessible::ProgressBar:
            return true;
        default:
            return false;
        }
    };
    const std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* node, int depth) {
        if (!node || !node->isValid() || depth > 40) return;
        if (needsName(node->role()) && node->text(QAccessible::Name).trimmed().isEmpty()) {
            QObject* object = node->object();
            nameless << QString("%1 (%2, role %3)")
                            .arg(object ? object->objectName() : QString("?"),
                                 object ? object->metaObject()->className() : "",
                                 QString::number(node->role()));
        }
        // Rows and cells of a table are its data, not controls of their own.
        if (node->role() == QAccessible::Table || node->role() == QAccessible::List ||
            node->role() == QAccessible::Tree)
            return;
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface* child = node->child(i);
            // A combo box's drop-down list is read as part of its box.
            if (node->role() == QAccessible::ComboBox && child && child->role() == QAccessible::List)
                continue;
            walk(child, depth + 1);
        }
    };
    walk(QAccessible::queryAccessibleInterface(window), 0);
    return nameless;
}

// A window a screen reader can tell as one: a window or a dialog, named by
// its title. Empty when it is.
inline QString WindowRoleProblem(QWidget* window) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(window);
    if (!face) return "no accessible interface";
    const QAccessible::Role role = face->role();
    if (role != QAccessible::Window && role != QAccessible::Dialog)
        return QString("role %1, not a window or a dialog").arg(role);
    return {};
}

// One window the program can open, made as its tool makes it.
struct WindowOpener {
    const char* what;
    std::function<std::unique_ptr<QWidget>()> open;
};

// Shows each window in turn and fails for a window that is no window to a
// screen reader and for each nameless control, naming both.
inline void ExpectEveryControlNamed(const std::vector<WindowOpener>& windows) {
    for (const WindowOpener& opener : windows) {
        std::unique_ptr<QWidget> window = opener.open();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get())) << opener.what;
        const QString problem = WindowRoleProblem(window.get());
        EXPECT_TRUE(problem.isEmpty()) << opener.what << ": " << problem.toStdString();
        const QStringList nameless = NamelessControls(window.get());
        EXPECT_TRUE(nameless.isEmpty()) << opener.what << ": " << nameless.join("; ").toStdString();
        // Arrows move inside a list; Tab goes on to the next control.
        for (const QAbstractItemView* view : window->findChildren<QAbstractItemView*>())
            EXPECT_FALSE(view->tabKeyNavigation())
                << opener.what << ": Tab stays inside " << view->objectName().toStdString();
        window->hide();
    }
}

// What a screen reader's "toggle" on a row of a list does: selects the row
// (or clears it) through the accessibility interface, with no mouse or key.
inline void ToggleRowAccessibly(QWidget* list, int row) {
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list);
    ASSERT_TRUE(view && view->tableInterface()) << list->objectName().toStdString();
    QAccessibleInterface* cell = view->tableInterface()->cellAt(row, 0);
    ASSERT_TRUE(cell && cell->actionInterface()) << "row " << row;
    const QString toggle = QAccessibleActionInterface::toggleAction();
    ASSERT_TRUE(cell->actionInterface()->actionNames().contains(toggle));
    cell->actionInterface()->doAction(toggle);
}

} // namespace quillon::test
