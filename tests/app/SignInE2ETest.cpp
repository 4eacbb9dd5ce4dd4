// The real game on a fresh data folder through the automation driver, on its embedded local backend:
// the first start signs a new player in and loads today's puzzle; a second start the same day needs
// none of the backend's selection, puzzle, identity or user-pool hosts. No issued secret reaches a log.
#include "Engine/Core/Files.h"
#include "tests/support/DriverSession.h"
#include "tests/support/TestRuntime.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>

using nlohmann::json;

namespace {

// Each tap follows a wait for the same name, because the popups come up one after the other during
// the boot. The dump stands just before quit since ExpectLoadedPuzzle picks it by its place from
// the end.
constexpr const char* FirstStartScript = "wait ConfirmButton 10\n"
                                         "tap ConfirmButton\n"
                                         "wait ConsentAcceptAllButton 10\n"
                                         "tap ConsentAcceptAllButton\n"
                                         "advance 10\n"
                                         "log\n"
                                         "dump\n"
                                         "quit\n";
// Taps nothing: the answers given in the first start are kept in the data folder, so this boot has
// to complete by itself.
constexpr const char* ReturningScript = "advance 10\n"
                                        "log\n"
                                        "dump\n"
                                        "quit\n";

// One temporary folder belongs to each test and outlives every Play call in it, so a second start
// finds the session and the cached puzzle that the first one left.
class SignInE2ETest : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The data folder is appended to whatever flags are given, so a caller that replaces the
    // default seed still plays in this test's folder.
    Tests::DriverRun Play(const std::string& script,
                          const std::vector<std::string>& flags = {"--puzzle-seed", "7"}) {
        std::vector<std::string> args = flags;
        args.insert(args.end(), {"--data-dir", Data()});
        return Tests::RunDriverScript(TESSARY_BINARY, script, args);
    }
    std::string Data() const { return dir + "/data"; }
    // Reads the requests of all starts so far, oldest first; a log that does not exist gives an
    // empty list.
    std::vector<std::string> RequestLog() const {
        std::vector<std::string> lines;
        std::ifstream in(Data() + "/local-backend/requests.log");
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The log lines of every `log` answer of run, in order.
    static std::vector<std::string> Lines(const Tests::DriverRun& run) {
        std::vector<std::string> out;
        for (const auto& answer : run.Answers) {
            const auto texts = Tests::LogTexts(answer);
            out.insert(out.end(), texts.begin(), texts.end());
        }
        return out;
    }
    // Compares whole lines, so a longer line that merely contains the text does not count.
    static bool Has(const std::vector<std::string>& lines, const std::string& text) {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
    // A node with display none ends the search for its whole subtree, so an element under a hidden
    // parent counts as not displayed even when its own display is flex.
    static bool Displayed(const json& node, const std::string& name) {
        if (node.value("display", "flex") == "none")
            return false;
        if (node.value("name", "") == name)
            return true;
        for (auto& c : node.value("children", json::array()))
            if (Displayed(c, name))
                return true;
        return false;
    }
    void ExpectLoadedPuzzle(const Tests::DriverRun& run) {
        EXPECT_EQ(run.ExitCode, 0);
        for (size_t i = 0; i < run.Answers.size(); ++i)
            EXPECT_TRUE(run.Answers[i]["ok"]) << i << ": " << run.Answers[i].dump();
        auto lines = Lines(run);
        EXPECT_TRUE(Has(lines, "boot completed"));
        EXPECT_FALSE(Has(lines, "exception raised initializing service."));
        EXPECT_FALSE(Has(lines, "error in service."));
        // The index below is unsigned and would wrap around with fewer than two answers. A failure
        // here leaves only this helper, and the calling test goes on.
        ASSERT_GE(run.Answers.size(), 2u);
        // Counted from the end so that both scripts fit: with one answer per command, the first
        // script's eight put the dump at index 6, the returning script's four at index 2.
        EXPECT_FALSE(Displayed(run.Answers[run.Answers.size() - 2]["tree"], "ReloadButton"))
            << "the error screen";
        // A directory iterator equals the default-constructed one when nothing is left, so the
        // inequality below means at least one entry.
        auto cached = std::filesystem::directory_iterator(Data() + "/puzzle-cache");
        EXPECT_NE(cached, std::filesystem::directory_iterator()) << "today's puzzle is in the cache";
    }

    std::string dir = Tests::MakeTempDir("tessary-signin-e2e");
};

TEST_F(SignInE2ETest, FirstStartSignsInAndLoadsThePuzzleAndTheSecondNeedsNoBackend) {
    auto first = Play(FirstStartScript);
    ExpectLoadedPuzzle(first);
    // Taken before the second start, because the log keeps growing and this length later marks
    // where the second start's requests begin.
    const auto firstRequests = RequestLog();
    for (const char* host : {"identity.", "userpool.", "selection.", "puzzle."})
        EXPECT_TRUE(std::any_of(firstRequests.begin(), firstRequests.end(), [&](const std::string& l) {
            // The leading space ties the match to the start of a host, so the same letters inside
            // a longer name or a path are not taken for it.
            return l.find(" " + std::string(host)) != std::string::npos;
        })) << host;

    auto second = Play(ReturningScript);
    ExpectLoadedPuzzle(second);
    auto all = RequestLog();
    // Had the log been started anew, the loop below could run zero times and pass without checking
    // anything.
    ASSERT_GE(all.size(), firstRequests.size());
    for (size_t i = firstRequests.size(); i < all.size(); ++i)
        for (const char* host : {"identity.", "userpool.", "selection.", "puzzle."})
            EXPECT_EQ(all[i].find(" " + std::string(host)), std::string::npos) << all[i];

    // Issued secrets: the kept session, every token (a JWT) and every opaque token (refresh tokens,
    // challenge sessions: long base64url runs) are in none of the logs.
    const auto session = json::parse(Engine::Files::ReadAllText(Data() + "/platform/session.json"));
    const std::string sessionToken = session["sessionToken"];
    // The dot between a JWT's parts is in neither character class, so its first part has to match
    // alone: eyJ and at least 10 more characters. Other runs count from 40 characters.
    const std::regex secretShape(R"(eyJ[A-Za-z0-9_-]{10,}|[A-Za-z0-9_-]{40,})");
    // Answers and the game's log as written.
    std::string logs = first.Output + first.Errors + second.Output + second.Errors;
    // The line break keeps the end of one request and the start of the next from joining into a
    // run long enough to match.
    for (const auto& line : all)
        logs += line + "\n";
    EXPECT_EQ(logs.find(sessionToken), std::string::npos);
    std::smatch found;
    EXPECT_FALSE(std::regex_search(logs, found, secretShape)) << "looks like a secret: " << found.str();
}

TEST_F(SignInE2ETest, ProductionProfileStartsNoEmbeddedBackend) {
    // These flags replace the default ones, so no puzzle seed is passed along with the production
    // profile.
    auto run = Play("advance 1\nquit\n", {"--profile", "production"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(Data() + "/local-backend"));
}

} // namespace
