// The first start of the real game through the automation driver, on a fresh data folder: the terms
// popup, then the consent banner, then the boot goes on; a second start shows neither.
#include "tests/support/Process.h"
#include "tests/support/SeedData.h"
#include "tests/support/TestRuntime.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

using nlohmann::json;

namespace {

class FirstStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = Tests::MakeTempDir("tessary-first-start");
        // Today's puzzle is on the device already (no backend needed); nothing else is.
        Tests::SeedTodaysPuzzle(dir + "/data", std::chrono::system_clock::now(), Tests::FirstStart::Pending);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::vector<json> Run(const std::string& script) {
        std::ofstream(dir + "/script.txt") << script;
        auto run = Tests::RunCommand(std::string(TESSARY_BINARY) + " --headless --data-dir " + dir +
                                     "/data --script " + dir + "/script.txt 2>" + dir + "/stderr.txt");
        EXPECT_EQ(run.ExitCode, 0);
        std::vector<json> answers;
        std::istringstream in(run.Output);
        for (std::string line; std::getline(in, line);)
            answers.push_back(json::parse(line));
        return answers;
    }
    static std::vector<std::string> Texts(const json& logAnswer) {
        std::vector<std::string> out;
        for (auto& l : logAnswer.value("lines", json::array()))
            out.push_back(l["text"]);
        return out;
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& text) {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
    static bool InTree(const json& node, const std::string& name) {
        if (node.value("name", "") == name)
            return true;
        for (auto& c : node.value("children", json::array()))
            if (InTree(c, name))
                return true;
        return false;
    }

    std::string dir;
};

TEST_F(FirstStartTest, TermsThenConsentThenTheBootGoesOnAndTheNextStartAsksNeither) {
    auto first = Run("wait ConfirmButton 5\n"
                     "log\n"
                     "tap ConfirmButton\n"
                     "wait ConsentAcceptAllButton 5\n"
                     "tap ConsentAcceptAllButton\n"
                     "advance 3\n"
                     "log\n"
                     "quit\n");
    ASSERT_EQ(first.size(), 8u);
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_TRUE(first[i]["ok"]) << i << ": " << first[i].dump();
    auto beforeConfirm = Texts(first[1]);
    EXPECT_TRUE(Has(beforeConfirm, "booting: TermsService"));
    EXPECT_FALSE(Has(beforeConfirm, "done: TermsService")); // the boot waits for the player
    auto after = Texts(first[6]);
    EXPECT_TRUE(Has(after, "done: TermsService"));
    EXPECT_TRUE(Has(after, "consent: hK3mP9-xA True"));
    EXPECT_TRUE(Has(after, "done: CmpService"));
    EXPECT_TRUE(Has(after, "booting: AttService"));
    EXPECT_TRUE(Has(after, "done: AttService"));

    auto second = Run("advance 2\ndump\nlog\nquit\n");
    ASSERT_EQ(second.size(), 4u);
    EXPECT_FALSE(InTree(second[1]["tree"], "ConfirmButton"));
    EXPECT_FALSE(InTree(second[1]["tree"], "ConsentLayer"));
    auto lines = Texts(second[2]);
    EXPECT_TRUE(Has(lines, "done: CmpService"));
    EXPECT_FALSE(Has(lines, "requesting privacy settings."));
}

} // namespace
