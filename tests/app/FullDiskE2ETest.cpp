// The game on a full disk: its data folder on a small tmpfs of its own, filled to the last byte. A word
// that cannot be saved is shown as such and counts once there is room; a start that cannot even set up
// the embedded backend shows a screen naming the folder instead of ending without a window. Mounting
// needs root (CAP_SYS_ADMIN): without it the tests are skipped, and the files layer's write hook covers
// the failed save in the screen tests.
#include "tests/support/DrivenGame.h"
#include "tests/support/SeedData.h"
#include "tests/support/TestRuntime.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <sys/mount.h>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr const char* Clock = "2024-03-01T12:00:00Z";

class FullDiskE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = Tests::MakeTempDir("tessary-full-disk");
        disk = dir + "/disk";
        fs::create_directories(disk);
        if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=8m,mode=0700") != 0)
            GTEST_SKIP() << "can't mount a tmpfs here (" << std::strerror(errno) << ")";
        mounted = true;
    }
    void TearDown() override {
        if (mounted)
            ::umount2(disk.c_str(), MNT_DETACH);
        fs::remove_all(dir);
    }
    std::string Data() const { return disk + "/data"; }
    std::string Filler() const { return disk + "/filler"; }

    // Writes until the disk is full.
    void Fill() {
        std::ofstream out(Filler(), std::ios::binary);
        const std::string block(4096, 'x');
        while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
        }
    }
    void MakeRoom() { fs::remove(Filler()); }

    std::string dir, disk;
    bool mounted = false;
};

struct Game : Tests::DrivenGame {
    explicit Game(const std::string& data, const std::string& log)
        : DrivenGame(TESSARY_BINARY, {"--data-dir", data, "--puzzle-seed", "6"}, log) {
        Do(std::string("clock ") + Clock);
    }
};

TEST_F(FullDiskE2ETest, AWordThatCannotBeSavedSaysSoAndCountsOnceThereIsRoom) {
    Tests::SeedPrivacyAnswers(Data());
    Game game(Data(), dir + "/game.log");
    game.Do("wait KeyboardCenter 60");
    auto selection = json::parse(Tests::ReadBytes(Data() + "/selection-cache/2024-03-01.json"));
    const auto id = selection.at("PuzzleId").get<std::string>();
    const auto word = json::parse(Tests::ReadBytes(Data() + "/puzzle-cache/" + id + ".json"))
                          .at("ValidWords")
                          .at(0)
                          .get<std::string>();
    game.Do("log");

    Fill();
    game.Do("type " + word);
    game.Do("tap EnterButton");
    game.Do("advance 0.1");
    auto message = game.Element("MessageLabel");
    EXPECT_EQ(message.Text, "Couldn't save that word. Try again.");
    EXPECT_TRUE(message.HasClass("error") && message.HasClass("visible"));
    EXPECT_EQ(game.Element("WordContainer").ChildTexts.size(), word.size()); // the letters stay
    EXPECT_FALSE(fs::exists(Data() + "/found-words/" + id + ".json"));
    bool logged = false;
    for (const auto& line : Tests::LogTexts(game.Do("log")))
        logged |= line.rfind("couldn't save found word: ", 0) == 0 &&
                  line.find(Data() + "/found-words") != std::string::npos &&
                  line.find("No space left on device") != std::string::npos;
    EXPECT_TRUE(logged) << "no log line names the file and the cause";

    MakeRoom();
    game.Do("advance 3.1");
    game.Do("tap EnterButton");
    game.Do("advance 0.1");
    EXPECT_EQ(Tests::ReadBytes(Data() + "/found-words/" + id + ".json"), "[\"" + word + "\"]");
    EXPECT_TRUE(game.Element("WordContainer").ChildTexts.empty());
    EXPECT_EQ(game.Quit(), 0);
}

TEST_F(FullDiskE2ETest, AStartThatCannotSetUpTheBackendShowsAScreenNamingItsFolder) {
    Tests::SeedPrivacyAnswers(Data());
    Fill();
    Game game(Data(), dir + "/game.log");
    game.Do("wait ReloadButton 30");
    const std::string folder = Data() + "/local-backend";
    // The backend starts on a thread of its own: its screen comes once that start has failed, also
    // over an error screen the boot showed meanwhile.
    auto text = game.Element("ErrorText").Text;
    for (int i = 0; i < 150 && text.find("Its data folder is ") == std::string::npos; ++i) {
        game.Do("advance 0.2");
        text = game.Element("ErrorText").Text;
    }
    EXPECT_NE(text.find("Its data folder is " + folder + "."), std::string::npos) << text;
    EXPECT_FALSE(game.Element("KeyboardCenter").Visible);
    // Logged before the driver's script began: on the game's standard error.
    EXPECT_NE(
        Tests::ReadBytes(dir + "/game.log").find("the embedded local backend did not start afresh either: "),
        std::string::npos);
    // Nothing of the player's was moved: no folder is left set aside.
    for (const auto& entry : fs::directory_iterator(Data()))
        EXPECT_EQ(entry.path().filename().string().find(".damaged-"), std::string::npos) << entry.path();
    EXPECT_EQ(game.Quit(), 0);
}

} // namespace
