/*
 * Tests FileManagerCall::showItem, which asks a file manager over D-Bus to show a file; failing
 * that, it opens the file's folder through the desktop's URL handler. It reports the outcome as a
 * FolderShown value through a callback. The fixture swaps the URL handler for a lambda that
 * records each URL and returns desktopOpens. setBusForTesting aims calls at a private bus, a dead
 * address or the session bus, and the destructor resets both.
 */
#include "platform/desktop.h"
#include "platform/filemanager.h"
#include "platform/paths.h"
#include "support/file_manager.h"
#include "support/world.h"
#include <QTest>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace quillon {
namespace {

class FileManagerTest : public ::testing::Test {
protected:
    FileManagerTest() {
        // Records every URL the desktop would have opened and answers with desktopOpens, so a case
        // can make the desktop fail.
        SetOpenUrlHandlerForTesting([this](const QUrl& url) {
            opened.push_back(url);
            return desktopOpens;
        });
    }
    ~FileManagerTest() override {
        FileManagerCall::setBusForTesting(std::nullopt);
        SetOpenUrlHandlerForTesting(nullptr);
    }

    // Shows the file and waits for the answer.
    std::optional<FolderShown> show(const std::string& path) {
        std::optional<FolderShown> shown;
        FileManagerCall::showItem(path, [&shown](FolderShown s) { shown = s; });
        // The answer arrives asynchronously; qWaitFor runs the event loop for up to 15 s until the
        // callback has set it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown.has_value(); }, 15000)) << path;
        return shown;
    }

    test::TestWorld world;
    std::vector<QUrl> opened; // what the desktop's default handler was given
    bool desktopOpens = true;
};

TEST_F(FileManagerTest, ShowItemsGetsTheFileAsItsBytes) {
    const test::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    test::FakeFileManager fileManager(bus.address());
    ASSERT_TRUE(fileManager.registered());
    FileManagerCall::setBusForTesting(bus.address());

    struct Case {
        const char* what;
        const char* relative;
    };
    // Each path must come back byte for byte from the single URI the fake received. This covers
    // spaces, a byte that is not UTF-8, and '%', '#' and '?', which a URI would otherwise read as
    // an escape, a fragment and a query.
    const Case cases[] = {
        {"a space in the folder and the name", "c/My Documents/annual report.txt"},
        {"a byte that is not UTF-8", "c/caf\xe9/men\xff.txt"},
        {"characters a URI reserves", "c/100% #1?.txt"},
        {"UTF-8 beyond ASCII", "c/\xc3\xa9t\xc3\xa9/\xe6\x97\xa5\xe8\xa8\x98.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = world.makeFile(c.relative, 3);
        const size_t before = fileManager.calls().size();
        EXPECT_EQ(show(path), FolderShown::FileManager);
        const std::vector<test::ShowItemsCall> calls = fileManager.calls();
        ASSERT_EQ(calls.size(), before + 1);
        ASSERT_EQ(calls.back().uris.size(), 1);
        EXPECT_EQ(test::PathOfUri(calls.back().uris[0]), path) << calls.back().uris[0].toStdString();
    }
    EXPECT_TRUE(opened.empty()) << "the file manager answered: no folder opened besides";
}

// No file manager answers: the folder is opened by the desktop instead (the
// seam records it), or nothing is shown when the desktop cannot either.
TEST_F(FileManagerTest, WithoutAnAnsweringFileManagerTheFolderOpens) {
    const test::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    // Session drops the override and uses the process's own session bus. Missing is a socket path
    // that does not exist, and Empty is the private bus with nobody owning the name. Failing
    // registers a fake there that answers with an error.
    enum class Bus { Session, Missing, Empty, Failing };
    struct Case {
        const char* what;
        Bus bus;
        bool desktopOpens;
        FolderShown expected;
    };
    const Case cases[] = {
        {"no session bus", Bus::Session, true, FolderShown::DefaultHandler},
        {"a bus address that leads nowhere", Bus::Missing, true, FolderShown::DefaultHandler},
        {"nobody owns the file manager's name", Bus::Empty, true, FolderShown::DefaultHandler},
        {"the file manager answers with an error", Bus::Failing, true,
         FolderShown::DefaultHandler},
        {"the desktop cannot open the folder either", Bus::Empty, false, FolderShown::NotShown},
    };
    // The folder name holds a non-UTF-8 byte, so the folder URL must carry it percent-encoded and
    // decode back to it.
    const std::string folder = world.makeFolder("c/odd \xfe folder");
    const std::string file = world.makeFile("c/odd \xfe folder/x.txt", 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The failing fake lives for one case only.
        std::optional<test::FakeFileManager> failing;
        switch (c.bus) {
        case Bus::Session: FileManagerCall::setBusForTesting(std::nullopt); break;
        case Bus::Missing:
            FileManagerCall::setBusForTesting(
                QString::fromStdString("unix:path=" + world.path("no-such-bus")));
            break;
        case Bus::Empty: FileManagerCall::setBusForTesting(bus.address()); break;
        case Bus::Failing:
            failing.emplace(bus.address(), true);
            ASSERT_TRUE(failing->registered());
            FileManagerCall::setBusForTesting(bus.address());
            break;
        }
        desktopOpens = c.desktopOpens;
        opened.clear();
        EXPECT_EQ(show(file), c.expected);
        // In every case the desktop is asked exactly once, with the folder rather than the file,
        // even when it then reports failure as NotShown.
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(test::PathOfUri(opened[0].toString(QUrl::FullyEncoded)), folder);
        if (failing) {
            EXPECT_EQ(failing->calls().size(), 1u) << "asked before falling back";
        }
    }
}

} // namespace
} // namespace quillon
