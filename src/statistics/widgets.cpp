/*
 * Builds the plain widgets the statistics pages are assembled from: labels, headings, radio
 * buttons, an info button and read-only listing grids. Each widget gets an object name and is
 * handed to its Qt parent, which owns it. MakeListingGrid sets up a grid's headers, alignment and
 * starting widths. SetListingCell then fills the grid, creating each cell on first use and
 * widening columns to fit.
 */
#include "statistics/widgets.h"
#include "shell/dialogs.h"
#include "shell/handlers.h"
#include "shell/widgets.h"
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace quillon {

QLabel* MakeLabel(const char* name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // The object name lets the widget be looked up by name later.
    label->setObjectName(name);
    return label;
}

QLabel* MakeHeading(const char* name, const QString& text, QWidget* parent) {
    QLabel* label = MakeLabel(name, text, parent);
    QFont font = label->font();
    font.setBold(true);
    // Bold, and 15 % larger than the inherited point size.
    font.setPointSizeF(font.pointSizeF() * 1.15);
    label->setFont(font);
    return label;
}

QRadioButton* MakeRadio(const char* name, const QString& text, QWidget* parent) {
    auto* radio = new QRadioButton(text, parent);
    radio->setObjectName(name);
    return radio;
}

QPushButton* MakeInfoButton(const char* name, const QString& note, QWidget* parent) {
    auto* button = new QPushButton("i", parent);
    button->setObjectName(name);
    button->setToolTip("More information");
    QFont font = button->font();
    font.setBold(true);
    font.setItalic(true);
    button->setFont(font);
    // A square whose width and height are the font's line height plus 8 pixels.
    const int side = button->fontMetrics().height() + 8;
    button->setFixedSize(side, side);
    // The note is captured by value, so the text outlives this call. The button is the
    // connection's context object, so the connection goes when the button does.
    QObject::connect(button, &QPushButton::clicked, button,
                     [note] { GuardedCall([&] { ShowInfoMessage(note); }); });
    return button;
}

QTableWidget* MakeListingGrid(const char* name, const QStringList& titles,
                              const std::vector<int>& widths, int rows, QWidget* parent) {
    auto* grid = new QTableWidget(rows, static_cast<int>(titles.size()), parent);
    grid->setObjectName(name);
    // With no titles the accessible name falls back to "Listing".
    grid->setAccessibleName(titles.isEmpty() ? QString("Listing") : titles.front() + " listing");
    grid->setHorizontalHeaderLabels(titles);
    grid->verticalHeader()->hide();
    // No editing, no selection, no focus and no tab stops: the grid only displays.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setFocusPolicy(Qt::NoFocus);
    grid->setTabKeyNavigation(false);
    grid->setShowGrid(false);
    grid->setWordWrap(false);
    // Lines between the rows only, on the window's own background.
    grid->setStyleSheet("QTableWidget::item { border-bottom: 1px solid palette(mid); "
                        "padding-left: 3px; padding-right: 3px; }");
    grid->viewport()->setBackgroundRole(QPalette::Window);
    // Widths apply only to columns that have both a title and a width; extra widths are ignored.
    for (int c = 0; c < titles.size() && c < static_cast<int>(widths.size()); ++c)
        grid->setColumnWidth(c, widths[static_cast<size_t>(c)]);
    // The last column stretches to fill whatever room remains.
    grid->horizontalHeader()->setStretchLastSection(true);
    // The first header is left-aligned and the figure headers right-aligned, matching the cell
    // alignment SetListingCell uses.
    for (int c = 0; c < titles.size(); ++c)
        grid->horizontalHeaderItem(c)->setTextAlignment(
            c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    return grid;
}

void SetListingCell(QTableWidget* grid, int row, int column, const QString& text) {
    QTableWidgetItem* item = grid->item(row, column);
    // Cells are created on first write with only the enabled flag, so they cannot be selected or
    // edited.
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled);
        item->setTextAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                           : Qt::AlignRight | Qt::AlignVCenter);
        grid->setItem(row, column, item);
    }
    item->setText(text);
    // A figure shows whole: its column grows to it.
    const int needed = CellWidthFor(*grid, text);
    // Columns only ever grow, never shrink. The last column is left alone because it stretches.
    if (column + 1 < grid->columnCount() && grid->columnWidth(column) < needed)
        grid->setColumnWidth(column, needed);
}

} // namespace quillon
