// The driver's key command, in process: what reaches the document's key listeners.
#include "App/AutomationDriver.h"
#include "tests/support/TestRuntime.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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

} // namespace
