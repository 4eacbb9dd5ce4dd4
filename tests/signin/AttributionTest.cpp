// Attribution against the embedded backend's collector: consent, the events of sign-up and sign-in,
// and withdrawal.
#include "Code/Services/Attribution/AttributionService.h"
#include "Code/Services/Authentication/AuthenticationService.h"
#include "Code/Services/Environment/EnvironmentService.h"
#include "Engine/Net/HttpClient.h"
#include "Sdk/Attribution/AttributionSdk.h"
#include "tests/signin/SignInTest.h"

#include <nlohmann/json.hpp>

namespace Tests::SignIn {
namespace {

using Code::Services::ServiceSingleton;
using Code::Services::Attribution::AttributionService;
using Code::Services::Authentication::AuthenticationService;
using Code::Services::CMP::CmpService;
using Sdk::Attribution::AttributionSdk;

// These tests boot the services against the embedded backend and then ask the collector itself
// which events arrived, so they check delivery and not just what the SDK queued. Consent and
// opt-out are set on the static FakeConsent, before the boot or before the privacy settings are
// shown. A token request then triggers the sign-in that would produce events. Progress handlers go
// in between CreateServices and InitializeSignIn, because the service must exist but must not have
// reported yet. Where nothing should be sent, a second of runtime passes before the check, giving
// a wrong event time to leave.
class AttributionTest : public SignInTest {
protected:
    AuthenticationService& Auth() { return *ServiceSingleton<AuthenticationService>::Instance(); }
    // The names of the events the collector holds for the app, oldest first.
    std::vector<std::string> CollectedEvents() {
        Engine::Net::HttpClient http;
        // The query is itself a request to the attribution host, so a test that counts those
        // requests does so before calling this.
        auto reply = Await(
            http.GetAsync("https://attribution.tessary.localhost/v1/events?appId=" + std::string(AppId)));
        EXPECT_EQ(reply.StatusCode, 200) << reply.Body;
        std::vector<std::string> names;
        auto collected = nlohmann::json::parse(reply.Body);
        for (auto& e : collected["events"])
            names.push_back(e["eventName"]);
        return names;
    }
    void WaitUntilSent() {
        // The wait has two stages: first the SDK's queue empties, then no HTTP request is active.
        // Asking the collector earlier could miss an event still on its way.
        EXPECT_TRUE(DriveUntil([] { return AttributionSdk::Instance().PendingEventCount() == 0; }));
        DriveUntil([] { return Engine::Net::HttpClient::ActiveRequestCount() == 0; });
    }
    std::vector<float> progress;
    void TrackProgress() {
        ServiceSingleton<AttributionService>::Instance()->ProgressReported.Add(
            [this](float p, std::string) { progress.push_back(p); });
    }
    // A boot where attribution may not run: the service reports its whole share at once and leaves the
    // SDK alone; then the player signs in.
    void SignInWithoutAttribution() {
        StartBackend();
        CreateServices();
        TrackProgress();
        InitializeSignIn(true);
        // The second report repeats 0.1, where a boot that runs attribution ends with 1.0; the
        // pair tells the two paths apart.
        EXPECT_EQ(progress, (std::vector<float>{0.1f, 0.1f}));
        EXPECT_FALSE(AttributionSdk::Instance().IsInitialized());
        Await(Auth().GetTokenType());
        rt.Runtime().Advance(1);
    }
};

TEST_F(AttributionTest, WithoutConsentTheSdkIsNeverTouchedAndSignInsSendNothing) {
    FakeConsent::Granted[AttributionTemplate] = false;
    SignInWithoutAttribution();
    EXPECT_EQ(AttributionSdk::Instance().PendingEventCount(), 0u);
    EXPECT_EQ(requests->Count("attribution"), 0u);
    EXPECT_EQ(CollectedEvents(), std::vector<std::string>{});
}

TEST_F(AttributionTest, NewPlayerRegistersBeforeLoginAndEveryRefreshLogsInAgain) {
    StartBackend();
    CreateServices();
    TrackProgress();
    InitializeSignIn(true);
    // The handler was added before initialisation, so both reports are caught: 0.1 first, then 1.0
    // once attribution has run.
    EXPECT_EQ(progress, (std::vector<float>{0.1f, 1.0f}));

    Await(Auth().GetTokenType());
    WaitUntilSent();
    EXPECT_EQ(CollectedEvents(), (std::vector<std::string>{"af_complete_registration", "af_login"}));
    // One accepted response for each of the two events, registration and login.
    EXPECT_EQ(CountLog("[attribution] AttributionRequestResponse: status code 200"), 2u);

    // 3400 seconds puts the ID token past its usable life, so the next GetIdToken refreshes. The
    // refresh adds a second af_login but no second registration.
    MoveClock(3400);
    Await(Auth().GetIdToken());
    WaitUntilSent();
    EXPECT_EQ(CollectedEvents(),
              (std::vector<std::string>{"af_complete_registration", "af_login", "af_login"}));
    // The developer key travels only in the event's body.
    for (const auto& line : rt.Log().Lines())
        EXPECT_EQ(line.find("TessaryLocalDevKey001"), std::string::npos) << line;
}

TEST_F(AttributionTest, WithdrawingConsentStopsTheSdkOnceAndLaterSignInsSendNothing) {
    StartBackend();
    InitializeSignIn(true);
    auto& cmp = *ServiceSingleton<CmpService>::Instance();

    // The flag changes before the settings are shown, so that the showing finds the withdrawal.
    // Showing them again finds the SDK already stopped and must not add a second log line.
    FakeConsent::Granted[AttributionTemplate] = false;
    cmp.ShowPrivacySettings();
    EXPECT_TRUE(AttributionSdk::Instance().IsStopped());
    cmp.ShowPrivacySettings();
    EXPECT_EQ(CountLog("[attribution] stopped."), 1u);

    // Consent given again in the same run does not restart it.
    FakeConsent::Granted[AttributionTemplate] = true;
    // The stop holds for the rest of the run: the sign-in that follows succeeds, yet the collector
    // stays empty.
    cmp.ShowPrivacySettings();
    Await(Auth().GetTokenType());
    rt.Runtime().Advance(1);
    EXPECT_TRUE(AttributionSdk::Instance().IsStopped());
    EXPECT_EQ(CollectedEvents(), std::vector<std::string>{});
}

TEST_F(AttributionTest, DoNotSellOrShareStopsItAsAWithdrawalDoesAndKeepsItFromStarting) {
    StartBackend();
    InitializeSignIn(true);
    auto& cmp = *ServiceSingleton<CmpService>::Instance();
    // Checked first, so that the stop seen below can only come from the opt-out.
    ASSERT_FALSE(AttributionSdk::Instance().IsStopped());

    FakeConsent::OptedOut = true; // the attribution service itself stays consented
    cmp.ShowPrivacySettings();
    EXPECT_TRUE(AttributionSdk::Instance().IsStopped());
    Await(Auth().GetTokenType());
    rt.Runtime().Advance(1);
    EXPECT_EQ(CollectedEvents(), std::vector<std::string>{});
}

TEST_F(AttributionTest, OptedOutAtBootTheSdkIsNeverStarted) {
    // The opt-out is set before the boot, so the SDK is left uninitialised here rather than
    // started and then stopped.
    FakeConsent::OptedOut = true;
    SignInWithoutAttribution();
    EXPECT_EQ(requests->Count("attribution"), 0u);
}

TEST_F(AttributionTest, WithoutSignInConsentNoSignInHappensSoNoEventIsSent) {
    FakeConsent::Granted[PlatformTemplate] = false;
    StartBackend();
    CreateServices();
    // The services are initialised one by one, leaving out the platform authentication step, which
    // would hold the boot while its consent is missing.
    Await(ServiceSingleton<Code::Services::Environment::EnvironmentService>::Instance()->InitializeService());
    Await(ServiceSingleton<AttributionService>::Instance()->InitializeService());
    Await(ServiceSingleton<Code::Services::Authentication::AuthenticationService>::Instance()
              ->InitializeService());
    ASSERT_TRUE(AttributionSdk::Instance().IsInitialized()); // attribution itself is consented
    auto refused = Auth().GetTokenType();
    // The request is expected to fault, and Await would throw on that; driving it with a limit
    // leaves the failure to be inspected.
    EXPECT_TRUE(Tests::Data::DriveUntilDone(rt.Runtime(), refused, 5));
    EXPECT_TRUE(refused.IsFaulted());
    rt.Runtime().Advance(1);
    EXPECT_EQ(requests->All(), std::vector<std::string>{}) << "no identity, user-pool or attribution request";
}

} // namespace
} // namespace Tests::SignIn
