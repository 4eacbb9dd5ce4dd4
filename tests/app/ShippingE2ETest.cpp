// The shipping game (tessary-shipping): the automation driver and the embedded local backend are left
// out, and a flag that asks for them says so instead of being ignored.
#include "tests/support/Process.h"
#include "tests/support/TestRuntime.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

Tests::CommandResult RunShipping(const std::string& args) {
    // Bounded: a build that started a boot here would fail the case instead of hanging the suite.
    return Tests::RunCommand("timeout 60 " + std::string(TESSARY_SHIPPING_BINARY) + " " + args + " 2>&1");
}

TEST(ShippingE2ETest, FlagsForTheLeftOutPartsAreRefusedNamingThem) {
    struct Case {
        const char* Args;
        const char* Says;
    };
    for (const Case& c : std::vector<Case>{
             {"--headless --script -", "tessary: --script: this shipping build has no automation driver"},
             {"--headless --puzzle-seed 7",
              "tessary: --puzzle-seed: this shipping build has no embedded local backend"},
             {"--headless --exit-after-boot --profile local",
              "tessary: the profile local plays on the embedded local backend, which this shipping build "
              "leaves out; use --profile production"},
         }) {
        SCOPED_TRACE(c.Args);
        auto run = RunShipping(c.Args);
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_NE(run.Output.find(c.Says), std::string::npos) << run.Output;
    }
}

TEST(ShippingE2ETest, HelpListsOnlyWhatThisBuildDoes) {
    auto run = RunShipping("--help");
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_NE(run.Output.find("--profile NAME     configuration profile (default production)"),
              std::string::npos)
        << run.Output;
    EXPECT_NE(run.Output.find("This is a shipping build"), std::string::npos);
    EXPECT_EQ(run.Output.find("[--script"), std::string::npos) << run.Output;
    EXPECT_EQ(run.Output.find("[--puzzle-seed"), std::string::npos) << run.Output;
}

// A new player's first boot stops at the terms, before anything reaches a network; the advice it gives
// is the window's, not the driver's.
TEST(ShippingE2ETest, StartsHeadlessAndTellsWhatTheBootWaitsFor) {
    auto dir = Tests::MakeTempDir("tessary-shipping");
    auto run = RunShipping("--headless --exit-after-boot --data-dir " + dir);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(run.ExitCode, 3) << run.Output;
    EXPECT_NE(run.Output.find("booting: TermsService"), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("the boot waits for the player: the terms popup"), std::string::npos);
    EXPECT_NE(run.Output.find("Answer them once in the window"), std::string::npos);
    EXPECT_EQ(run.Output.find("--script"), std::string::npos) << run.Output;
}

// Texts that only the driver and the embedded backend hold: in the development game, never in the
// shipping one. The development game having them shows the search can find them.
TEST(ShippingE2ETest, TheProgramHoldsNeitherTheDriverNorTheEmbeddedBackend) {
    auto read = [](const char* path) { return Tests::ReadBytes(path); };
    const std::string development = read(TESSARY_BINARY);
    const std::string shipping = read(TESSARY_SHIPPING_BINARY);
    ASSERT_FALSE(shipping.empty());
    for (const char* text : {"unknown command: ", "the local backend failed to start", "AutomationDriver"}) {
        SCOPED_TRACE(text);
        EXPECT_NE(development.find(text), std::string::npos);
        EXPECT_EQ(shipping.find(text), std::string::npos);
    }
}

} // namespace
