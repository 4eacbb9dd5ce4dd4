// The backend authentication against the embedded local backend, on virtual clocks.
#include "Code/Services/Authentication/AuthenticationService.h"
#include "Engine/Core/Files.h"
#include "Engine/Net/HttpClient.h"
#include "Sdk/Platform/PlayerAuthentication.h"
#include "tests/signin/SignInTest.h"

#include <nlohmann/json.hpp>

namespace Tests::SignIn {
namespace {

using Code::Services::ServiceSingleton;
using Code::Services::Authentication::AuthenticationService;

// A token request is answered from memory while the ID token is fresh, renewed with the refresh
// token once it counts as expired, and sent through the platform identity when the refresh token
// is too old or refused. The tests tell these paths apart by the number of requests to the user
// pool and the identity service. FirstLogin sets the starting point, then MoveClock ages the
// tokens without frame time, while Advance also lets the background checks run. Sign-in events and
// log lines are counted from the start of the test.
class AuthenticationTest : public SignInTest {
protected:
    AuthenticationService& Auth() { return *ServiceSingleton<AuthenticationService>::Instance(); }
    // Signs a new player in through the first token request.
    void FirstLogin() {
        // Clearing the requests makes later counts start from zero, but signedIn and the log are
        // left alone. After this call signedIn is 1, so the first refresh brings it to 2.
        EXPECT_EQ(Await(Auth().GetTokenType()), "Bearer");
        requests->Clear();
    }
};

TEST_F(AuthenticationTest, NewPlayerIsRegisteredThenSignedInByTheFirstTokenRequestOnly) {
    StartBackend();
    InitializeSignIn();

    EXPECT_EQ(Await(Auth().GetTokenType()), "Bearer");
    // InitiateAuth (user not found), SignUp, InitiateAuth, RespondToAuthChallenge.
    EXPECT_EQ(requests->Count("userpool"), 4u);
    EXPECT_EQ(requests->Count("identity"), 1u);
    EXPECT_EQ(CountLog("user not found, registering new user."), 1u);
    EXPECT_EQ(CountLog("[AUTH] refreshing..."), 1u);
    EXPECT_EQ(authEvents, (std::vector<std::string>{"SignedUp", "SignedIn"}));

    // The ID token was obtained by the same login as the token type, so neither the pool nor the
    // log shows a second round.
    auto idToken = Await(Auth().GetIdToken());
    EXPECT_EQ(idToken.size() > 100, true);
    EXPECT_EQ(requests->Count("userpool"), 4u) << "the ID token comes from memory";
    EXPECT_EQ(CountLog("[AUTH] refreshing..."), 1u);

    // Once before the registration, once for the login after it; the platform signed in once.
    auto& platform = Sdk::Platform::PlayerAuthentication::Instance();
    EXPECT_EQ(CountLog("playerId: " + platform.PlayerId()), 2u);
    auto session = nlohmann::json::parse(
        Engine::Files::ReadAllText(rt.DataPath() + "/" + Sdk::Platform::PlayerAuthentication::SessionFile));
    // The log is searched for the ID token, the platform's access token and the session token read
    // back from the session file.
    for (const std::string& secret :
         {idToken, platform.AccessToken(), session["sessionToken"].get<std::string>()})
        for (const auto& line : rt.Log().Lines())
            EXPECT_EQ(line.find(secret), std::string::npos) << "a secret in the log: " << line;
}

TEST_F(AuthenticationTest, TokenOf3600SecondsCountsAsExpired3300SecondsLaterAndEveryRefreshSignsIn) {
    // The margin for 3600 seconds is 300, so the token serves 3300. At 3299 it still comes from
    // memory; two more seconds make 3301 and force a refresh.
    StartBackend([](auto& o) { o.TokenLifetime = std::chrono::seconds(3600); });
    InitializeSignIn();
    FirstLogin();
    const auto firstToken = Await(Auth().GetIdToken());

    MoveClock(3299);
    EXPECT_EQ(Await(Auth().GetIdToken()), firstToken);
    EXPECT_EQ(requests->Count("userpool"), 0u);

    MoveClock(2);
    auto refreshed = Await(Auth().GetIdToken());
    EXPECT_NE(refreshed, firstToken);
    EXPECT_EQ(requests->Count("userpool"), 1u) << "one refresh-token InitiateAuth";
    EXPECT_EQ(requests->Count("identity"), 0u);
    EXPECT_EQ(signedIn, 2);

    // The life is counted anew from the refresh, so another 3301 seconds are needed for the next
    // one. It too raises the signed-in event.
    MoveClock(3301);
    Await(Auth().GetIdToken());
    EXPECT_EQ(requests->Count("userpool"), 2u);
    EXPECT_EQ(signedIn, 3);
}

// One age of the refresh token, with the requests that the next ID token should then cost.
struct RefreshAgeCase {
    const char* Name;
    int Days;
    size_t UserPoolRequests; // 1: refresh token; 2: custom challenge through the platform
    size_t IdentityRequests;
};

class RefreshTokenAgeTest : public AuthenticationTest,
                            public ::testing::WithParamInterface<RefreshAgeCase> {};

TEST_P(RefreshTokenAgeTest, RefreshTokenIsUsedOnlyWhileYoungerThan29Days) {
    StartBackend();
    InitializeSignIn();
    FirstLogin();
    // Days become seconds: 28 give 2,419,200 and 29 give 2,505,600. The ID token has long expired
    // in both cases, so what differs is whether the refresh token may still be used. At exactly 29
    // days it may not, and the login goes through the platform, whose own token has to be renewed
    // too.
    MoveClock(GetParam().Days * 86400.0);
    EXPECT_FALSE(Await(Auth().GetIdToken()).empty());
    EXPECT_EQ(requests->Count("userpool"), GetParam().UserPoolRequests);
    EXPECT_EQ(requests->Count("identity"), GetParam().IdentityRequests) << "the platform token was renewed";
    EXPECT_EQ(CountLog("user not found, registering new user."), 1u) << "no second registration";
    EXPECT_EQ(signedIn, 2);
}

// The cases sit on either side of the limit, and their names become the suffixes of the test
// names.
INSTANTIATE_TEST_SUITE_P(Ages, RefreshTokenAgeTest,
                         ::testing::Values(RefreshAgeCase{"TwentyEightDays", 28, 1, 0},
                                           RefreshAgeCase{"TwentyNineDays", 29, 2, 1}),
                         [](const auto& tested) { return std::string(tested.param.Name); });

TEST_F(AuthenticationTest, BackgroundCheckAfterEveryMinuteOfFrameTimeRefreshesAnExpiredToken) {
    // Counts as expired 100 s after the login (a short-lived token serves half its life).
    StartBackend([](auto& o) { o.TokenLifetime = std::chrono::seconds(200); });
    InitializeSignIn();
    FirstLogin();

    // The token's 100 seconds and the 60-second check interval do not line up. The check at 60
    // finds it fresh, at 111 it has expired but no check is due, and the check at 120 refreshes
    // it.
    rt.Runtime().Advance(61); // checked once: not yet expired
    EXPECT_EQ(requests->Count("userpool"), 0u);
    EXPECT_EQ(signedIn, 1);
    rt.Runtime().Advance(50);
    EXPECT_EQ(requests->Count("userpool"), 0u) << "no check before another 60 s";
    rt.Runtime().Advance(11); // 122 s: the second check refreshes
    EXPECT_TRUE(DriveUntil([&] { return signedIn == 2; }));
    EXPECT_EQ(requests->Count("userpool"), 1u);
}

TEST_F(AuthenticationTest, ResumeAfterPauseLongerThanTheTokensLifeRefreshesWithoutFrameTime) {
    StartBackend();
    InitializeSignIn();
    FirstLogin();

    rt.Runtime().Pause();
    // The clock moves while the runtime is paused and no Advance follows, so the refresh has to
    // come from the resume itself and not from the minute check.
    MoveClock(3400);
    rt.Runtime().Resume();
    EXPECT_TRUE(DriveUntil([&] { return signedIn == 2; }, 1));
    EXPECT_EQ(requests->Count("userpool"), 1u);
    // The first of the two lines belongs to the first login.
    EXPECT_EQ(CountLog("[AUTH] refreshing..."), 2u);
}

TEST_F(AuthenticationTest, FailedBackgroundCheckIsNeitherLoggedNorReportedAndTheNextRequestTriesAgain) {
    StartBackend();
    InitializeSignIn();
    FirstLogin();
    backend.reset();
    MoveClock(3400);
    // Past 60 seconds the background check runs against a backend that is gone. Once its requests
    // have ended, one more step lets the failure reach the service, so that an error line would
    // show by now.
    rt.Runtime().Advance(61);
    EXPECT_TRUE(DriveUntil([] { return Engine::Net::HttpClient::ActiveRequestCount() == 0; }));
    rt.Runtime().Step();
    EXPECT_EQ(rt.Log().Lines(Engine::LogLevel::Error), std::vector<std::string>{});
    EXPECT_EQ(signedIn, 1);

    StartBackend(); // the same store: the refresh token still holds
    EXPECT_FALSE(Await(Auth().GetIdToken()).empty());
    EXPECT_EQ(requests->Count("userpool"), 1u);
    EXPECT_EQ(signedIn, 2);
}

TEST_F(AuthenticationTest, ResumeWithAFreshTokenContactsNobody) {
    StartBackend();
    InitializeSignIn();
    FirstLogin();
    rt.Runtime().Pause();
    // 600 seconds leave the token well within its life, so the check on resume finds nothing to
    // do.
    MoveClock(600);
    rt.Runtime().Resume();
    rt.Runtime().Step();
    EXPECT_EQ(requests->All(), std::vector<std::string>{});
    EXPECT_EQ(signedIn, 1);
}

TEST_F(AuthenticationTest, FailedLoginIsWrappedAndTheNextRequestStartsOver) {
    StartBackend();
    InitializeSignIn();
    backend.reset(); // the backend goes away before the first login
    // The services were initialised while the backend was up; it is the login that fails. The
    // failed attempt must not be kept as the answer, or the later request could not succeed.
    auto first = Auth().GetTokenType();
    EXPECT_TRUE(Tests::Data::DriveUntilDone(rt.Runtime(), first, 30));
    ASSERT_TRUE(first.IsFaulted());
    // ErrorOf gives the outer message, while DescribeError also carries the cause, here the
    // platform's failure.
    EXPECT_EQ(Tests::Data::ErrorOf(first), "error authenticating, authentication init failed.");
    EXPECT_NE(Engine::DescribeError(first.Exception()).find("platform authentication failed."),
              std::string::npos);
    EXPECT_EQ(signedIn, 0);

    StartBackend();
    EXPECT_EQ(Await(Auth().GetTokenType()), "Bearer");
    EXPECT_EQ(signedIn, 1);
}

TEST(RefreshMarginTest, ShortLivedTokensServeHalfTheirLifeAndLongerOnesAllButFiveMinutes) {
    // The margin is half the lifetime, capped at 300 and never below zero. 600 is where the two
    // rules meet, 400 gives 200, 1 rounds down to 0, and -5 gives 0 instead of a negative margin.
    const std::pair<int, int> cases[] = {{3600, 300}, {600, 300}, {400, 200}, {300, 150},
                                         {200, 100},  {1, 0},     {0, 0},     {-5, 0}};
    for (const auto& [lifetime, margin] : cases)
        EXPECT_EQ(AuthenticationService::RefreshMargin(lifetime), margin) << lifetime;
}

TEST_F(AuthenticationTest, TokenOf200SecondsServesTheRequestsOfItsFirst100SecondsFromMemory) {
    StartBackend([](auto& o) { o.TokenLifetime = std::chrono::seconds(200); });
    InitializeSignIn();
    FirstLogin();
    // What a boot asks (every backend request asks twice), each answered from memory.
    for (int i = 0; i < 10; ++i) {
        // A fixed margin of 300 would leave 200 - 300 = -100 seconds, making the token expired on
        // arrival and each of these requests a new login.
        EXPECT_FALSE(Await(Auth().GetTokenType()).empty());
        EXPECT_FALSE(Await(Auth().GetIdToken()).empty());
    }
    MoveClock(99);
    Await(Auth().GetIdToken());
    EXPECT_EQ(requests->Count("userpool"), 0u);
    EXPECT_EQ(signedIn, 1);

    // 99 and 2 make 101 seconds, past the half-life of 100. GetTokenType does the refresh, and
    // GetIdToken then uses its result.
    MoveClock(2);
    Await(Auth().GetTokenType());
    Await(Auth().GetIdToken());
    EXPECT_EQ(requests->Count("userpool"), 1u) << "one refresh, then memory again";
    EXPECT_EQ(requests->Count("identity"), 0u);
    EXPECT_EQ(signedIn, 2);
}

TEST_F(AuthenticationTest, RefreshTokenThePoolRefusesIsDroppedAndThePlatformLogsInAfresh) {
    // The pool forgets refresh tokens after a day; the game would use them for 29.
    StartBackend([](auto& o) { o.RefreshTokenLifetime = std::chrono::hours(24); });
    InitializeSignIn();
    FirstLogin();

    // Two days lie past the pool's 24 hours but below the game's 29 days, so the game still tries
    // the old refresh token and learns of its end from the refusal.
    MoveClock(2 * 86400.0);
    EXPECT_FALSE(Await(Auth().GetIdToken()).empty());
    // The refused refresh, then InitiateAuth and the challenge's answer.
    EXPECT_EQ(requests->Count("userpool"), 3u);
    EXPECT_EQ(CountLog("refresh token refused; signing in again."), 1u);
    EXPECT_EQ(signedIn, 2);

    // The new login's refresh token serves the next expiry: one call, no platform.
    requests->Clear();
    // If the refused token had been kept, this expiry would bring another refusal and a second log
    // line.
    MoveClock(3400);
    EXPECT_FALSE(Await(Auth().GetIdToken()).empty());
    EXPECT_EQ(requests->Count("userpool"), 1u);
    EXPECT_EQ(requests->Count("identity"), 0u);
    EXPECT_EQ(CountLog("refresh token refused; signing in again."), 1u);
    EXPECT_EQ(signedIn, 3);
}

TEST_F(AuthenticationTest, WithdrawnSignInConsentStopsTheNextRefreshAndTheBackgroundChecks) {
    StartBackend();
    InitializeSignIn();
    FirstLogin();
    const auto token = Await(Auth().GetIdToken());

    FakeConsent::Granted[PlatformTemplate] = false;
    // The token in hand still serves until it expires.
    EXPECT_EQ(Await(Auth().GetIdToken()), token);
    // Consent is examined when a refresh is due, not when a token is served from memory, so the
    // withdrawal shows from here on.
    MoveClock(3400);
    auto refused = Auth().GetIdToken();
    EXPECT_TRUE(Tests::Data::DriveUntilDone(rt.Runtime(), refused, 5));
    ASSERT_TRUE(refused.IsFaulted());
    EXPECT_NE(
        Engine::DescribeError(refused.Exception()).find("user has not consented to platform authentication."),
        std::string::npos);
    // 125 seconds cover the checks at 60 and 120, and the resume adds another; none of them may
    // send a request while consent is missing.
    rt.Runtime().Advance(125); // two background checks
    rt.Runtime().Pause();
    rt.Runtime().Resume();
    rt.Runtime().Step();
    EXPECT_EQ(requests->All(), std::vector<std::string>{});
    EXPECT_EQ(signedIn, 1);

    FakeConsent::Granted[PlatformTemplate] = true;
    // A different token proves that a refresh took place. A single pool request shows that the
    // refusals did not discard the refresh token.
    EXPECT_NE(Await(Auth().GetIdToken()), token);
    EXPECT_EQ(requests->Count("userpool"), 1u) << "the refresh token still serves";
    EXPECT_EQ(signedIn, 2);
}

} // namespace
} // namespace Tests::SignIn
