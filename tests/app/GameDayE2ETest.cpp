// A whole game day played through the automation driver on the real game and its embedded backend,
// with a fixed puzzle seed and the driver's clock: the first start's terms and consent, rejections with their
// messages, finds of every length with their praise, a rank change, the ranks popup, sharing, every
// remaining word up to the completionist popup, the hints, a restart that restores it all and greets
// the player back, and the change of day at 05:00 UTC with the new puzzle and yesterday's key.
#include "Code/Util/StringUtils.h"
#include "tests/support/DrivenGame.h"
#include "tests/support/TestRuntime.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>

using Code::Util::StringUtils;
using nlohmann::json;
using Tests::DumpedElement;
using Words = std::vector<std::string>;

namespace {

struct DayPuzzle {
    std::string Id, Center;
    Words Outer, Valid;

    bool IsPangram(const std::string& w) const {
        std::set<char> letters(w.begin(), w.end());
        return letters.size() == 7;
    }
    // The first valid word that matches, or "".
    template <class F> std::string First(F f) const {
        for (const auto& w : Valid)
            if (f(w))
                return w;
        return "";
    }
};

DayPuzzle ReadPuzzle(const std::string& dataDir, const std::string& day) {
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        return json::parse(in);
    };
    auto selection = read(dataDir + "/selection-cache/" + day + ".json");
    auto id = selection.at("PuzzleId").get<std::string>();
    auto p = read(dataDir + "/puzzle-cache/" + id + ".json");
    return {id, p.at("CenterLetter"), p.at("OuterLetters").get<Words>(), p.at("ValidWords").get<Words>()};
}

// The game through its driver, with the checks a player makes by looking.
class Game : public Tests::DrivenGame {
public:
    Game(const std::string& dataDir, const std::string& logPath)
        : DrivenGame(TESSARY_BINARY, {"--data-dir", dataDir, "--puzzle-seed", PuzzleSeed}, logPath) {}

    // The embedded backend's puzzles are fixed by this seed and the game's clock; on 2024-03-01 it
    // gives a puzzle with words of every praise class, "unmanning" among them.
    static constexpr const char* PuzzleSeed = "6";

    bool Shows(const std::string& name) { return !Element(name).Name.empty(); }
    void Tap(const std::string& name) { Do("tap " + name); }
    void Wait(const std::string& name, int seconds = 10) {
        Do("wait " + name + " " + std::to_string(seconds));
    }
    // Types word on the honeycomb, enters it and returns what the message line says ("" if nothing).
    std::string Submit(const std::string& word) {
        Do("type " + word);
        Tap("EnterButton");
        Do("advance 0.05");
        auto message = Element("MessageLabel");
        std::string said = message.HasClass("visible") ? message.Text : "";
        if (message.HasClass("visible") && message.HasClass("error")) {
            Tap("ClearButton"); // a rejection keeps the letters
            Do("advance 3.1");  // and the line clears after 3 s
        }
        return said;
    }
    std::string RankTitle() {
        auto bar = Element("FoundProgress");
        return bar.ChildTexts.empty() ? "" : bar.ChildTexts.back();
    }
    std::vector<std::string> LogLines() { return Tests::LogTexts(Do("log")); }
};

class GameDayE2ETest : public ::testing::Test {
protected:
    GameDayE2ETest() : dir(Tests::MakeTempDir("tessary-day")) {}
    ~GameDayE2ETest() override { std::filesystem::remove_all(dir); }

    std::string Data() const { return dir + "/data"; }
    std::string Log(int run) const { return dir + "/game-" + std::to_string(run) + ".log"; }

    // The first start: terms, consent, then the main screen.
    void FirstStart(Game& game, const std::string& clock) {
        game.Do("clock " + clock);
        game.Wait("ConfirmButton", 30);
        EXPECT_FALSE(game.Shows("KeyboardCenter")) << "the game before the terms";
        game.Tap("ConfirmButton");
        game.Wait("ConsentAcceptAllButton", 30);
        game.Tap("ConsentAcceptAllButton");
        game.Wait("KeyboardCenter", 60);
        game.Do("advance 0.5");
    }

    std::string dir;
};

