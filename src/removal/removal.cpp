#include "removal/removal.h"
#include "removal/frmReallyDelete.h"

namespace quillon {

namespace {
RemovalWindowStandIn& standIn() {
    static RemovalWindowStandIn stored;
    return stored;
}
} // namespace

bool RunRemovalWindow(QWidget* owner, const std::vector<SeenFile>& files, const QString& category,
                      SizeUnits units) {
    if (standIn()) return standIn()(owner, files, category);
    return ShowRemovalWindow(owner, files, category, units);
}

bool ShowRemovalWindow(QWidget* owner, const std::vector<SeenFile>& files, const QString& category,
                       SizeUnits units) {
    TfrmReallyDelete window(owner);
    window.setSizeUnits(units);
    window.setFiles(files);
    window.ZipCategory = category;
    return window.exec() == QDialog::Accepted;
}

void SetRemovalWindowForTesting(RemovalWindowStandIn replacement) {
    standIn() = std::move(replacement);
}

} // namespace quillon
