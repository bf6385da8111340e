#pragma once
// Windows that the result grid and the finders open but that live in folders
// they cannot link: the viewer and the details window (above the scan) and the
// folder browser (beside the finders). Start-up (src/app) sets them; an unset
// hook does nothing.
#include <QString>
#include <functional>
#include <string>

class QWidget;

namespace quillon {

struct FinderHooks {
    // Shows one file in the viewer / the details window, modally.
    static inline std::function<void(QWidget* owner, const std::string& path)> view;
    static inline std::function<void(QWidget* owner, const std::string& path)> details;
    // Opens the folder browser on a folder with a file selected and a file mask.
    static inline std::function<void(QWidget* owner, const std::string& folder,
                                     const std::string& file, const QString& mask)>
        browse;
};

} // namespace quillon