TEST_F(GameDayE2ETest, PlaysAWholeDayRestartsAndMeetsTheNextDay) {
    Words found;
    DayPuzzle day;
    {
        Game game(Data(), Log(1));
        FirstStart(game, "2024-03-01T12:00:00Z");
        day = ReadPuzzle(Data(), "2024-03-01");
        ASSERT_FALSE(day.Valid.empty());
        EXPECT_EQ(game.Text("KeyboardCenter"), StringUtils::ToUpper(day.Center));

        // Rejections, each with its message; the letters stay until cleared.
        const auto some = day.Valid.front();
        EXPECT_EQ(game.Submit(some.substr(0, 3)), "Word should be longer than 3 letters.");
        const std::string noCentre(4, day.Outer[0][0]);
        EXPECT_EQ(game.Submit(noCentre),
                  "Word should contain the letter in the center: " + StringUtils::ToUpper(day.Center));
        std::string unlisted = day.Center + day.Outer[0] + day.Outer[1] + day.Outer[2] + day.Outer[3];
        while (std::find(day.Valid.begin(), day.Valid.end(), unlisted) != day.Valid.end())
            unlisted += day.Outer[4];
        EXPECT_EQ(game.Submit(unlisted), "Word does not exist in dictionary: " + unlisted);

        // Finds of every length, with their praise, and a rank change on the way.
        auto find = [&](const std::string& word, const std::string& praise) {
            SCOPED_TRACE(word);
            ASSERT_FALSE(word.empty()) << "the day's puzzle has no word for this case";
            EXPECT_EQ(game.Submit(word), praise);
            found.push_back(word);
            game.Do("advance 1.2"); // the bar's fill and a rank change's two beats
        };
        const auto notPangram = [&](size_t min, size_t max) {
            return day.First([&](const std::string& w) {
                return w.size() >= min && w.size() <= max && !day.IsPangram(w);
            });
        };
        find(notPangram(4, 4), "");
        const auto firstTitle = game.RankTitle();
        EXPECT_FALSE(firstTitle.empty());
        find(notPangram(5, 6), "Well done!");
        find(notPangram(7, 8), "Awesome!");
        find(notPangram(9, 99), "AMAZING!");
        find(day.First([&](const std::string& w) { return day.IsPangram(w); }), "PANGRAM!");
        EXPECT_NE(game.RankTitle(), firstTitle) << "no rank change";
        EXPECT_EQ(game.Submit(found.front()), "Already found.");

        // The ranks popup shows the rank reached.
        game.Tap("FoundProgress");
        game.Do("advance 0.4");
        ASSERT_TRUE(game.Shows("level_0"));
        EXPECT_TRUE(game.Element("level_0").HasClass("achieved"));
        EXPECT_FALSE(game.Element("level_12").HasClass("achieved"));
        game.Tap("Close");
        game.Do("advance 0.4");

        // Sharing tells the rank, the percentage and the day.
        game.LogLines();
        game.Tap("ShareButton");
        bool shared = false;
        const auto shareLines = game.LogLines();
        for (const auto& l : shareLines)
            shared |= l.rfind("share: I have achieved the title " + game.RankTitle() + " (", 0) == 0 &&
                      l.find("%) on Tessary on 2024-03-01 puzzle. Can you beat me? Download now! ") !=
                          std::string::npos;
        EXPECT_TRUE(shared) << ::testing::PrintToString(shareLines);
        EXPECT_EQ(game.Text("MessageLabel"), "Copied to the clipboard!");

        // Every remaining word, up to the completionist popup.
        for (const auto& w : day.Valid)
            if (std::find(found.begin(), found.end(), w) == found.end()) {
                game.Do("type " + w);
                game.Tap("EnterButton");
                found.push_back(w);
            }
        game.Do("advance 1.5");
        EXPECT_TRUE(game.Shows("ShareNote")) << "no completionist popup";
        EXPECT_EQ(game.RankTitle(), "Completionist");
        game.Tap("Close");
        game.Do("advance 0.4");

        // The hints: everything found, nothing left to hint.
        game.Tap("HintButton");
        game.Do("advance 0.4");
        const auto total = std::to_string(day.Valid.size());
        EXPECT_EQ(game.Text("FoundWordCount"), "Found Words: " + total + " / " + total);
        EXPECT_TRUE(game.Element("RemainingContainer").ChildTexts.empty());
        game.Tap("CloseButton");
        game.Do("advance 0.4");
        EXPECT_EQ(game.Quit(), 0);
    }
    {
        // A restart the same day: every word is back, and the player is greeted with the count.
        Game game(Data(), Log(2));
        game.Do("clock 2024-03-01T18:00:00Z");
        game.Wait("ShareNote", 60); // the complete puzzle's popup lies over the greeting
        game.Tap("Close");
        game.Wait("ContinueButton", 5);
        const auto total = std::to_string(day.Valid.size());
        EXPECT_EQ(game.Text("FoundWordCount"), total + " / " + total);
        game.Tap("ContinueButton");
        game.Do("advance 1");
        EXPECT_EQ(game.Element("FoundContainer").ChildTexts.size(), day.Valid.size());

        // 05:00 UTC: a new game day, a new puzzle, and yesterday's key with every word marked found.
        game.Do("clock 2024-03-02T04:58:00Z");
        game.Do("advance 61");
        EXPECT_FALSE(game.Shows("YesterdayButton")); // still the day before
        game.Do("clock 2024-03-02T05:00:01Z");
        game.Do("advance 61");
        game.Wait("YesterdayButton", 30);
        auto next = ReadPuzzle(Data(), "2024-03-02");
        EXPECT_EQ(game.Text("KeyboardCenter"), StringUtils::ToUpper(next.Center));
        game.Tap("YesterdayButton");
        game.Do("advance 0.6");
        std::string outer;
        for (const auto& l : day.Outer)
            outer += (outer.empty() ? "" : ", ") + StringUtils::ToUpper(l);
        EXPECT_EQ(game.Text("PuzzleDescriptionLabel"), "Yesterday's puzzle had " +
                                                           StringUtils::ToUpper(day.Center) +
                                                           " in the center and " + outer + " available.");
        EXPECT_EQ(game.Text("FoundWordCountLabel"),
                  "You found " + total + " words out of " + total + " possible.");
        auto list = game.Element("ValidWordsContainer");
        EXPECT_EQ(list.ChildTexts.size(), day.Valid.size() + 1); // the heading, then every word
        EXPECT_EQ(game.Quit(), 0);
    }
}

} // namespace
