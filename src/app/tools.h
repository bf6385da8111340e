#pragma once
namespace quillon {
// Connects every tool of the program: the launcher's buttons of each folder
// and the hooks by which the result grid and the finders open windows of
// folders they do not build on (viewer, details, folder browser), and hands
// the statistics window the removal folder's savings totals.
void RegisterAllTools();
} // namespace quillon
