/*
 * Checks that each window the launcher reaches names its controls for a screen reader, using
 * ExpectEveryControlNamed from the test support code. Each window is given as a WindowOpener: a
 * label shown in failures and a function that builds a fresh widget when called. Opens makes that
 * function for windows built straight from constructor arguments. The folder browser is built by
 * hand, because it needs setFolder after construction. A test world supplies a folder holding one
 * file, giving the browser and the restore window real paths.
 */
#include "browse/frmBrowse.h"
#include "browse/frmWildCard.h"
#include "cleanup/frmCache.h"
#include "cleanup/frmClean.h"
#include "cleanup/frmTempFiles.h"
#include "finders/frmDirHog.h"
#include "finders/frmDup.h"
#include "finders/frmDupCompare.h"
#include "finders/frmMods.h"
#include "inspect/findDlg.h"
#include "inspect/frmDetails.h"
#include "inspect/frmView.h"
#include "removal/frmDelDirectory.h"
#include "removal/frmGetFolderName.h"
#include "removal/frmPassword.h"
#include "removal/frmReallyDelete.h"
#include "removal/frmUnZipIt.h"
#include "removal/frmZipDirectory.h"
#include "removal/frmZipOptions.h"
#include "shell/frmAbout.h"
#include "shell/frmHelp.h"
#include "shell/frmMain.h"
#include "shell/frmNoDelete.h"
#include "shell/frmSelectExtension.h"
#include "shell/frmStandBy.h"
#include "statistics/frmStatList.h"
#include "statistics/frmStatistics.h"
#include "statistics/frmWhichDrive.h"
#include "statistics/statlists.h"
#include "support/accessibility.h"
#include "support/world.h"
#include <gtest/gtest.h>
#include <memory>

namespace quillon {
namespace {

template <typename W, typename... Args> test::WindowOpener Opens(const char* what, Args... args) {
    // The lambda copies args by value, so each call constructs a new W from the same arguments,
    // and returns it as a plain QWidget pointer.
    return {what, [=] { return std::unique_ptr<QWidget>(std::make_unique<W>(args...)); }};
}

// A screen reader names every control by its caption or its label, and tells
// every window as a window: no window the launcher reaches may have a button,
// list, grid, field or tab without a name, or a menu item the keyboard cannot
// pick by its letter.
TEST(AccessibilityTest, EveryControlOfEveryWindowHasAName) {
    test::TestWorld world;
    // One small file, so c/docs exists and is not empty when the browser opens it.
    world.makeFile("c/docs/a.txt", 1);
    const std::string docs = world.path("c/docs");
    const std::string drive = world.path("c");
    const std::vector<test::WindowOpener> windows = {
        Opens<TfrmMain>("launcher"),
        Opens<TfrmDup>("duplicate finder", FinderMode::Duplicates),
        Opens<TfrmDup>("file hog finder", FinderMode::FileHogs),
        Opens<TfrmMods>("files by date"),
        Opens<TfrmDirHog>("folder hogs"),
        Opens<TfrmDupCompare>("pair comparison"),
        Opens<TfrmDetails>("details"),
        Opens<TfrmView>("viewer"),
        Opens<TFindDlg>("viewer's find dialog"),
        {"folder browser",
         [docs] {
             // The browser has no constructor taking a folder, so it is opened on docs with
             // setFolder before being returned.
             auto browser = std::make_unique<TfrmBrowse>();
             browser->setFolder(docs);
             return std::unique_ptr<QWidget>(std::move(browser));
         }},
        Opens<TfrmWildCard>("browser's mask dialog", QString("*.txt;*.doc")),
        Opens<TfrmClean>("quick clean"),
        Opens<TfrmTempFiles>("pattern editor"),
        Opens<TfrmSelectExtension>("pattern picker"),
        Opens<TfrmCache>("cache clean"),
        Opens<TfrmWhichDrive>("statistics wizard"),
        Opens<TfrmStatList>("statistics type list", StatListSection::Include),
        Opens<TfrmStatistics>("statistics"),
        Opens<TfrmReallyDelete>("removal window"),
        Opens<TfrmDelDirectory>("folder removal"),
        Opens<TfrmZipOptions>("zip options"),
        Opens<TfrmZipDirectory>("archive folder chooser"),
        Opens<TfrmGetFolderName>("restore folder name"),
        Opens<TfrmPassword>("archive password"),
        Opens<TfrmUnZipIt>("restore", drive),
        Opens<TfrmNoDelete>("protected folders"),
        Opens<TfrmAbout>("about"),
        Opens<TfrmHelp>("help"),
        Opens<TfrmStandBy>("please wait"),
    };
    test::ExpectEveryControlNamed(windows);
}

} // namespace
} // namespace quillon
