// Drives the real game headless through the automation driver and reads its JSON answers.
#include "tests/support/DriverSession.h"
#include "tests/support/Process.h"
#include "tests/support/SeedData.h"
#include "tests/support/TestRuntime.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// Plays the script in one game process on a data folder of its own. The folder is gone before the
// caller sees the result, so a test can check only what the run returned or what the game wrote
// elsewhere. The tests read Answers by position: Answers[i] belongs to the script's line i,
// counted from 0.
Tests::DriverRun RunScript(const std::string& script, const std::vector<std::string>& extraArgs = {}) {
    auto dir = Tests::MakeTempDir("tessary-driver");
    // Today's puzzle is on the device already: the boot needs no backend.
    Tests::SeedTodaysPuzzle(dir + "/data", std::chrono::system_clock::now());
    std::vector<std::string> args{"--data-dir", dir + "/data"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    auto run = Tests::RunDriverScript(TESSARY_BINARY, script, args);
    std::filesystem::remove_all(dir);
    return run;
}

TEST(DriverE2ETest, BootsDumpsTapsAndAnswersOneLinePerCommand) {
    auto s = RunScript("advance 1\n"
                       "wait ModalButton 5\n"
                       "dump\n"
                       "tap NoSuchButton\n"
                       "tap Container_Modal\n"
                       "tap ModalButton\n"
                       "log\n"
                       "pause\n"
                       "resume\n"
                       "clock 2024-03-10T04:59:59Z\n"
                       "bogus\n"
                       "quit\n",
                       {"--scene", TESSARY_DRIVER_SCENE});
    EXPECT_EQ(s.ExitCode, 0) << s.Errors;
    // Fatal, because the checks below index up to 11. A refused command has to give its one answer
    // too, or every later index would shift.
    ASSERT_EQ(s.Answers.size(), 12u) << s.Errors;
    EXPECT_TRUE(s.Answers[0]["ok"]);
    EXPECT_TRUE(s.Answers[1]["ok"]);
    ASSERT_TRUE(s.Answers[2]["ok"]);
    EXPECT_FALSE(Tests::FindInDump(s.Answers[2]["tree"], "Container_Modal").empty());
    EXPECT_FALSE(Tests::FindInDump(s.Answers[2]["tree"], "ModalButton").empty());
    // A failed tap doesn't end the script: the lines after it still run and are answered.
    EXPECT_FALSE(s.Answers[3]["ok"]);
    EXPECT_NE(s.Answers[3]["error"].get<std::string>().find("NoSuchButton"), std::string::npos);
    EXPECT_FALSE(s.Answers[4]["ok"]); // the layer takes no taps: whatever is at its centre is reported
    EXPECT_NE(s.Answers[4]["error"].get<std::string>().find("covered"), std::string::npos);
    EXPECT_TRUE(s.Answers[5]["ok"]);
    ASSERT_TRUE(s.Answers[6]["ok"]);
    bool bootCompleted = false;
    for (auto& l : s.Answers[6]["lines"])
        bootCompleted |= l["text"] == "boot completed";
    EXPECT_TRUE(bootCompleted);
    EXPECT_TRUE(s.Answers[7]["ok"]);
    EXPECT_TRUE(s.Answers[8]["ok"]);
    EXPECT_EQ(s.Answers[9]["clock"], "2024-03-10T04:59:59Z");
    // An unknown command is refused with an answer, and the session goes on to quit.
    EXPECT_FALSE(s.Answers[10]["ok"]);
    EXPECT_TRUE(s.Answers[11]["ok"]);
}

TEST(DriverE2ETest, ClockRefusesMalformedTimesNamingTheForm) {
    // One good time, then four refusals: a day February doesn't have, no closing Z, an exponent
    // where the seconds belong (a lenient number parser would read 1e1 as 10), and no time at all.
    auto s = RunScript("clock 2024-03-10T04:59:59Z\n"
                       "clock 2024-02-30T12:00:00Z\n"
                       "clock 2024-03-10T12:00:00\n"
                       "clock 2024-03-10T12:00:1e1Z\n"
                       "clock\n"
                       "quit\n");
    ASSERT_EQ(s.Answers.size(), 6u) << s.Errors;
    EXPECT_EQ(s.Answers[0]["clock"], "2024-03-10T04:59:59Z");
    for (size_t i = 1; i <= 4; ++i) {
        EXPECT_FALSE(s.Answers[i]["ok"]) << s.Answers[i];
        // value() gives "" when the answer has no error, so the check fails with the answer
        // printed instead of throwing.
        EXPECT_NE(s.Answers[i].value("error", "").find("yyyy-MM-ddTHH:mm:ssZ"), std::string::npos)
            << s.Answers[i];
    }
}

TEST(DriverE2ETest, SubmitJudgesWordsAsTheEnterKeyAndFramesAreCounted) {
    // PLAN and plan count as the same word: the first is accepted, the second is already found.
    // pla has only 3 letters, and a bare submit is a failed command, not a rejected word.
    auto s = RunScript("advance 1\n"
                       "submit PLAN\n"
                       "submit plan\n"
                       "submit pla\n"
                       "submit\n"
                       "frames\n"
                       "frames\n"
                       "quit\n");
    ASSERT_EQ(s.Answers.size(), 8u) << s.Errors;
    EXPECT_TRUE(s.Answers[1]["accepted"]) << s.Answers[1];
    EXPECT_FALSE(s.Answers[2]["accepted"]);
    EXPECT_EQ(s.Answers[2]["message"], "Already found.");
    EXPECT_EQ(s.Answers[3]["message"], "Word should be longer than 3 letters.");
    EXPECT_FALSE(s.Answers[4]["ok"]);
    EXPECT_GT(s.Answers[5]["frames"].get<int>(), 10); // a second of frames and one after each submit
    EXPECT_GT(s.Answers[5]["longestMs"].get<double>(), 0.0);
    // Asking for the frames starts the count again: nothing advanced since the last answer, so it
    // is 0.
    EXPECT_EQ(s.Answers[6]["frames"], 0);
}

TEST(DriverE2ETest, ScreenshotWritesAPng) {
    auto dir = Tests::MakeTempDir("tessary-shot");
    // The picture goes to this test's own folder, since RunScript deletes the one it makes.
    auto s = RunScript("advance 0.5\nscreenshot " + dir + "/screen.png\nquit\n");
    ASSERT_EQ(s.Answers.size(), 3u) << s.Errors;
    EXPECT_TRUE(s.Answers[1]["ok"]);
    std::ifstream png(dir + "/screen.png", std::ios::binary);
    // Zeroed, so that a missing or short file compares unequal below.
    char magic[4] = {};
    png.read(magic, 4);
    // A PNG begins with the byte 0x89 and then the letters PNG, hence the skipped first byte.
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    std::filesystem::remove_all(dir);
}

TEST(WindowE2ETest, WithoutADisplayItSaysHowToRunInsteadOfCrashing) {
    // The order of the redirections matters: standard error takes over the captured output first,
    // then standard output is dropped, so Output holds the error text alone. SDL_VIDEODRIVER is
    // unset too, as it could choose a driver that needs no display.
    std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + std::string(TESSARY_BINARY) +
                      " 2>&1 >/dev/null";
    auto run = Tests::RunCommand(cmd);
    const std::string& out = run.Output;
    EXPECT_EQ(run.ExitCode, 1);
    // One newline: the whole message is a single line.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find("--headless"), std::string::npos);
    EXPECT_NE(out.find("xvfb-run"), std::string::npos);
}

} // namespace

namespace {

TEST(WindowE2ETest, BootsInARealWindowUnderXvfb) {
    if (Tests::RunCommand("command -v xvfb-run >/dev/null 2>&1").ExitCode != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    auto dir = Tests::MakeTempDir("tessary-window");
    // Seeded into dir itself, because that is what --data-dir names here; RunScript uses a data
    // folder below its own.
    Tests::SeedTodaysPuzzle(dir, std::chrono::system_clock::now());
    // Under the sanitizers, the display and GL libraries' own allocations at exit are not ours to judge.
    auto run = Tests::RunCommand("ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 600x900x24' " +
                                 std::string(TESSARY_BINARY) + " --exit-after-boot --data-dir " + dir +
                                 " 2>/dev/null");
    std::filesystem::remove_all(dir);
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
    // Standard error is discarded above, so this line must come on standard output.
    EXPECT_NE(run.Output.find("boot completed"), std::string::npos);
}

} // namespace
