#pragma once
// Walks a window's accessibility tree (what a screen reader sees) and lists
// every control a user can operate or read that has no accessible name.
#include <QAccessible>
#include <QAbstractItemView>
#include <QAccessibleInterface>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <functional>
#include <map>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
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

// Every menu of a window (its menu bar, its menus and those of its controls)
// opens its items from the keyboard: each item has a mnemonic ("&Print"), and
// no two items of one menu share a letter. Hidden items count too: they show
// later. Empty when every menu is so.
inline QStringList MnemonicProblems(QWidget* window) {
    QStringList problems;
    const auto check = [&](const QString& where, const QList<QAction*>& actions) {
        std::map<QChar, QString> taken;
        for (const QAction* action : actions) {
            if (action->isSeparator()) continue;
            const QString text = action->text();
            std::optional<QChar> key;
            for (qsizetype i = 0; i + 1 < text.size() && !key; ++i) {
                if (text[i] != '&') continue;
                if (text[i + 1] == '&') ++i; // "&&" is an ampersand shown
                else key = text[i + 1].toLower();
            }
            if (!key) {
                problems << where + ": \"" + text + "\" has no mnemonic";
                continue;
            }
            const auto [held, fresh] = taken.emplace(*key, text);
            if (!fresh)
                problems << where + ": \"" + text + "\" and \"" + held->second + "\" share one letter";
        }
    };
    for (const QMenuBar* bar : window->findChildren<QMenuBar*>())
        check(bar->objectName(), bar->actions());
    for (const QMenu* menu : window->findChildren<QMenu*>())
        check(menu->objectName().isEmpty() ? menu->title() : menu->objectName(), menu->actions());
    return problems;
}

// One window the program can open, made as its tool makes it.
struct WindowOpener {
    const char* what;
    std::function<std::unique_ptr<QWidget>()> open;
};

// Shows each window in turn and fails for a window that is no window to a
// screen reader, for each nameless control and for each menu item the
// keyboard cannot pick, naming both.
inline void ExpectEveryControlNamed(const std::vector<WindowOpener>& windows) {
    for (const WindowOpener& opener : windows) {
        std::unique_ptr<QWidget> window = opener.open();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get())) << opener.what;
        const QString problem = WindowRoleProblem(window.get());
        EXPECT_TRUE(problem.isEmpty()) << opener.what << ": " << problem.toStdString();
        const QStringList nameless = NamelessControls(window.get());
        EXPECT_TRUE(nameless.isEmpty()) << opener.what << ": " << nameless.join("; ").toStdString();
        const QStringList menus = MnemonicProblems(window.get());
        EXPECT_TRUE(menus.isEmpty()) << opener.what << ": " << menus.join("; ").toStdString();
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
