/*
 * Builds reports as plain text lines and prints them. GridReportLines does all the layout;
 * PrintViewLines and ResultReportLines only gather titles, column widths and cell texts from a
 * table view or a ResultModel; PrintReport asks for a printer and builds the lines only after one
 * is chosen.
 */
#include "scan/gridprint.h"
#include "platform/clock.h"
#include "scan/resultmodel.h"
#include "shell/printing.h"
#include "shell/handlers.h"
#include <QDateTime>
#include <QLocale>
#include <QPrinter>
#include <QTableView>

namespace quillon {

QStringList GridReportLines(const QString& title, const QStringList& titles,
                            const std::vector<int>& columnWidths, int rows,
                            const std::function<QString(int row, int column)>& cellText,
                            const std::function<bool(int row)>& blankBefore) {
    const DateTime now = Now();
    const QDateTime moment = ToQDateTime(now);
    const QLocale locale;
    QStringList lines;
    lines << title;
    lines << "Printed : " + locale.toString(moment.date(), QLocale::ShortFormat) + "  " +
                 locale.toString(moment.time(), QLocale::LongFormat);
    lines << QString() << QString();

    const int columns = static_cast<int>(titles.size());
    std::vector<int> widths(static_cast<size_t>(columns));
    // Pixels become characters at six per character, so a 150-pixel column gives 25 characters; a
    // column with no width given, or under 6 pixels, stays at 0 and prints as one space.
    for (int c = 0; c < columns && c < static_cast<int>(columnWidths.size()); ++c)
        widths[static_cast<size_t>(c)] = columnWidths[static_cast<size_t>(c)] / 6;
    const auto printedRow = [&](const auto& textOf) {
        QString line;
        for (int c = 0; c < columns; ++c) {
            const int w = widths[static_cast<size_t>(c)];
            // Each cell is cut to w characters, padded to w, then followed by one space, so every
            // line ends in a space.
            line += textOf(c).left(w).leftJustified(w, ' ') + ' ';
        }
        return line;
    };
    lines << printedRow([&](int c) { return titles.at(c); });
    for (int row = 0; row < rows; ++row) {
        // blankBefore may be empty, as PrintViewLines leaves it; then no row gets a blank line.
        if (blankBefore && blankBefore(row)) lines << QString();
        lines << printedRow([&](int c) { return cellText(row, c); });
    }
    return lines;
}

QStringList PrintViewLines(const QTableView& view, const QString& title) {
    const QAbstractItemModel* model = view.model();
    // A view without a model still gives the title, the date line, two empty lines and an empty
    // title line.
    if (!model) return GridReportLines(title, {}, {}, 0, {});
    QStringList titles;
    std::vector<int> widths;
    for (int c = 0; c < model->columnCount(); ++c) {
        titles << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        widths.push_back(view.columnWidth(c));
    }
    return GridReportLines(title, titles, widths, model->rowCount(), [model](int row, int column) {
        return model->data(model->index(row, column), Qt::DisplayRole).toString();
    });
}

QStringList ResultReportLines(const ResultModel& model, const std::vector<int>& columnWidths,
                              const QString& title) {
    QStringList titles;
    for (const GridColumn& column : model.columns()) titles << column.title;
    return GridReportLines(
        title, titles, columnWidths, model.rowCount(),
        [&model](int row, int column) { return model.cellText(row, column); },
        [&model](int row) { return model.startsGroup(row); });
}

void PrintReport(QWidget* parent, const std::function<QStringList()>& lines) {
    QPrinter printer;
    // Cancelling the printer dialog returns before lines() is called, so nothing is built.
    if (!ChoosePrinter(printer, parent)) return;
    WaitCursor wait;
    // The wait cursor stays while the lines are built and printed.
    PrintPlainLines(printer, lines());
}

} // namespace quillon
