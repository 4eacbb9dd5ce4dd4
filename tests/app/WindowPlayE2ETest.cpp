// The game in its real window under Xvfb, played with real key presses and mouse clicks (xdotool) at
// the places the driver's dump gives for the same screen: a word typed on the keyboard and a word clicked
// on the honeycomb are both accepted and saved.
#include "tests/support/DriverSession.h"
#include "tests/support/Process.h"
#include "tests/support/SeedData.h"
#include "tests/support/TestRuntime.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

using nlohmann::json;

namespace {

class WindowPlayE2ETest : public ::testing::Test {
protected:
    WindowPlayE2ETest()
        : dir(Tests::MakeTempDir("tessary-window-play")),
          // Today's puzzle on the device, for whatever day the clock says.
          puzzleId(Tests::SeedTodaysPuzzle(Data(), std::chrono::system_clock::now())) {}
    ~WindowPlayE2ETest() override { std::filesystem::remove_all(dir); }
    std::string Data() const { return dir + "/data"; }

    std::string dir;
    std::string puzzleId;
};

struct Spot {
    float X, Y;
};

TEST_F(WindowPlayE2ETest, AWordTypedAndAWordClickedAreBothAccepted) {
    for (const char* tool : {"xvfb-run", "xdotool"})
        if (Tests::RunCommand(std::string("command -v ") + tool + " >/dev/null 2>&1").ExitCode != 0)
            GTEST_SKIP() << tool << " is not installed";

    // Where the keys are: the driver lays the screen out exactly as the window does.
    std::map<std::string, Spot> spots; // key text or element name -> centre, logical pixels
    {
        Tests::DriverSession driver(TESSARY_BINARY, {"--data-dir", Data()});
        ASSERT_TRUE(driver.Send("wait KeyboardCenter 30").value("ok", false));
        driver.Send("advance 0.5");
        auto tree = driver.Send("dump")["tree"];
        for (const char* name :
             {"KeyboardCenter", "KeyboardOuter1Label", "KeyboardOuter2Label", "KeyboardOuter3Label",
              "KeyboardOuter4Label", "KeyboardOuter5Label", "KeyboardOuter6Label", "EnterButton"}) {
            auto found = Tests::FindInDump(tree, name);
            ASSERT_FALSE(found.empty()) << name;
            const auto& e = found.back();
            spots[std::string(name) == "EnterButton" ? name : e.Text] = {e.X + e.Width / 2,
                                                                         e.Y + e.Height / 2};
        }
        EXPECT_EQ(driver.Quit(), 0);
    }

    // Clicks in logical pixels, turned into window pixels once the window's size is known (the game
    // keeps its aspect, centred).
    std::ostringstream clicks;
    for (const std::string key : {"P", "L", "A", "N", "T", "EnterButton"}) {
        ASSERT_TRUE(spots.count(key)) << key;
        clicks << "click " << spots[key].X << " " << spots[key].Y << "\n";
    }
    const std::string script = dir + "/play.sh";
    std::ofstream(script) << "set -u\n"
                          << "game_binary='" << TESSARY_BINARY << "'\n"
                          << "data='" << Data() << "'\n"
                          << "log='" << dir << "/game.log'\n"
                          << R"SH(
"$game_binary" --data-dir "$data" >"$log" 2>&1 &
game=$!
wid=$(xdotool search --sync --onlyvisible --name '^Tessary$' | head -1)
sleep 2 # the boot, the main screen's fade-in
eval "$(xdotool getwindowgeometry --shell "$wid")"
xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool mousemove --window "$wid" 5 5
xdotool key --delay 60 p l a n Return
sleep 0.5
scale=$(awk -v w="$WIDTH" -v h="$HEIGHT" 'BEGIN { s = w / 390; if (h / 844 < s) s = h / 844; print s }')
while read -r what x y; do
  wx=$(awk -v x="$x" -v s="$scale" -v w="$WIDTH" 'BEGIN { printf "%d", (w - 390 * s) / 2 + x * s }')
  wy=$(awk -v y="$y" -v s="$scale" -v h="$HEIGHT" 'BEGIN { printf "%d", (h - 844 * s) / 2 + y * s }')
  xdotool mousemove --window "$wid" "$wx" "$wy" click 1
  sleep 0.08
done <<'CLICKS'
)SH" << clicks.str() << R"SH(CLICKS
sleep 0.5
kill "$game"
wait "$game"
)SH";
    auto run = Tests::RunCommand("ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 600x900x24' bash " +
                                 script + " 2>&1");
    std::ifstream savedFile(Data() + "/found-words/" + puzzleId + ".json");
    ASSERT_TRUE(savedFile) << "nothing was found: " << run.Output;
    auto saved = json::parse(savedFile).get<std::vector<std::string>>();
    EXPECT_EQ(saved, (std::vector<std::string>{"plan", "plant"})) << run.Output;
}

} // namespace
