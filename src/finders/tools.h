#pragma once
namespace quillon {
// Registers the launcher buttons of the finders (duplicates, file hogs, files
// by date, folder hogs).
void RegisterFinderTools();
} // namespace quillon
