/*
 * Registers four launcher buttons, each with a callback that builds a finder dialog on the
 * launcher widget, gives it the saved size units and runs it modally with exec. Duplicates and
 * file hogs share one factory lambda that captures the mode. The folder hog dialog also starts
 * from the stored size measure and writes back any measure the user picks.
 */
#include "finders/tools.h"
#include "diskmap/sizemeasure.h"
#include "finders/frmDirHog.h"
#include "shell/settings.h"
#include "finders/frmDup.h"
#include "finders/frmMods.h"
#include "shell/launcher.h"
#include "shell/sizetext.h"

namespace quillon {

void RegisterFinderTools() {
    // Duplicates and file hogs share one window; each button opens it in its mode.
    const auto openFinder = [](FinderMode mode) -> ToolOpener {
        return [mode](QWidget* launcher) {
            TfrmDup finder(mode, launcher);
            finder.setSizeUnits(SizeUnitsSetting());
            finder.exec();
        };
    };
    RegisterTool("btDuplicate", openFinder(FinderMode::Duplicates));
    RegisterTool("btFileHog", openFinder(FinderMode::FileHogs));
    RegisterTool("btFiles", [](QWidget* launcher) {
        TfrmMods finder(launcher);
        finder.setSizeUnits(SizeUnitsSetting());
        finder.exec();
    });
    RegisterTool("btDirHogs", [](QWidget* launcher) {
        TfrmDirHog finder(launcher);
        finder.setSizeUnits(SizeUnitsSetting());
        finder.setSizeMeasure(ReadSizeMeasure(SettingsStore::Main()));
        // The callback opens the main settings store anew for each choice, so a measure is written
        // at the moment it is picked.
        finder.sizeMeasureChosen = [](SizeMeasure measure) {
            SettingsStore settings = SettingsStore::Main();
            WriteSizeMeasure(settings, measure);
        };
        finder.exec();
    });
}

} // namespace quillon
