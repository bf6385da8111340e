#pragma once
// What the launcher opens. Tools live in folders that build on the shell, so
// start-up registers an opener per launcher button; a button without one
// opens nothing.
#include <functional>
#include <string>

class QWidget;

namespace quillon {

using ToolOpener = std::function<void(QWidget* launcher)>;

void RegisterTool(const std::string& buttonName, ToolOpener opener);
// Runs the opener of a button; false when none is registered.
bool OpenTool(const std::string& buttonName, QWidget* launcher);
void ClearToolsForTesting();

// The folder that receives backup archives as the settings file keeps it
// (ZipFile / Path, written by the zip options dialog): the private backups
// folder when none was chosen. Bytes.
std::string ArchiveFolderSetting();

} // namespace quillon
