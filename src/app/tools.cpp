/*
 * Registers the tools of every feature area in turn, one call per area.
 */
#include "app/tools.h"
#include "browse/tools.h"
#include "cleanup/tools.h"
#include "finders/tools.h"
#include "inspect/tools.h"
#include "removal/tools.h"
#include "removal/totals.h"
#include "statistics/tools.h"

namespace quillon {

void RegisterAllTools() {
    RegisterFinderTools();
    RegisterInspectTools();
    RegisterRemovalTools();
    RegisterBrowseTools();
    RegisterCleanupTools();
    // The statistics tools receive the removal area's savings read and reset functions, bundled in
    // a SavingsBook.
    RegisterStatisticsTools(SavingsBook{ReadSavingsTotals, ResetSavingsTotals});
}

} // namespace quillon
