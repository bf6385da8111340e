// The measure the tree counts in, as stored with the other settings.
#include "diskmap/sizemeasure.h"
#include "shell/settings.h"
#include "support/world.h"
#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(SizeMeasureTest, AllocatedUnlessApparentWasStored) {
    // Each case pairs a stored value, or nullptr for nothing stored, with the measure expected
    // back.
    struct Case {
        const char* stored; // nullptr: nothing stored
        SizeMeasure read;
    };
    // Only the exact text "Apparent" reads as Apparent. Nothing stored, "Allocated" and any other
    // text all read as Allocated.
    const Case cases[] = {
        {nullptr, SizeMeasure::Allocated},
        {"Apparent", SizeMeasure::Apparent},
        {"Allocated", SizeMeasure::Allocated},
        {"apparent sizes please", SizeMeasure::Allocated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(nothing)");
        // A fresh world for each case, so one case's stored value cannot reach the next case.
        test::TestWorld world;
        SettingsStore settings(world.configFile("quillon.ini"));
        if (c.stored) settings.writeString("DiskMap", "SizeMeasure", c.stored);
        EXPECT_EQ(ReadSizeMeasure(settings), c.read);
    }
    test::TestWorld world;
    SettingsStore settings(world.configFile("quillon.ini"));
    for (const SizeMeasure measure : {SizeMeasure::Apparent, SizeMeasure::Allocated}) {
        WriteSizeMeasure(settings, measure);
        // Reads through a new store opened on the same file, so the value must come from the file
        // and not from the store that wrote it.
        EXPECT_EQ(ReadSizeMeasure(SettingsStore(settings.file())), measure);
    }
}

} // namespace
} // namespace quillon
