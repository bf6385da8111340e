#pragma once
// The desktop's file manager: a file shown selected in its folder, through the
// freedesktop call org.freedesktop.FileManager1.ShowItems on the session bus.
// When no file manager answers (no session bus, nobody owns the name, an
// error), the folder is opened with the desktop's default handler
// (OpenWithDesktop) instead.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillon {

// How a file was shown.
enum class FolderShown {
    FileManager,    // ShowItems answered
    DefaultHandler, // the file manager did not; the folder opened by the desktop
    NotShown,       // neither could
};

// The file:// addresses ShowItems is given: one per path, each byte but the
// unreserved ones and '/' percent-encoded.
QStringList FileManagerUris(const std::vector<std::string>& paths);

class FileManagerCall {
public:
    using Done = std::function<void(FolderShown)>;

    // Asks the file manager to show `path` selected in its folder. The call
    // does not wait for the answer: `done` (may be empty) is called on this
    // thread's event loop once it is known, or at once when there is no bus.
    static void showItem(const std::string& path, Done done = {});

    // Tests: the bus at this address instead of the session bus (nothing: the
    // session bus again).
    static void setBusForTesting(std::optional<QString> address);
};

} // namespace quillon
