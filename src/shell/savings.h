#pragma once
// The cumulative savings totals: what the removal windows have deleted, sent
// to the trash and zipped so far, as the statistics window reads and resets
// them. The removal folder keeps them in the settings file
// (removal/totals.h); start-up hands its reader to the statistics window,
// which does not build on the removal folder.
#include <cstdint>
#include <functional>

namespace quillon {

// The totals as stored; -1 where a key is absent (or was reset). The dates
// are day numbers.
struct SavingsTotals {
    int64_t nDelete = -1, sizeDelete = -1;
    int64_t nWaste = -1, sizeWaste = -1;
    int64_t delDate = -1;
    int64_t nZip = -1, sizeZip = -1;
    int64_t zipDate = -1;
};

// Where the totals are read and reset. Unset: nothing was counted, and a
// reset has nothing to do.
struct SavingsBook {
    std::function<SavingsTotals()> read;
    std::function<void()> reset;
};

} // namespace quillon
