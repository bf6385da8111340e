/*
 * Stores the size measure as a string under one settings section and key, and names each measure
 * for display.
 */
#include "diskmap/sizemeasure.h"
#include "shell/settings.h"

namespace quillon {

namespace {
constexpr const char* kSection = "DiskMap";
constexpr const char* kKey = "SizeMeasure";
constexpr const char* kApparent = "Apparent";
constexpr const char* kAllocated = "Allocated";
} // namespace

SizeMeasure ReadSizeMeasure(const SettingsStore& settings) {
    // Any stored value other than "Apparent", a missing key included since it defaults to
    // "Allocated", reads as Allocated.
    return settings.readString(kSection, kKey, kAllocated) == kApparent ? SizeMeasure::Apparent
                                                                        : SizeMeasure::Allocated;
}

void WriteSizeMeasure(SettingsStore& settings, SizeMeasure measure) {
    settings.writeString(kSection, kKey, measure == SizeMeasure::Apparent ? kApparent : kAllocated);
}

QString SizeMeasureTitle(SizeMeasure measure) {
    return measure == SizeMeasure::Apparent ? QStringLiteral("Apparent size")
                                            : QStringLiteral("Size on disk");
}

} // namespace quillon
