/*
 * Shows the removal window modally and reports whether it was accepted, unless a replacement
 * callable has been installed, in which case that callable decides instead.
 */
#include "removal/removal.h"
#include "removal/frmReallyDelete.h"

namespace quillon {

namespace {
RemovalWindowStandIn& standIn() {
    // A function-local static, created on first use and shared by every call.
    static RemovalWindowStandIn stored;
    return stored;
}
} // namespace

bool RunRemovalWindow(QWidget* owner, const std::vector<SeenFile>& files, const QString& category,
                      SizeUnits units, const std::vector<std::optional<SeenFile>>& kept) {
    // The installed callable gets no size units.
    if (standIn()) return standIn()(owner, files, category, kept);
    return ShowRemovalWindow(owner, files, category, units, kept);
}

bool ShowRemovalWindow(QWidget* owner, const std::vector<SeenFile>& files, const QString& category,
                       SizeUnits units, const std::vector<std::optional<SeenFile>>& kept) {
    TfrmReallyDelete window(owner);
    window.setSizeUnits(units);
    window.setFiles(files, kept);
    window.ZipCategory = category;
    return window.exec() == QDialog::Accepted;
}

void SetRemovalWindowForTesting(RemovalWindowStandIn replacement) {
    standIn() = std::move(replacement);
}

} // namespace quillon
