// The shared way tests press controls: every window test trusts it to refuse
// what a person cannot press, so a refusal that stopped failing would let
// those tests pass on a hidden or disabled button.
#include "support/ui.h"
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace quillon {
namespace {

// A shown window with one button of each kind, each wider than its label.
struct Window {
    Window() {
        auto* layout = new QVBoxLayout(&widget);
        for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{push, radio, check}) {
            b->setMinimumWidth(400);
            layout->addWidget(b);
        }
        push->setObjectName("btPush");
        radio->setObjectName("rbChoice");
        check->setObjectName("cbOption");
        widget.show();
    }
    QWidget widget;
    QPushButton* push = new QPushButton("Go", &widget);
    QRadioButton* radio = new QRadioButton("A", &widget);
    QCheckBox* check = new QCheckBox("B", &widget);
};

// The failures `action` reports, kept from the running test.
std::vector<std::string> FailuresOf(const std::function<void()>& action) {
    ::testing::TestPartResultArray results;
    {
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        action();
    }
    std::vector<std::string> messages;
    for (int i = 0; i < results.size(); ++i)
        messages.push_back(results.GetTestPartResult(i).message());
    return messages;
}

TEST(ClickTest, PressesWhatAPersonCanAndRefusesTheRestByName) {
    struct Case {
        const char* what;
        std::function<void(Window&)> prepare;
        const char* name;
        const char* failure; // nullptr: the click lands
    };
    const Case cases[] = {
        {"shown and enabled", [](Window&) {}, "btPush", nullptr},
        {"hidden", [](Window& w) { w.push->hide(); }, "btPush",
         "cannot click btPush: it is hidden"},
        {"in a hidden window", [](Window& w) { w.widget.hide(); }, "btPush",
         "cannot click btPush: it is hidden"},
        {"disabled", [](Window& w) { w.push->setEnabled(false); }, "btPush",
         "cannot click btPush: it is disabled"},
        {"in a disabled panel", [](Window& w) { w.widget.setEnabled(false); }, "btPush",
         "cannot click btPush: it is disabled"},
        {"missing", [](Window&) {}, "btNone", "no QAbstractButton named btNone in QWidget"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Window w;
        k.prepare(w);
        int clicks = 0;
        QObject::connect(w.push, &QPushButton::clicked, [&] { ++clicks; });
        const std::vector<std::string> failures =
            FailuresOf([&] { test::click(&w.widget, k.name); });
        if (!k.failure) {
            EXPECT_TRUE(failures.empty());
            EXPECT_EQ(clicks, 1);
            continue;
        }
        ASSERT_FALSE(failures.empty());
        EXPECT_NE(failures.front().find(k.failure), std::string::npos) << failures.front();
        EXPECT_EQ(clicks, 0) << "nothing is pressed";
    }
}

// A radio button or check box answers a click on its box or label only; the
// click lands there however wide the widget is.
TEST(ClickTest, WideRadioButtonsAndCheckBoxesAreClickedOnTheirBox) {
    Window w;
    test::click(w.radio);
    EXPECT_TRUE(w.radio->isChecked());
    test::click(w.check);
    EXPECT_TRUE(w.check->isChecked());
    test::click(w.check);
    EXPECT_FALSE(w.check->isChecked());
}

} // namespace
} // namespace quillon
