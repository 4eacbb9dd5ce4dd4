// Runs the real tessary executable headless and reads what it prints.
#include "tests/support/BootOrder.h"
#include "tests/support/Process.h"
#include "tests/support/SeedData.h"
#include "tests/support/TestRuntime.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

struct Result {
    int ExitCode;
    std::vector<std::string> Lines;
};

// Stderr is dropped, so Lines holds stdout alone. The arguments are pasted into a shell command
// unquoted, so they must already be in shell form.
Result RunTessary(const std::string& args) {
    auto run = Tests::RunCommand(std::string(TESSARY_BINARY) + " " + args + " 2>/dev/null");
    Result r{run.ExitCode, {}};
    std::istringstream in(run.Output);
    // A closing newline adds no empty last line: "a\nb\n" gives two lines, and no output gives
    // none.
    for (std::string line; std::getline(in, line);)
        r.Lines.push_back(line);
    return r;
}

TEST(BootE2ETest, HeadlessBootPrintsTheBootInTreeOrderAndExitsZero) {
    auto dir = Tests::MakeTempDir("tessary-e2e");
    // Today's puzzle is on the device already: the boot needs no backend.
    Tests::SeedTodaysPuzzle(dir, std::chrono::system_clock::now());
    auto r = RunTessary("--headless --exit-after-boot --data-dir " + dir);
    // Removed before the checks, because a failing ASSERT leaves the test at once and would skip
    // it.
    std::filesystem::remove_all(dir);
    EXPECT_EQ(r.ExitCode, 0);
    // An ASSERT, not an EXPECT: front() and back() below are undefined on an empty vector.
    ASSERT_FALSE(r.Lines.empty());
    EXPECT_EQ(r.Lines.front(), "booting: EnvironmentService");
    EXPECT_EQ(r.Lines.back(), "boot completed");
    EXPECT_EQ(Tests::CheckBootOrder(r.Lines), std::vector<std::string>{});
}

struct WaitCase {
    // Becomes the test's name suffix, so it must be unique and hold no spaces or dashes.
    const char* Name;
    const char* Prefs; // prefs.json of the data folder, or null for a new player
    const char* Says;  // what the note names as the wait
};

class BootWaitsForThePlayerTest : public ::testing::TestWithParam<WaitCase> {};

// Here stderr is what gets captured and stdout is dropped, the reverse of RunTessary, because the
// note is looked for on stderr.
TEST_P(BootWaitsForThePlayerTest, ExitAfterBootSaysWhatTheBootWaitsForAndHowToAnswerAndFails) {
    auto dir = Tests::MakeTempDir("tessary-e2e-wait");
    if (GetParam().Prefs) {
        std::filesystem::create_directories(dir);
        // The temporary stream closes at the end of this statement, so the file is fully written
        // before the program starts.
        std::ofstream(dir + "/prefs.json") << GetParam().Prefs;
    }
    // Bounded: a boot that waits forever fails here instead of hanging the suite.
    auto run = Tests::RunCommand("timeout 60 " + std::string(TESSARY_BINARY) +
                                 " --headless --exit-after-boot --puzzle-seed 7 --data-dir " + dir +
                                 " 2>&1 >/dev/null");
    std::filesystem::remove_all(dir);
    // When the time limit strikes, timeout exits with 124, so a hung boot can't pass for the
    // expected 3.
    EXPECT_EQ(run.ExitCode, 3) << run.Output;
    for (const std::string& part :
         {std::string("the boot waits for the player: ") + GetParam().Says, std::string("--script"),
          std::string("tap ConfirmButton"), std::string("tap ConsentAcceptAllButton")})
        EXPECT_NE(run.Output.find(part), std::string::npos) << part << " in:\n" << run.Output;
}

// The cases follow the boot's waits in turn: with no prefs it stops at the terms, and with the
// terms accepted it gets as far as consent.
INSTANTIATE_TEST_SUITE_P(Waits, BootWaitsForThePlayerTest,
                         ::testing::Values(WaitCase{"NewPlayer", nullptr, "the terms popup"},
                                           WaitCase{"TermsAccepted", R"({"tospp_version":1})",
                                                    "the consent dialog"}),
                         [](const auto& tested) { return std::string(tested.param.Name); });

// Covers an unknown flag and a known flag with an unknown value. Both give 2, distinct from the 3
// of a boot left waiting.
TEST(BootE2ETest, BadFlagIsAClearErrorNotACrash) {
    auto r = RunTessary("--no-such-flag");
    EXPECT_EQ(r.ExitCode, 2);
    auto missingProfile = RunTessary("--headless --exit-after-boot --profile nowhere");
    EXPECT_EQ(missingProfile.ExitCode, 2);
}

} // namespace
