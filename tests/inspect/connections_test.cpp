/*
 * Checks that registering the inspect tools fills both FinderHooks function pointers, so a caller
 * can open the viewer and details windows for a path, and that the details window's view button
 * opens the viewer. Each test captures the modal window a callback opens and compares its class
 * name and title.
 */
#include "inspect/frmDetails.h"
#include "inspect/frmView.h"
#include "inspect/tools.h"
#include "scan/hooks.h"
#include "support/modal.h"
#include "support/ui.h"
#include "support/world.h"
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace quillon {
namespace {

using test::click;
using test::modalOpenedBy;

class ConnectionsTest : public ::testing::Test {
protected:
    // The hooks are set on construction and cleared on destruction, so no later test calls into
    // windows wired up here.
    ConnectionsTest() { RegisterInspectTools(); }
    ~ConnectionsTest() override {
        FinderHooks::view = nullptr;
        FinderHooks::details = nullptr;
    }
    test::TestWorld world;
};

TEST_F(ConnectionsTest, FinderViewAndDetailsOpenTheirWindows) {
    const std::string path = world.writeFile("c/read me.txt", "one\ntwo\n");
    ASSERT_TRUE(FinderHooks::view && FinderHooks::details);
    // The space in the file name checks that the path reaches the viewer's title unchanged.
    const auto viewer = modalOpenedBy([&] { FinderHooks::view(nullptr, path); });
    EXPECT_EQ(viewer.className, "quillon::TfrmView");
    EXPECT_EQ(viewer.title, "View File : " + QString::fromStdString(path));
    const auto details = modalOpenedBy([&] { FinderHooks::details(nullptr, path); });
    EXPECT_EQ(details.className, "quillon::TfrmDetails");
    EXPECT_EQ(details.title, "File Details");
}

TEST_F(ConnectionsTest, DetailsViewButtonOpensTheViewer) {
    const std::string path = world.writeFile("c/notes.txt", "text\n");
    TfrmDetails details;
    details.FileName = path;
    details.show();
    const auto viewer = modalOpenedBy([&] { click(details.btView); });
    EXPECT_EQ(viewer.title, "View File : " + QString::fromStdString(path));
}

} // namespace
} // namespace quillon
