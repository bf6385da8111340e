#include "removal/removal.h"
#include "removal/frmReallyDelete.h"

namespace quillon {

namespace {
RemovalWindowStandIn& standIn() {
    static RemovalWindowStandIn stored;
    return stored;
}
} // namespace

bool RunRemovalWindow(QWidget* owner, const std::vector<SeenFile>& files, const QString& category) {
    if (standIn()) return standIn()(owner, files, category);
    return ShowRemovalWindow(owner, files, category);
}

bool ShowRemovalWindow(QWidget* owner, const std::vector<SeenFile>& files, const QString& category) {
    TfrmReallyDelete window(owner);
    window.setFiles(files);
    window.ZipCategory = category;
    return window.exec() == QDialog::Accepted;
}

void SetRemovalWindowForTesting(RemovalWindowStandIn replacement) {
    standIn() = std::move(replacement);
}

} // namespace quillon
