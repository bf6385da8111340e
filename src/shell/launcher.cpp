/*
 * Keeps a map from launcher button names to tool openers, and reads the backup folder setting.
 */
#include "shell/launcher.h"
#include "platform/paths.h"
#include "shell/settings.h"
#include <map>

namespace quillon {

std::string ArchiveFolderSetting() {
    return SettingsStore::Main().readString("ZipFile", "Path", DefaultBackupFolder());
}

namespace {
std::map<std::string, ToolOpener>& tools() {
    // Function-local static, built on first use; registering a name again replaces its opener.
    static std::map<std::string, ToolOpener> registry;
    return registry;
}
} // namespace

void RegisterTool(const std::string& buttonName, ToolOpener opener) {
    tools()[buttonName] = std::move(opener);
}

bool OpenTool(const std::string& buttonName, QWidget* launcher) {
    const auto it = tools().find(buttonName);
    // An empty opener counts as none.
    if (it == tools().end() || !it->second) return false;
    it->second(launcher);
    return true;
}

void ClearToolsForTesting() { tools().clear(); }

} // namespace quillon
