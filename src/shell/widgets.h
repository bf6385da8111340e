#pragma once
// The makers the windows build their small controls with. The object name is
// what tests and the accessibility tree find a control by.
#include <QString>
#include <functional>

class QAbstractItemView;
class QContextMenuEvent;
class QEvent;
class QFontMetrics;
class QMenu;
class QObject;
class QPoint;
class QLabel;
class QListWidget;
class QPushButton;
class QWidget;

namespace quillon {

// A push button: object name, caption and hint (none when null).
QPushButton* MakeButton(const char* name, const QString& caption, const char* hint = nullptr,
                        QWidget* parent = nullptr);

// A note: a label whose text wraps.
QLabel* MakeNote(const char* name, const QString& text, QWidget* parent = nullptr);

// A right-click menu on a list: "Select All" and "Deselect All", named after
// the list unless names are given.
void AddSelectMenu(QListWidget* list, const QString& selectAllName = {},
                   const QString& deselectAllName = {});

// Where a list's menu opens: at the mouse, or, asked from the keyboard (the
// Menu key, Shift+F10), at the current row's first cell, else at the
// list's top left corner. Global coordinates.
QPoint ContextMenuPlace(const QAbstractItemView& view, const QContextMenuEvent& event);
// Gives a list or grid its right-click menu, which the keyboard opens too.
// `allowed` (when set) false opens nothing.
void SetContextMenu(QAbstractItemView* view, QMenu* menu, std::function<bool()> allowed = {});
// Shift+F10 asks the focused widget for its menu as the Menu key does.
// True when the key was that request.
bool OpenContextMenuFromKeys(QObject* receiver, const QEvent& event);

// A status line's panel: sunken, plain text.
void StyleStatusPanel(QLabel* label, const char* name);
template <typename Label = QLabel> Label* MakeStatusPanel(QWidget* parent, const char* name) {
    auto* label = new Label(parent);
    StyleStatusPanel(label, name);
    return label;
}

// Column widths that show every value whole. A grid sizes a date, time or
// number column to the widest text the column can show in the font in use
// (each digit drawn as the font's widest digit), never to a typical value.
// The widest short date of the locale over every month and weekday.
QString WidestShortDate(const QFontMetrics& metrics);
// The widest long time of the locale over every hour.
QString WidestLongTime(const QFontMetrics& metrics);
// `text` with every digit replaced by the font's widest one.
QString WithWidestDigits(const QString& text, const QFontMetrics& metrics);
// How wide a column of `view` must be for `text` to show whole in a cell:
// the text in the view's font, the cell's margins as the style draws them
// and the grid line.
int CellWidthFor(const QAbstractItemView& view, const QString& text);

} // namespace quillon
