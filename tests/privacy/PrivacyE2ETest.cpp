// The first start of the real game through the automation driver, on a fresh data folder: the terms
// popup, then the consent banner, then the boot goes on; a second start shows neither.
#include "tests/support/DriverSession.h"
#include "tests/support/SeedData.h"
#include "tests/support/TestRuntime.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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
        auto run = Tests::RunDriverScript(TESSARY_BINARY, script, {"--data-dir", dir + "/data"});
        EXPECT_EQ(run.ExitCode, 0);
        return run.Answers;
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& text) {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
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
    auto beforeConfirm = Tests::LogTexts(first[1]);
    EXPECT_TRUE(Has(beforeConfirm, "booting: TermsService"));
    EXPECT_FALSE(Has(beforeConfirm, "done: TermsService")); // the boot waits for the player
    auto after = Tests::LogTexts(first[6]);
    EXPECT_TRUE(Has(after, "done: TermsService"));
    EXPECT_TRUE(Has(after, "consent: hK3mP9-xA True"));
    EXPECT_TRUE(Has(after, "done: CmpService"));
    EXPECT_TRUE(Has(after, "booting: AttService"));
    EXPECT_TRUE(Has(after, "done: AttService"));

    auto second = Run("advance 2\ndump\nlog\nquit\n");
    ASSERT_EQ(second.size(), 4u);
    EXPECT_TRUE(Tests::FindInDump(second[1]["tree"], "ConfirmButton").empty());
    EXPECT_TRUE(Tests::FindInDump(second[1]["tree"], "ConsentLayer").empty());
    auto lines = Tests::LogTexts(second[2]);
    EXPECT_TRUE(Has(lines, "done: CmpService"));
    EXPECT_FALSE(Has(lines, "requesting privacy settings."));
}

} // namespace
