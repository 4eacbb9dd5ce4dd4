// Privacy choices that refuse Player sign-in, with the real game on its embedded backend: nothing signs
// in, a screen of its own says what is missing, and granting it there plays today's puzzle in the same
// run; a later start asks again on that screen rather than failing.
#include "tests/support/DriverSession.h"
#include "tests/support/TestRuntime.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// The name ends in the service's template id, so it has to follow a change of that id in the
// profile.
constexpr const char* SignInToggle = "ConsentToggle-hK3mP9-xA"; // "Player sign-in" of the local profile

// Each test runs the game as a driven session, sends it text commands and judges the JSON answers
// together with the backend's request log on disk. The helpers follow the player's path and build
// on each other: DenyAll leads to the consent-required screen, which the next helper checks and
// GrantSignInAndPlay leaves.
class ConsentRequiredE2ETest : public ::testing::Test {
protected:
    // Runs after the test body, whose sessions are local variables and therefore already destroyed
    // when the folder goes.
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Data() const { return dir + "/data"; }
    // Two sessions of one test get the same data folder, which is how the later start finds the
    // first one's answers.
    std::vector<std::string> Args() const { return {"--data-dir", Data(), "--puzzle-seed", "7"}; }
    // Lines of the backend's request log whose host is label.<domain>.
    size_t Requests(const std::string& label) const {
        // If the log does not exist, the first getline fails and the result is 0, the same as no
        // requests.
        std::ifstream in(Data() + "/local-backend/requests.log");
        size_t n = 0;
        // Adds at most 1 per line. The space and the dot pin the whole label: "identity" matches "
        // identity.example" but not " myidentity.example".
        for (std::string line; std::getline(in, line);)
            n += line.find(" " + label + ".") != std::string::npos;
        return n;
    }
    static void ExpectOk(const json& answer, const std::string& what) {
        // An answer without "ok" counts as a failure. The check is not fatal, so the later steps
        // still run and report.
        EXPECT_TRUE(answer.value("ok", false)) << what << ": " << answer.dump();
    }
    // False both for a hidden element and for a name that is not in the tree.
    static bool Shown(Tests::DriverSession& game, const std::string& name) {
        auto found = Tests::FindInDump(game.Send("dump")["tree"], name);
        return std::any_of(found.begin(), found.end(), [](const auto& e) { return e.Visible; });
    }
    // Takes a fetched log answer, so several checks can look at the same snapshot.
    static bool Logged(const json& logAnswer, const std::string& part) {
        auto lines = Tests::LogTexts(logAnswer);
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    // The first start up to "Deny all".
    static void DenyAll(Tests::DriverSession& game) {
        ExpectOk(game.Send("wait ConfirmButton 20"), "terms");
        ExpectOk(game.Send("tap ConfirmButton"), "accept terms");
        ExpectOk(game.Send("wait ConsentDenyAllButton 20"), "consent banner");
        ExpectOk(game.Send("tap ConsentDenyAllButton"), "deny all");
    }
    void ExpectAskedForSignInAndNothingSignedIn(Tests::DriverSession& game) {
        ExpectOk(game.Send("wait OpenPrivacyChoicesButton 20"), "the consent-required screen");
        // The checks below are mostly about things that must not happen; without this time a late
        // sign-in would go unnoticed.
        ExpectOk(game.Send("advance 5"), "time passes");
        auto log = game.Send("log");
        EXPECT_TRUE(Logged(log, "user has not consented to platform authentication.")) << log.dump();
        EXPECT_FALSE(Logged(log, "boot completed"));
        EXPECT_FALSE(Shown(game, "ReloadButton")) << "the critical error screen";
        EXPECT_TRUE(Shown(game, "OpenPrivacyChoicesButton"));
        // Requests counts the whole log file, so this helper belongs before any sign-in is granted
        // in the same data folder.
        EXPECT_EQ(Requests("identity"), 0u);
        EXPECT_EQ(Requests("userpool"), 0u);
        EXPECT_EQ(Requests("selection"), 0u);
    }
    void GrantSignInAndPlay(Tests::DriverSession& game) {
        ExpectOk(game.Send("tap OpenPrivacyChoicesButton"), "open the privacy choices");
        ExpectOk(game.Send(std::string("wait ") + SignInToggle + " 10"), "the second layer");
        ExpectOk(game.Send(std::string("tap ") + SignInToggle), "turn on Player sign-in");
        ExpectOk(game.Send("tap ConsentSaveButton"), "save");
        // Reached in the session that refused sign-in, with no restart between.
        ExpectOk(game.Send("wait KeyboardCenter 60"), "the main screen");
        ExpectOk(game.Send("advance 1"), "the main screen settles");
        EXPECT_FALSE(Shown(game, "ReloadButton"));
        EXPECT_FALSE(Shown(game, "OpenPrivacyChoicesButton"));
        EXPECT_TRUE(Logged(game.Send("log"), "boot completed"));
        // Lower bounds only: it matters that sign-in took place, not how many requests it needed.
        EXPECT_GE(Requests("identity"), 1u);
        EXPECT_GE(Requests("userpool"), 1u);
    }

    // GoogleTest builds a new fixture object for each test, so this initialiser gives each one its
    // own folder.
    std::string dir = Tests::MakeTempDir("tessary-consent-required");
};

TEST_F(ConsentRequiredE2ETest, DenyAllSignsNothingInAndGrantingSignInOnItsScreenPlaysInTheSameRun) {
    Tests::DriverSession game(TESSARY_BINARY, Args());
    DenyAll(game);
    ExpectAskedForSignInAndNothingSignedIn(game);
    GrantSignInAndPlay(game);
    EXPECT_EQ(game.Quit(), 0);
}

TEST_F(ConsentRequiredE2ETest, ALaterStartAfterDenyAllAsksOnItsScreenAgainInsteadOfFailing) {
    {
        // The inner scope ends the first session before the second opens the same data folder.
        Tests::DriverSession first(TESSARY_BINARY, Args());
        DenyAll(first);
        ExpectOk(first.Send("wait OpenPrivacyChoicesButton 20"), "the consent-required screen");
        EXPECT_EQ(first.Quit(), 0);
    }
    Tests::DriverSession later(TESSARY_BINARY, Args());
    ExpectAskedForSignInAndNothingSignedIn(later);
    EXPECT_FALSE(Shown(later, "ConfirmButton")) << "the terms were accepted";
    GrantSignInAndPlay(later);
    EXPECT_EQ(later.Quit(), 0);
}

} // namespace
