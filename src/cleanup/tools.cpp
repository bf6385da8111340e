/*
 * Registers the two cleanup windows as launcher tools under their button names. Each opens modally
 * over the launcher with the size units setting applied.
 */
#include "cleanup/tools.h"
#include "cleanup/frmCache.h"
#include "cleanup/frmClean.h"
#include "shell/launcher.h"
#include "shell/sizetext.h"

namespace quillon {

void RegisterCleanupTools() {
    RegisterTool("btClean", [](QWidget* launcher) {
        TfrmClean window(launcher);
        window.setSizeUnits(SizeUnitsSetting());
        window.exec();
    });
    RegisterTool("btClearCache", [](QWidget* launcher) {
        TfrmCache window(launcher);
        window.setSizeUnits(SizeUnitsSetting());
        window.exec();
    });
}

} // namespace quillon
