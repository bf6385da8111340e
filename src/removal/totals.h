#pragma once
// The cumulative savings totals in the settings file (section Quillon).
#include "shell/savings.h"
#include <cstdint>

namespace quillon {

// What a removal run really did: files and bytes deleted, sent to the trash
// and zipped (and deleted), and the files stored but still there.
struct RemovalTotals {
    int64_t deleted = 0, deletedBytes = 0;
    int64_t trashed = 0, trashedBytes = 0;
    int64_t zipped = 0, zippedBytes = 0;
    int64_t linked = 0, linkedBytes = 0; // copies replaced by links, and the space that freed
    int64_t storedNotDeleted = 0; // zip: in an archive, but still there
};

// Adds a run's deleted, trashed and linked files (a copy replaced by a link
// frees its space as a deletion does) to Ndelete / SizeDelete / NWaste /
// SizeWaste (a stored value of 0 or less counts as 0) and writes DelDate
// (today's day number) when it was absent. Throws SettingsWriteError when the
// file cannot be written.
void AddDeleteTotals(const RemovalTotals& run);
// The same for its zipped files: NZip / SizeZip and ZipDate.
void AddZipTotals(const RemovalTotals& run);

// The totals as stored (shell/savings.h).
SavingsTotals ReadSavingsTotals();
// Every total back to -1 (absent), in one write; counting starts afresh with
// the next removal. Throws SettingsWriteError when the file cannot be written.
void ResetSavingsTotals();

} // namespace quillon
