// Every game screen and popup, walked as a player would reach them, in both themes, at the player's
// text sizes and on a small phone: nothing on top of anything else, no text cut off, every button big
// enough to tap, every text readable against what lies behind it. The lowest contrast of each screen is
// printed ("contrast: ...") for the record.
#include "tests/support/ScreenWalk.h"

#include "Code/Services/Settings/SettingsService.h"
#include "Engine/Core/PlayerPrefs.h"
#include "tests/screens/GameScreens.h"

using namespace Tests::Screens;
using Code::Services::Settings::SettingsService;

namespace {

Puzzle YesterdaysPuzzle() {
    return Puzzle{"yday", "o", Words{"w", "r", "d", "s", "m", "u"},
                  Words{"word",  "sword", "words",  "mood",  "doom",  "room",  "worm",   "dorm",
                        "rumor", "moods", "odor",   "wood",  "dooms", "udos",  "dorms",  "moors",
                        "mods",  "sumo",  "dodo",   "door",  "doors", "moor",  "rooms",  "wormwood",
                        "worms", "words", "smoor",  "dour",  "duos",  "sumos", "wordos", "rood",
                        "roods", "woods", "swords", "mudro", "room"}};
}

class ScreenWalk : public GameScreens, public ::testing::WithParamInterface<Tests::ScreenLook> {
protected:
    void SetUp() override {
        document.SetViewportSize({GetParam().Width, GetParam().Height});
        Engine::PlayerPrefs::SetInt(SettingsService::DarkModeKey, GetParam().Dark ? 1 : 0);
        Engine::PlayerPrefs::SetInt(SettingsService::TextSizeKey, GetParam().TextSize);
    }

    void Check(const std::string& screen, const std::vector<std::string>& alsoTappable = {}) {
        Advance(1.2); // fades, glides and next-frame scrolls
        std::vector<Engine::UI::VisualElement*> extra;
        for (const auto& name : alsoTappable)
            if (auto* e = Find(name))
                extra.push_back(e);
        Tests::CheckScreen(document, GetParam(), screen, extra);
    }
    void Open(const char* opener, const std::string& screen, const std::vector<std::string>& also = {}) {
        Tap(opener);
        Check(screen, also);
        Tap("Close");
        Settle();
    }
};

TEST_P(ScreenWalk, EveryScreenHoldsUp) {
    SeedDay(Yesterday, YesterdaysPuzzle(), {"word", "sword", "room", "moods"});
    SeedDay(Tomorrow, TomorrowsPuzzle());
    Boot(FortyPointPuzzle(), {"plan", "clap", "pant", "tape", "lane", "planet"}, true);
    Check("welcome back");
    Tap("ContinueButton");
    Check("main screen", {"FoundProgress"});

    Submit("pelt"); // rejected: the error look of the message line
    Frame();
    Check("main screen, a rejection");
    Tap("ClearButton");
    Type("plantplantplantplant"); // 20 letters
    Check("main screen, a 20-letter word");
    Tap("ClearButton");
    Submit("neat"); // accepted
    Submit("plane");
    Frame();
    Check("main screen, praise");

    Open("HelpButton", "help");
    Open("SettingsButton", "settings", {"TermsLabel", "PrivacyLabel"});
    Open("YesterdaysKeyButton", "yesterday's key");
    Open("FoundProgress", "progress");
    Open("StatsButton", "statistics", {"StatsShareButton"});
    Tap("HintButton");
    Check("hints");
    Tap("HintToolsButton");
    Check("hint tools, grid");
    Tap("HintBeginningsTabButton");
    Check("hint tools, beginnings");
    Tap("CloseButton");
    Settle();
    Tap("CloseButton");
    Settle();

    CrossIntoTomorrow();
    Check("new puzzle");
}

TEST_P(ScreenWalk, CompletedDayHoldsUp) {
    auto puzzle = FortyPointPuzzle();
    Boot(puzzle, *puzzle.ValidWords);
    ASSERT_EQ(TopPopup(), "CompletionistPopup");
    Check("completionist");
    CloseAllPopups();
    Check("main screen, every word found");
    Open("StatsButton", "statistics, a completed day");
    Tap("HintButton");
    Settle();
    Tap("HintToolsButton");
    Check("hint tools, every word found");
}

INSTANTIATE_TEST_SUITE_P(Looks, ScreenWalk, ::testing::ValuesIn(Tests::ScreenLooks()),
                         [](const auto& tested) { return Tests::LookTestName(tested.param); });

} // namespace
