/*
 * Builds the small controls the windows share and sizes columns to the widest text they can show.
 * Buttons, notes and status panels carry the object name the caller passes. SetContextMenu hangs
 * one event filter on both a view and its viewport, so mouse and keyboard requests open the same
 * menu, placed by ContextMenuPlace. OpenContextMenuFromKeys turns Shift+F10 into that same
 * keyboard context-menu event. The width helpers run locale texts through WithWidestDigits before
 * measuring them, and CellWidthFor adds the style's cell margins and a table's grid line.
 */
#include "shell/widgets.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QDate>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTime>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

namespace quillon {

QPushButton* MakeButton(const char* name, const QString& caption, const char* hint,
                        QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // A null hint leaves the tooltip unset rather than setting an empty one.
    if (hint) button->setToolTip(hint);
    return button;
}

QLabel* MakeNote(const char* name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

// The menu is parented to the list, and both actions connect with the list as context, so all of
// it ends with the list. An empty name falls back to the list's object name plus "SelectAll" or
// "DeselectAll"; a list named "lstFiles" gives "lstFilesSelectAll".
void AddSelectMenu(QListWidget* list, const QString& selectAllName,
                   const QString& deselectAllName) {
    auto* menu = new QMenu(list);
    menu->setObjectName(list->objectName() + "Menu");
    QAction* all = menu->addAction("Select &All");
    all->setObjectName(selectAllName.isEmpty() ? list->objectName() + "SelectAll" : selectAllName);
    QAction* none = menu->addAction("&Deselect All");
    none->setObjectName(deselectAllName.isEmpty() ? list->objectName() + "DeselectAll"
                                                  : deselectAllName);
    QObject::connect(all, &QAction::triggered, list, [list] { list->selectAll(); });
    QObject::connect(none, &QAction::triggered, list, [list] { list->clearSelection(); });
    SetContextMenu(list, menu);
}

QPoint ContextMenuPlace(const QAbstractItemView& view, const QContextMenuEvent& event) {
    // A mouse request opens where the click was.
    if (event.reason() != QContextMenuEvent::Keyboard) return event.globalPos();
    const QModelIndex current = view.currentIndex();
    // The first column's cell of the current row, so the menu sits at the row's start whichever
    // column is current; an invalid index gives a null rectangle.
    const QRect cell = current.isValid() ? view.visualRect(current.siblingAtColumn(0)) : QRect();
    // A cell scrolled wholly out of view falls back to the viewport's top left corner; a partly
    // visible cell still counts, and its centre is used.
    const QPoint at = cell.isValid() && view.viewport()->rect().intersects(cell)
                          ? cell.center()
                          : QPoint(0, 0);
    return view.viewport()->mapToGlobal(at);
}

namespace {

// A list's menu from the mouse (on the list's inside) and the keyboard (on
// the list itself).
class ContextMenuOpener : public QObject {
public:
    ContextMenuOpener(QAbstractItemView* view, QMenu* menu, std::function<bool()> allowed)
        : QObject(view), view_(view), menu_(menu), allowed_(std::move(allowed)) {}

protected:
    // Consumes every context-menu event, including one refused by `allowed`, so the view's own
    // handling does not run as well.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::ContextMenu) return false;
        if (!allowed_ || allowed_()) menu_->popup(ContextMenuPlace(*view_, *static_cast<QContextMenuEvent*>(event)));
        return true;
    }

private:
    QAbstractItemView* view_;
    QMenu* menu_;
    std::function<bool()> allowed_;
};

} // namespace

void SetContextMenu(QAbstractItemView* view, QMenu* menu, std::function<bool()> allowed) {
    // DefaultContextMenu makes Qt deliver a QContextMenuEvent, which the filter below catches,
    // rather than a signal or an action menu.
    view->setContextMenuPolicy(Qt::DefaultContextMenu);
    // The opener is a child of the view and dies with it; ownership of the menu stays with the
    // caller.
    auto* opener = new ContextMenuOpener(view, menu, std::move(allowed));
    view->installEventFilter(opener);
    // Mouse requests arrive at the viewport and keyboard ones at the view, so both carry the
    // filter.
    view->viewport()->installEventFilter(opener);
}

bool OpenContextMenuFromKeys(QObject* receiver, const QEvent& event) {
    // Only exactly Shift+F10 counts; plain F10 or Ctrl+Shift+F10 give false and pass on untouched.
    if (event.type() != QEvent::KeyPress || !receiver->isWidgetType()) return false;
    const auto& key = static_cast<const QKeyEvent&>(event);
    if (key.key() != Qt::Key_F10 || key.modifiers() != Qt::ShiftModifier) return false;
    auto* widget = static_cast<QWidget*>(receiver);
    // Only the focused, enabled widget opens a menu; for any other receiver the key goes on as
    // usual.
    if (widget != QApplication::focusWidget() || !widget->isEnabled()) return false;
    // Where the Menu key puts it: the middle of the widget's cursor or current item.
    const QPoint at = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, at, widget->mapToGlobal(at),
                                key.modifiers());
    // Sent at once. A view set up with SetContextMenu sees the Keyboard reason and places the menu
    // by its current row, not at this point.
    QApplication::sendEvent(widget, &menuEvent);
    return true;
}

