#pragma once
// The printed report of a grid: the title, "Printed : " with today's short
// date and long time, two empty lines, then the titles and every row, each
// cell cut or padded to a field of (column width div 6) characters.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QTableView;
class QWidget;

namespace quillon {

class ResultModel;

// The report of any rows. An empty line goes before each row for which
// `blankBefore` says so.
QStringList GridReportLines(const QString& title, const QStringList& titles,
                            const std::vector<int>& columnWidths, int rows,
                            const std::function<QString(int row, int column)>& cellText,
                            const std::function<bool(int row)>& blankBefore = {});

// GridReportLines of any table view: its model's titles and shown texts, its
// column widths.
QStringList PrintViewLines(const QTableView& view, const QString& title);

// The report of a result list with its columns as wide as given: groups the
// cells cannot tell apart are set off by an empty line.
QStringList ResultReportLines(const ResultModel& model, const std::vector<int>& columnWidths,
                              const QString& title);

// Shows the printer dialog and prints the lines asked for then.
void PrintReport(QWidget* parent, const std::function<QStringList()>& lines);

} // namespace quillon
