#pragma once
#include "shell/savings.h"

namespace quillon {
// Registers the launcher's "Statistics" button: it shows the one statistics
// window of the run beside the launcher; its "Deleted" page reads `savings`.
void RegisterStatisticsTools(SavingsBook savings);
} // namespace quillon
