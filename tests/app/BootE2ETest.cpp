// Runs the real tessary executable headless and reads what it prints.
#include "tests/support/BootOrder.h"
#include "tests/support/Process.h"
#include "tests/support/SeedData.h"
#include "tests/support/TestRuntime.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace {

struct Result {
    int ExitCode;
    std::vector<std::string> Lines;
};

Result RunTessary(const std::string& args) {
    auto run = Tests::RunCommand(std::string(TESSARY_BINARY) + " " + args + " 2>/dev/null");
    Result r{run.ExitCode, {}};
    std::istringstream in(run.Output);
    for (std::string line; std::getline(in, line);)
        r.Lines.push_back(line);
    return r;
}

TEST(BootE2ETest, HeadlessBootPrintsTheBootInTreeOrderAndExitsZero) {
    auto dir = Tests::MakeTempDir("tessary-e2e");
    // Today's puzzle is on the device already: the boot needs no backend.
    Tests::SeedTodaysPuzzle(dir, std::chrono::system_clock::now());
    auto r = RunTessary("--headless --exit-after-boot --data-dir " + dir);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(r.ExitCode, 0);
    ASSERT_FALSE(r.Lines.empty());
    EXPECT_EQ(r.Lines.front(), "booting: EnvironmentService");
    EXPECT_EQ(r.Lines.back(), "boot completed");
    EXPECT_EQ(Tests::CheckBootOrder(r.Lines), std::vector<std::string>{});
}

TEST(BootE2ETest, BadFlagIsAClearErrorNotACrash) {
    auto r = RunTessary("--no-such-flag");
    EXPECT_EQ(r.ExitCode, 2);
    auto missingProfile = RunTessary("--headless --exit-after-boot --profile nowhere");
    EXPECT_EQ(missingProfile.ExitCode, 2);
}

} // namespace
