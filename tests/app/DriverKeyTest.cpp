// The driver's key command, in process: what reaches the document's key listeners.
#include "App/AutomationDriver.h"
#include "Engine/UI/Elements/Button.h"
#include "tests/support/TestRuntime.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

TEST(DriverKeyTest, PressesKeysAsTheWindowNamesThem) {
    Tests::TestRuntime rt;
    Engine::UI::UIDocument document;
    rt.Runtime().Show(document);
    auto log = std::make_shared<Engine::CaptureLogSink>();
    App::AutomationDriver driver(rt.Runtime(), document, log);
    std::vector<std::string> heard;
    document.AddKeyListener([&](const Engine::UI::KeyEvent& key) {
        heard.push_back(key.Key);
        return true;
    });
    bool done = false;
    auto answer = [&](const std::string& line) { return nlohmann::json::parse(driver.Execute(line, done)); };
    EXPECT_EQ(answer("key a")["key"], "a");
    EXPECT_EQ(answer("key A")["key"], "a"); // a letter key whatever the shift
    EXPECT_EQ(answer("key Enter")["key"], "Enter");
    EXPECT_EQ(answer("key backspace")["key"], "Backspace");
    EXPECT_EQ(answer("key SPACE")["key"], "Space");
    EXPECT_EQ(answer("key Escape")["key"], "Escape");
    EXPECT_EQ(answer("key Left")["key"], "Left");
    auto missing = answer("key");
    EXPECT_FALSE(missing["ok"]);
    EXPECT_NE(missing["error"].get<std::string>().find("key name"), std::string::npos);
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "a", "Enter", "Backspace", "Space", "Escape", "Left"}));
    EXPECT_FALSE(done);
}

// Tab and Shift+Tab move the focus over what can be tapped; the driver names them as the window does.
TEST(DriverKeyTest, TabAndShiftTabMoveTheFocus) {
    Tests::TestRuntime rt;
    Engine::UI::UIDocument document;
    rt.Runtime().Show(document);
    auto log = std::make_shared<Engine::CaptureLogSink>();
    App::AutomationDriver driver(rt.Runtime(), document, log);
    for (const char* name : {"First", "Second"}) {
        auto& b = document.Root().Add(std::make_unique<Engine::UI::Button>(name));
        b.SetName(name);
        b.Style().SetFromCss("height: 44px");
    }
    bool done = false;
    auto answer = [&](const std::string& line) { return nlohmann::json::parse(driver.Execute(line, done)); };
    EXPECT_EQ(answer("key tab")["key"], "Tab");
    // The focused element's name; "" while nothing has the focus.
    auto focused = [&] {
        const auto* element = document.Focused();
        return element ? element->Name() : std::string();
    };
    ASSERT_NE(document.Focused(), nullptr);
    EXPECT_EQ(focused(), "First");
    EXPECT_EQ(answer("key Tab")["key"], "Tab");
    EXPECT_EQ(focused(), "Second");
    EXPECT_EQ(answer("key shift+tab")["key"], "Shift+Tab");
    EXPECT_EQ(focused(), "First");
    ASSERT_NE(document.Focused(), nullptr);
    EXPECT_TRUE(document.Focused()->HasClass("focused"));
}

// type taps each letter's key in turn; a letter it cannot tap ends it with the reason, the keys before
// it tapped.
TEST(DriverTypeTest, TapsEachLettersKeyAndStopsAtTheFirstItCannotTap) {
    Tests::TestRuntime rt;
    Engine::UI::UIDocument document;
    rt.Runtime().Show(document);
    auto log = std::make_shared<Engine::CaptureLogSink>();
    App::AutomationDriver driver(rt.Runtime(), document, log);
    std::string tapped;
    for (const char* letter : {"A", "B", "C"}) {
        auto& b = document.Root().Add(std::make_unique<Engine::UI::Button>(letter));
        if (std::string(letter) != "C")
            b.SetName(std::string("Key") + letter);
        b.Style().SetFromCss("height: 44px");
        b.Clicked.Add([&tapped, letter] { tapped += letter; });
    }
    bool done = false;
    auto answer = [&](const std::string& line) { return nlohmann::json::parse(driver.Execute(line, done)); };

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
        auto a = answer(c.Line);
        EXPECT_EQ(a["ok"], c.Error.empty());
        if (c.Error.empty())
            EXPECT_EQ(a["typed"], c.Line.substr(5));
        else
            EXPECT_EQ(a["error"], c.Error);
        EXPECT_EQ(tapped, c.Tapped);
    }
}

} // namespace