QString WithWidestDigits(const QString& text, const QFontMetrics& metrics) {
    // The locale's digits follow its zero; a locale writing its digits beyond
    // one UTF-16 unit keeps its text.
    const QString zero = QLocale().zeroDigit();
    const QChar first = zero.size() == 1 ? zero.front() : QChar(u'0');
    QChar widest = first;
    // Of the ten code points from the zero on, keeps the one the font draws widest; on a tie the
    // lower digit stays.
    for (char16_t d = 0; d < 10; ++d) {
        const QChar digit(static_cast<char16_t>(first.unicode() + d));
        if (metrics.horizontalAdvance(digit) > metrics.horizontalAdvance(widest)) widest = digit;
    }
    QString result = text;
    // If the font draws 8 widest, "1,204" becomes "8,888"; separators and letters are left as they
    // are.
    for (QChar& c : result)
        if (c.unicode() >= first.unicode() && c.unicode() < first.unicode() + 10) c = widest;
    return result;
}

namespace {

// Widens each text's digits, measures it and keeps the widest result; on equal widths the earlier
// text wins, and an empty list gives an empty string.
QString widestOf(const QStringList& texts, const QFontMetrics& metrics) {
    QString widest;
    int width = -1;
    for (const QString& text : texts) {
        const QString candidate = WithWidestDigits(text, metrics);
        const int w = metrics.horizontalAdvance(candidate);
        if (w > width) {
            width = w;
            widest = candidate;
        }
    }
    return widest;
}

} // namespace

QString WidestShortDate(const QFontMetrics& metrics) {
    // Days 22 to 28 of every month: every month name beside every weekday
    // name, the day with two digits.
    const QLocale locale;
    QStringList texts;
    for (int month = 1; month <= 12; ++month)
        for (int day = 22; day <= 28; ++day)
            texts << locale.toString(QDate(2026, month, day), QLocale::ShortFormat);
    return widestOf(texts, metrics);
}

QString WidestLongTime(const QFontMetrics& metrics) {
    // Every hour, for the morning and afternoon markers.
    const QLocale locale;
    QStringList texts;
    // Minutes and seconds are widened anyway, so the hour's digit count and the marker decide
    // which text is widest.
    for (int hour = 0; hour < 24; ++hour)
        texts << locale.toString(QTime(hour, 58, 58), QLocale::LongFormat);
    return widestOf(texts, metrics);
}

// Builds the option a delegate gets for a left-aligned, display-only cell in the view's font, so
// the style counts its item margins as it draws them.
int CellWidthFor(const QAbstractItemView& view, const QString& text) {
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.font = view.font();
    option.fontMetrics = view.fontMetrics();
    option.text = text;
    option.features = QStyleOptionViewItem::HasDisplay;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.textElideMode = view.textElideMode();
    const int cell =
        view.style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), &view).width();
    // A table draws its grid line inside the column.
    const auto* table = qobject_cast<const QTableView*>(&view);
    return cell + (table && table->showGrid() ? 1 : 0);
}

void StyleStatusPanel(QLabel* label, const char* name) {
    label->setObjectName(name);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    // Plain text keeps a message that contains markup from being shown as rich text.
    label->setTextFormat(Qt::PlainText);
}

} // namespace quillon
