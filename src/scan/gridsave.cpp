/*
 * Takes a ResultModel's rows and their store paths either to the clipboard or, through
 * ExportToFile, to a file the user chooses.
 */
#include "scan/gridsave.h"
#include "platform/paths.h"
#include "scan/resultmodel.h"
#include "shell/dialogs.h"
#include "shell/handlers.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QStringList>
#include <optional>
#include <string>

namespace quillon {

QString ListClipboardText(const ResultModel& model) {
    const FileStore* store = model.store();
    if (!store) return {};
    QStringList lines;
    const auto rows = static_cast<int>(model.order().size());
    lines.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        // An empty line goes before each row that starts a group, so the text begins with a line
        // feed when row 0 starts one.
        if (model.startsGroup(row)) lines << QString();
        lines << DisplayPath(store->path(model.storeRow(row)));
    }
    return lines.join('\n');
}

void CopyListToClipboard(const ResultModel& model) {
    QGuiApplication::clipboard()->setText(ListClipboardText(model));
}

void SaveListAs(const ResultModel& model, ExportFormat format) {
    const FileStore* store = model.store();
    // Without a store or any rows no dialog is shown.
    if (!store || model.order().empty()) return;
    const bool csv = format == ExportFormat::Csv;
    const std::optional<std::string> path = Dialogs().chooseSaveFile(
        csv ? "Save list as CSV" : "Save list as JSON Lines",
        HomeFolder() + (csv ? "/quillon-list.csv" : "/quillon-list.jsonl"),
        csv ? "CSV files (*.csv)" : "JSON Lines files (*.jsonl)");
    if (!path) return;
    std::string reason;
    {
        // The wait cursor is scoped to the export alone, so it is gone before an error box can
        // show.
        const WaitCursor wait;
        // Marks are asked by position in the model's order, the way ExportRows counts; no group
        // function is passed, so no group field is written.
        reason = ExportToFile({*store, model.order(),
                               [&model](size_t i) { return model.isMarked(static_cast<int>(i)); },
                               {}},
                              format, *path);
    }
    if (!reason.empty())
        ShowErrorMessage("Couldn't save " + DisplayPath(*path) + " (" +
                         QString::fromLocal8Bit(reason) + ")");
}

} // namespace quillon
