#pragma once
// The measure the folder tree and the map count sizes in, stored with the
// other settings: allocated (as `du`) unless the user chose apparent sizes.
#include "diskmap/mapsource.h"
#include <QString>

namespace quillon {

class SettingsStore;

SizeMeasure ReadSizeMeasure(const SettingsStore& settings);
void WriteSizeMeasure(SettingsStore& settings, SizeMeasure measure);

// What a page of sizes says it counts: "Size on disk" or "Apparent size".
QString SizeMeasureTitle(SizeMeasure measure);

} // namespace quillon
