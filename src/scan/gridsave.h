#pragma once
// A result list handed to other programs from its grid: the full paths on
// the clipboard, or every row saved as CSV or JSON Lines where the user says.
#include "scan/gridexport.h"
#include <QString>

namespace quillon {

class ResultModel;

// One full path per row, a line feed between them, an empty line between
// groups.
QString ListClipboardText(const ResultModel& model);
void CopyListToClipboard(const ResultModel& model);

// Asks where, then saves every row with its mark (an error box with the
// reason when it cannot be written). Nothing for an empty list.
void SaveListAs(const ResultModel& model, ExportFormat format);

} // namespace quillon
