/*
 * Registers the unzip window under the launcher's btZip tool.
 */
#include "removal/tools.h"
#include "removal/frmUnZipIt.h"
#include "shell/launcher.h"

namespace quillon {

void RegisterRemovalTools() {
    RegisterTool("btZip", OpenUnzipWindow);
}

} // namespace quillon
