// A returning player's data folder with one of the game's files damaged, launched twice through the
// real game and its embedded backend: the first launch asks again what it must and plays, the second
// plays as usual, the words of every other file are still there, and the damaged bytes lie beside
// the file they came from. Every driver answer, `log` included, is valid JSON.
#include "tests/support/DrivenGame.h"
#include "tests/support/SeedData.h"
#include "tests/support/TestRuntime.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

using nlohmann::json;
namespace fs = std::filesystem;
using Words = std::vector<std::string>;

namespace {

constexpr const char* Day = "2024-03-01";
constexpr const char* Clock = "2024-03-01T12:00:00Z";
constexpr const char* PuzzleSeed = "6";
// Another day's words, which no damage to today's files may touch.
constexpr const char* OtherPuzzleId = "another-day";

void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

enum class Damage { Empty, CutInHalf, RandomBytes, WrongShape };

std::string Damaged(const std::string& original, Damage damage) {
    switch (damage) {
    case Damage::Empty:
        return "";
    case Damage::CutInHalf:
        return original.substr(0, original.size() / 2);
    case Damage::RandomBytes: {
        std::mt19937 random(17);
        std::string bytes = std::string("\x00\xff\x1b[2J", 6);
        for (int i = 0; i < 200; ++i)
            bytes += static_cast<char>(random() & 0xFF);
        return bytes;
    }
    case Damage::WrongShape:
        return R"({"unexpected":[1,2,3]})";
    }
    return "";
}

struct DataFile {
    const char* Name;
    // The file's path in the data folder ({puzzle} for today's puzzle id).
    std::string Path;
    // Inside the embedded backend's folder: that folder as a whole is set aside.
    bool InBackend = false;
    // What the first launch asks again before it plays (the buttons the player taps).
    std::vector<std::string> Asks = {};
};

const DataFile Files[] = {
    {"SelectionCache", std::string("selection-cache/") + Day + ".json"},
    {"PuzzleCache", "puzzle-cache/{puzzle}.json"},
    {"FoundWords", "found-words/{puzzle}.json"},
    {"StatisticsRecord", "statistics.json"},
    {"Prefs", "prefs.json", false, {"ConfirmButton"}},
    {"ConsentAnswers", "consent/answers.json", false, {"ConsentAcceptAllButton"}},
    {"IdentitySession", "platform/session.json"},
    {"AttributionDeviceId", "attribution/device-id"},
    {"BackendStore", "local-backend/backend.sqlite3", true},
    {"BackendSigningKey", "local-backend/userpool-signing-key.pem", true},
};

struct Case {
    DataFile File;
    Damage Kind;
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    static const char* kinds[] = {"Empty", "CutInHalf", "RandomBytes", "WrongShape"};
    return std::string(info.param.File.Name) + kinds[static_cast<int>(info.param.Kind)];
}

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (const auto& file : Files)
        for (auto kind : {Damage::Empty, Damage::CutInHalf, Damage::RandomBytes, Damage::WrongShape})
            cases.push_back({file, kind});
    return cases;
}

// One launch of the game on the data folder, played as a player does.
class Launch : public Tests::DrivenGame {
public:
    Launch(const std::string& data, const std::string& log)
        : DrivenGame(TESSARY_BINARY, {"--data-dir", data, "--puzzle-seed", PuzzleSeed}, log), _data(data) {
        Do("clock " + std::string(Clock));
    }

    bool Shows(const std::string& name) {
        for (const auto& e : Tests::FindInDump(Do("dump")["tree"], name))
            if (e.Visible)
                return true;
        return false;
    }
    // Answers what the game asks (terms, consent) until the main screen or the error screen; returns
    // which came and, in asked, what was asked on the way.
    bool ReachMainScreen(std::vector<std::string>& asked) {
        for (int i = 0; i < 120; ++i) {
            Send("wait KeyboardCenter 1");
            if (Shows("ContinueButton")) // the greeting of a returning player
                Do("tap ContinueButton");
            if (Shows("KeyboardCenter") && !Shows("ConfirmButton") && !Shows("ConsentAcceptAllButton") &&
                !Shows("ContinueButton"))
                return true;
            if (Shows("ReloadButton"))
                return false;
            for (const char* button : {"ConfirmButton", "ConsentAcceptAllButton"})
                if (Shows(button)) {
                    asked.push_back(button);
                    Do(std::string("tap ") + button);
                }
        }
        return false;
    }
    // Enters word; true when it was saved.
    bool Find(const std::string& word, const std::string& puzzleId) {
        Do("type " + word);
        Do("tap EnterButton");
        Do("advance 0.1");
        const auto saved = Tests::ReadBytes(_data + "/found-words/" + puzzleId + ".json");
        return saved.find("\"" + word + "\"") != std::string::npos;
    }
    std::vector<std::string> Log() { return Tests::LogTexts(Do("log")); }

private:
    std::string _data;
};

class DamagedFilesE2ETest : public ::testing::TestWithParam<Case> {
protected:
    DamagedFilesE2ETest() : dir(Tests::MakeTempDir("tessary-damage")) {}
    ~DamagedFilesE2ETest() override { fs::remove_all(dir); }

