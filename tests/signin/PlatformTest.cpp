// The platform identity and its boot steps against the embedded local backend.
#include "Code/Services/Boot.h"
#include "Code/Services/BootSequence.h"
#include "Code/Services/Environment/EnvironmentService.h"
#include "Code/Services/Hint/HintService.h"
#include "Code/Services/Platform/PlatformAuthentication.h"
#include "Code/Services/Platform/PlatformServices.h"
#include "Code/Services/Puzzle/PuzzleService.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/Files.h"
#include "Sdk/Platform/PlatformCore.h"
#include "Sdk/Platform/PlayerAuthentication.h"
#include "tests/signin/SignInTest.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace Tests::SignIn {
namespace {

using Code::Services::ServiceBase;
using Code::Services::ServiceSingleton;
using Code::Services::Platform::PlatformAuthentication;
using Code::Services::Platform::PlatformServices;
using Sdk::Platform::PlayerAuthentication;

// A player's identity lives in a session file in the data folder: the first request for an ID or
// access token signs in and writes it, and later launches present it to get the same player back.
// Relaunch starts the core again from that file, so tests can alter the file or stop the backend
// in between and see which identity results. The last two tests follow the sign-in step of the
// boot when consent is missing: it waits if the player can be asked and fails at once if not.
class PlatformTest : public SignInTest {
protected:
    PlatformAuthentication& Platform() { return ServiceSingleton<PlatformAuthentication>::Require(); }
    // The tests read, replace or block this file directly, so the path has to match the one the
    // SDK uses.
    std::string SessionPath() const { return rt.DataPath() + "/" + PlayerAuthentication::SessionFile; }
    // A new launch of the game on the same data folder: the core starts again from its files.
    void Relaunch() { Await(ServiceSingleton<PlatformServices>::Instance()->InitializeService()); }
};

TEST_F(PlatformTest, PlayerIdThenAccessTokenSignsInOnce) {
    StartBackend();
    InitializeSignIn();
    // The player ID triggers the sign-in, and the access token and the repeated ID are served from
    // its result, so the count stays at one.
    auto playerId = Await(Platform().GetPlatformPlayerId());
    auto token = Await(Platform().GetAccessToken());
    EXPECT_FALSE(playerId.empty());
    EXPECT_FALSE(token.empty());
    EXPECT_EQ(requests->Count("identity"), 1u);
    EXPECT_EQ(Await(Platform().GetPlatformPlayerId()), playerId);
    EXPECT_EQ(requests->Count("identity"), 1u);
}

TEST_F(PlatformTest, PlayerIdStaysTheSameAfterARestartAndTheSessionIsOwnerOnly) {
    StartBackend();
    InitializeSignIn();
    auto playerId = Await(Platform().GetPlatformPlayerId());
    struct stat info {};
    ASSERT_EQ(::stat(SessionPath().c_str(), &info), 0);
    // The mask drops the file type bits; what remains must be read and write for the owner and
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    Relaunch();
    EXPECT_FALSE(PlayerAuthentication::Instance().IsSignedIn()) << "a new launch signs in again";
    EXPECT_EQ(Await(Platform().GetPlatformPlayerId()), playerId);
    EXPECT_EQ(requests->Count("identity"), 2u);
    // Searching backwards from position 0 is a prefix test: the last request must be the session
    // endpoint answering 200, not the creation of a new player.
    EXPECT_EQ(requests->All().back().rfind("POST identity.tessary.localhost /v1/session 200", 0), 0u);
}

TEST_F(PlatformTest, SessionTheServerNoLongerKnowsStartsANewIdentityAndSaysSo) {
    StartBackend();
    InitializeSignIn();
    auto playerId = Await(Platform().GetPlatformPlayerId());
    auto session = nlohmann::json::parse(Engine::Files::ReadAllText(SessionPath()));
    // Only the token is replaced, so the file still parses and the refusal has to come from the
    // server. It is written before the relaunch because that is when the core reads its files.
    session["sessionToken"] = "forgotten-by-the-server";
    Engine::Files::WriteAllText(SessionPath(), session.dump());

    Relaunch();
    auto newId = Await(Platform().GetPlatformPlayerId());
    EXPECT_NE(newId, playerId);
    EXPECT_EQ(
        rt.Log().Count("platform: the identity service no longer knows this installation's session; signing "
                       "in as a new anonymous player."),
        1u);
    // The new identity is the one kept from now on.
    Relaunch();
    EXPECT_EQ(Await(Platform().GetPlatformPlayerId()), newId);
}

TEST_F(PlatformTest, UnreachableIdentityServiceFailsTheRequestAndKeepsTheIdentity) {
    StartBackend();
    InitializeSignIn();
    auto playerId = Await(Platform().GetPlatformPlayerId());
    // The content is kept for comparison: an unreachable service says nothing about whether the
    // session is valid, so the failure must leave the file exactly as it was.
    const auto kept = Engine::Files::ReadAllText(SessionPath());
    backend.reset();
    Relaunch();
    auto failed = Platform().GetPlatformPlayerId();
    EXPECT_TRUE(Tests::Data::DriveUntilDone(rt.Runtime(), failed, 30));
    EXPECT_EQ(Tests::Data::ErrorOf(failed), "platform authentication failed.");
    EXPECT_EQ(Engine::Files::ReadAllText(SessionPath()), kept);
    StartBackend();
    // With the backend started again, the same request succeeds without another relaunch and
    // returns the old player.
    EXPECT_EQ(Await(Platform().GetPlatformPlayerId()), playerId);
}

TEST_F(PlatformTest, ASessionThatCannotBeKeptFailsTheSignInAndNamesTheFile) {
    StartBackend();
    std::filesystem::create_directories(SessionPath()); // a folder where the file goes: its write fails
    InitializeSignIn();
    auto failed = Platform().GetPlatformPlayerId();
    EXPECT_TRUE(Tests::Data::DriveUntilDone(rt.Runtime(), failed, 30));
    EXPECT_EQ(Tests::Data::ErrorOf(failed), "platform authentication failed.");
    ASSERT_TRUE(failed.IsFaulted());
    // The outer message is the general one, so the path is looked for in the full description with
    // its causes.
    EXPECT_NE(Engine::DescribeError(failed.Exception()).find(SessionPath()), std::string::npos)
        << Engine::DescribeError(failed.Exception());
}

// The boot tree's node of `service`, with everything that boots after it.
const Code::Services::BootCommand* FindInBoot(const std::vector<Code::Services::BootCommand>& commands,
                                              const ServiceBase* service) {
    // The search goes depth first and returns a pointer into the given tree, so the tree must
    // outlive the result. A command without dependants has a null list and ends its branch.
    for (const auto& c : commands) {
        if (c.Service == service)
            return &c;
        if (c.DependantCommands)
            if (const auto* found = FindInBoot(*c.DependantCommands, service))
                return found;
    }
    return nullptr;
}

TEST_F(PlatformTest, MissingConsentStopsTheBootAtPlatformAuthenticationAfterPlatformServicesStarted) {
    FakeConsent::Granted[PlatformTemplate] = false;
    StartBackend();
    CreateServices();
    std::vector<std::string> errors;
    int needed = 0, granted = 0;
    // The handlers capture locals of this test by reference, and these events are static, so they
    // are removed before the test ends.
    auto token = ServiceBase::Error.Add([&](std::string m) { errors.push_back(m); });
    auto neededToken = PlatformAuthentication::SignInConsentNeeded.Add([&] { ++needed; });
    auto grantedToken = PlatformAuthentication::SignInConsentGranted.Add([&] { ++granted; });
    // This step comes before the sign-in and needs no consent: the core starts and no error is
    // reported.
    Await(ServiceSingleton<PlatformServices>::Instance()->InitializeService());
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(Sdk::Platform::PlatformCore::IsInitialized());

    // The boot from this step on, as the game runs it: sign-in, the day's puzzle and its hints.
    const auto* fromHere = FindInBoot(Code::Services::Boot::BootServices(), &Platform());
    ASSERT_NE(fromHere, nullptr);
    // The sequence gets its own copy of the node. Starting at this node avoids running the steps
    // before it, of which platform services has already been initialised above.
    Code::Services::BootSequence rest({*fromHere});
    std::vector<std::string> bootErrors;
    auto bootErrorToken = rest.Error.Add([&](std::string m) { bootErrors.push_back(m); });

    // The step holds the boot, with the failure's lines in the log and the player asked, not the
    // critical error screen.
    auto boot = rest.Run();
    // The boot is not awaited here, since it cannot finish until consent is given; a second of
    // runtime is enough to show that it holds.
    rt.Runtime().Advance(1);
    EXPECT_FALSE(boot.IsCompleted());
    EXPECT_TRUE(Platform().IsWaitingForConsent());
    EXPECT_EQ(needed, 1);
    EXPECT_TRUE(errors.empty());
    // The failure is written to the log but not raised through ServiceBase::Error, which is why
    // errors is still empty.
    const auto errorLines = rt.Log().Lines(Engine::LogLevel::Error);
    ASSERT_EQ(errorLines.size(), 2u);
    EXPECT_EQ(errorLines[0], "error in service.");
    EXPECT_NE(errorLines[1].find("user has not consented to platform authentication."), std::string::npos);

    // Nothing signs in meanwhile, whoever asks.
    auto id = Platform().GetPlatformPlayerId();
    auto accessToken = Platform().GetAccessToken();
    // Both requests have faulted without the runtime being driven: they refuse at once, whereas
    // the boot step waits.
    ASSERT_TRUE(id.IsFaulted());
    ASSERT_TRUE(accessToken.IsFaulted());
    EXPECT_EQ(Tests::Data::ErrorOf(id), "user has not consented to platform authentication.");
    EXPECT_EQ(requests->All(), std::vector<std::string>{}) << "nothing signs in without consent";

    // Granted, the boot goes on to the end: the new player signs up and meets today's puzzle.
    FakeConsent::Granted[PlatformTemplate] = true;
    // One step is enough for the waiting service to notice the consent, and the granted event is
    // raised once.
    rt.Runtime().Step();
    EXPECT_EQ(granted, 1);
    EXPECT_FALSE(Platform().IsWaitingForConsent());
    Await(boot);
    rest.Error.Remove(bootErrorToken);
    ServiceBase::Error.Remove(token);
    PlatformAuthentication::SignInConsentNeeded.Remove(neededToken);
    PlatformAuthentication::SignInConsentGranted.Remove(grantedToken);
    EXPECT_EQ(bootErrors, std::vector<std::string>{});
    EXPECT_TRUE(errors.empty());
    // The log was not cleared, so these are the same two lines as before.
    EXPECT_EQ(rt.Log().Lines(Engine::LogLevel::Error).size(), 2u) << "no failure after the consent";
    EXPECT_EQ(authEvents, (std::vector<std::string>{"SignedUp", "SignedIn"}));
    EXPECT_FALSE(Await(Platform().GetPlatformPlayerId()).empty());
    // The boot's sign-in and the player ID request just above share one identity request.
    EXPECT_EQ(requests->Count("identity"), 1u);
    auto* puzzle = Code::Services::Puzzle::PuzzleService::Instance();
    ASSERT_NE(puzzle, nullptr);
    EXPECT_EQ(puzzle->GetCenterCharacter().size(), 1u);
    EXPECT_EQ(puzzle->GetOuterCharacters().size(), 6u);
    const auto& words = puzzle->GetPuzzle().ValidWords;
    ASSERT_TRUE(words && !words->empty());
    EXPECT_EQ(puzzle->GetCurrentScore(), 0);
    EXPECT_EQ(ServiceSingleton<Code::Services::Hint::HintService>::Instance()->GetRemainingWords().size(),
              words->size())
        << "the hints count every word of the day, none found yet";
}

TEST_F(PlatformTest, AConsentServiceThatNeverStartedFailsTheStepAtOnceAndSignsNothingIn) {
    StartBackend();
    Code::Services::ServiceSingleton<Code::Services::Environment::EnvironmentService>::Create();
    // Without initialisation the consent service cannot put the question to the player, so waiting
    // for an answer would hold the boot for good.
    Code::Services::ServiceSingleton<Code::Services::CMP::CmpService>::Create(); // never initialised
    // The returned tree is not used. The call comes before the first use of PlatformServices and
    // Platform(), neither of which this test creates itself.
    Code::Services::Boot::BootServices();
    Await(ServiceSingleton<PlatformServices>::Instance()->InitializeService());
    std::vector<std::string> errors;
    auto token = ServiceBase::Error.Add([&](std::string m) { errors.push_back(m); });
    // The step is examined without driving the runtime, so the failure has to be there when the
    // call returns. The handler can therefore be removed straight away.
    auto step = Platform().InitializeService();
    ServiceBase::Error.Remove(token);
    ASSERT_TRUE(step.IsFaulted()) << "nobody could be asked: the step must not wait";
    EXPECT_EQ(Tests::Data::ErrorOf(step), "user has not consented to platform authentication.");
    // Unlike the waiting case, the failure is raised as a service error; the event carries the
    // general text and the task holds the cause.
    EXPECT_EQ(errors, std::vector<std::string>{"error in service."});
    auto id = Platform().GetPlatformPlayerId();
    EXPECT_TRUE(id.IsFaulted());
    EXPECT_EQ(CountLog("CMP not initialized"), 0u);
    EXPECT_EQ(requests->All(), std::vector<std::string>{});
}

} // namespace
} // namespace Tests::SignIn
