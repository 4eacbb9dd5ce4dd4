// The driver's key command, in process: what reaches the document's key listeners.
#include "App/AutomationDriver.h"
#include "Engine/UI/Elements/Button.h"
#include "tests/support/TestRuntime.h"

#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

// The driver on a document of its own in a test runtime; each test adds what it presses.
class DriverInProcess : public ::testing::Test {
protected:
    DriverInProcess() {
        rt.Runtime().Show(document);
        driver = std::make_unique<App::AutomationDriver>(rt.Runtime(), document, log);
    }
    // One line through the driver; its answer.
    nlohmann::json Answer(const std::string& line) {
        return nlohmann::json::parse(driver->Execute(line, done));
    }
    // A button tall enough to tap, named by the caller where it should have a name.
    Engine::UI::Button& AddButton(const std::string& text) {
        auto& b = document.Root().Add(std::make_unique<Engine::UI::Button>(text));
        b.Style().SetFromCss("height: 44px");
        return b;
    }

    Tests::TestRuntime rt;
    Engine::UI::UIDocument document;
    std::shared_ptr<Engine::CaptureLogSink> log = std::make_shared<Engine::CaptureLogSink>();
    std::unique_ptr<App::AutomationDriver> driver;
    bool done = false; // set by a quit
};
class DriverKeyTest : public DriverInProcess {};
class DriverTypeTest : public DriverInProcess {};

TEST_F(DriverKeyTest, PressesKeysAsTheWindowNamesThem) {
    std::vector<std::string> heard;
    document.AddKeyListener([&](const Engine::UI::KeyEvent& key) {
        heard.push_back(key.Key);
        return true;
    });
    EXPECT_EQ(Answer("key a")["key"], "a");
    EXPECT_EQ(Answer("key A")["key"], "a"); // a letter key whatever the shift
    EXPECT_EQ(Answer("key Enter")["key"], "Enter");
    EXPECT_EQ(Answer("key backspace")["key"], "Backspace");
    EXPECT_EQ(Answer("key SPACE")["key"], "Space");
    EXPECT_EQ(Answer("key Escape")["key"], "Escape");
    EXPECT_EQ(Answer("key Left")["key"], "Left");
    auto missing = Answer("key");
    EXPECT_FALSE(missing["ok"]);
    EXPECT_NE(missing["error"].get<std::string>().find("key name"), std::string::npos);
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "a", "Enter", "Backspace", "Space", "Escape", "Left"}));
    EXPECT_FALSE(done);
}

// Tab and Shift+Tab move the focus over what can be tapped; the driver names them as the window does.
TEST_F(DriverKeyTest, TabAndShiftTabMoveTheFocus) {
    for (const char* name : {"First", "Second"})
        AddButton(name).SetName(name);
    // The focused element's name; "" while nothing has the focus.
    auto focused = [&] {
        const auto* element = document.Focused();
        return element ? element->Name() : std::string();
    };
    EXPECT_EQ(Answer("key tab")["key"], "Tab");
    ASSERT_NE(document.Focused(), nullptr);
    EXPECT_EQ(focused(), "First");
    EXPECT_EQ(Answer("key Tab")["key"], "Tab");
    EXPECT_EQ(focused(), "Second");
    EXPECT_EQ(Answer("key shift+tab")["key"], "Shift+Tab");
    EXPECT_EQ(focused(), "First");
    ASSERT_NE(document.Focused(), nullptr);
    EXPECT_TRUE(document.Focused()->HasClass("focused"));
}

// type taps each letter's key in turn; a letter it cannot tap ends it with the reason, the keys before
// it tapped.
TEST_F(DriverTypeTest, TapsEachLettersKeyAndStopsAtTheFirstItCannotTap) {
    std::string tapped;
    for (const char* letter : {"A", "B", "C"}) {
        auto& b = AddButton(letter);
        if (std::string(letter) != "C")
            b.SetName(std::string("Key") + letter);
        b.Clicked.Add([&tapped, letter] { tapped += letter; });
    }

    struct Case {
        std::string Line;
        std::string Error; // empty: it typed them all
        std::string Tapped;
    };
    for (const auto& c : std::vector<Case>{{"type abBA", "", "ABBA"},
                                           {"type azb", "no key for letter z", "A"},
                                           {"type bc", "the key for letter c has no name", "B"}}) {
        SCOPED_TRACE(c.Line);
        tapped.clear();
        auto a = Answer(c.Line);
        EXPECT_EQ(a["ok"], c.Error.empty());
        if (c.Error.empty())
            EXPECT_EQ(a["typed"], c.Line.substr(5));
        else
            EXPECT_EQ(a["error"], c.Error);
        EXPECT_EQ(tapped, c.Tapped);
    }
}

} // namespace