    std::string Data() const { return dir + "/data"; }
    std::string LogPath(int run) const { return dir + "/game-" + std::to_string(run) + ".log"; }

    // The day's puzzle as the cache holds it: its id and valid words.
    std::pair<std::string, Words> TodaysPuzzle() const {
        auto selection = json::parse(Tests::ReadBytes(Data() + "/selection-cache/" + Day + ".json"));
        auto id = selection.at("PuzzleId").get<std::string>();
        auto puzzle = json::parse(Tests::ReadBytes(Data() + "/puzzle-cache/" + id + ".json"));
        return {id, puzzle.at("ValidWords").get<Words>()};
    }
    // Every found-words file and its words.
    std::map<std::string, Words> FoundWordFiles() const {
        std::map<std::string, Words> all;
        for (const auto& entry : fs::directory_iterator(Data() + "/found-words"))
            if (entry.path().extension() == ".json")
                all[entry.path().filename().string()] =
                    json::parse(Tests::ReadBytes(entry.path())).get<Words>();
        return all;
    }
    // Paths beside path whose names begin with its name and ".damaged-".
    static std::vector<fs::path> SetAside(const fs::path& path) {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(path.parent_path()))
            if (entry.path().filename().string().rfind(path.filename().string() + ".damaged-", 0) == 0)
                found.push_back(entry.path());
        return found;
    }

    std::string dir;
};

TEST_P(DamagedFilesE2ETest, FirstLaunchRepairsSecondPlaysAndNothingIsLost) {
    const auto& [file, kind] = GetParam();
    // A returning player: terms and consent answered, one word found today, words of another day.
    Tests::SeedPrivacyAnswers(Data());
    Tests::SeedFoundWords(Data(), OtherPuzzleId, {"older", "words"});
    std::string puzzleId;
    Words valid;
    {
        Launch game(Data(), LogPath(0));
        std::vector<std::string> asked;
        ASSERT_TRUE(game.ReachMainScreen(asked));
        std::tie(puzzleId, valid) = TodaysPuzzle();
        ASSERT_GE(valid.size(), 3u);
        ASSERT_TRUE(game.Find(valid[0], puzzleId));
        game.Quit();
    }
    auto before = FoundWordFiles();

    std::string relative = file.Path;
    if (auto at = relative.find("{puzzle}"); at != std::string::npos)
        relative.replace(at, 8, puzzleId);
    const fs::path target = Data() + "/" + relative;
    ASSERT_TRUE(fs::exists(target)) << target;
    const std::string bytes = Damaged(Tests::ReadBytes(target), kind);
    Write(target, bytes);

    for (int run = 1; run <= 2; ++run) {
        Launch game(Data(), LogPath(run));
        std::vector<std::string> asked;
        ASSERT_TRUE(game.ReachMainScreen(asked)) << "launch " << run << ", see " << LogPath(run);
        EXPECT_EQ(asked, run == 1 ? file.Asks : std::vector<std::string>{}) << "launch " << run;
        const auto log = game.Log(); // valid JSON, whatever the file held
        if (run == 1 && !file.InBackend && !bytes.empty()) {
            bool named = false;
            for (const auto& line : log)
                named |= line.rfind("damaged file: " + target.string() + ": ", 0) == 0;
            EXPECT_TRUE(named) << "no log line names " << target;
        }
        auto [id, words] = TodaysPuzzle();
        const std::string& word = words[static_cast<std::size_t>(run)];
        EXPECT_TRUE(game.Find(word, id)) << "launch " << run << " did not save " << word;
        EXPECT_EQ(game.Quit(), 0);
    }

    // No word of another file is lost: each keeps its words, in order, ahead of any new ones.
    auto after = FoundWordFiles();
    for (const auto& [name, words] : before) {
        if (file.Path.starts_with("found-words/") && name == puzzleId + ".json")
            continue;
        ASSERT_TRUE(after.count(name)) << name;
        ASSERT_GE(after[name].size(), words.size()) << name;
        EXPECT_TRUE(std::equal(words.begin(), words.end(), after[name].begin())) << name;
    }

    // The damaged bytes are kept aside, beside the file (or the backend's folder) they were in.
    const fs::path setAsideFrom = file.InBackend ? fs::path(Data() + "/local-backend") : target;
    auto kept = SetAside(setAsideFrom);
    // An empty file is an empty SQLite database: nothing is damaged, nothing to keep.
    if (file.InBackend && kind == Damage::Empty && std::string(file.Name) == "BackendStore") {
        EXPECT_TRUE(kept.empty());
        return;
    }
    ASSERT_EQ(kept.size(), 1u) << "nothing set aside from " << setAsideFrom;
    const fs::path keptBytes = file.InBackend ? kept[0] / target.filename() : kept[0];
    EXPECT_EQ(Tests::ReadBytes(keptBytes), bytes) << keptBytes;
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedFilesE2ETest, ::testing::ValuesIn(AllCases()), CaseName);

} // namespace
