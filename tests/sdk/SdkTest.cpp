// The user-pool and attribution clients against a scripted HTTPS server: the wire form of their
// requests, how answers and failures become results and errors, and the attribution queue's tries.
#include "Code/Services/Authentication/AuthenticationService.h"
#include "Code/Services/Boot.h"
#include "Code/Services/CMP/CmpService.h"
#include "Code/Services/Environment/EnvironmentService.h"
#include "Code/Services/Platform/PlatformServices.h"
#include "Engine/Core/Error.h"
#include "Sdk/Attribution/AttributionSdk.h"
#include "Sdk/UserPool/UserPoolClient.h"
#include "tests/data/DataTest.h"

#include <nlohmann/json.hpp>

namespace {

using namespace Tests::Data;
using namespace Sdk::UserPool;
using Sdk::Attribution::AttributionSdk;

// SdkProfile routes these three names to the test server, and the tests script their answers under
// the same names, so both sides must keep using these constants.
const std::string UserPoolHost = std::string("userpool.") + HttpsTestServer::Domain;
const std::string CollectorHost = std::string("attribution.") + HttpsTestServer::Domain;
const std::string IdentityHost = std::string("identity.") + HttpsTestServer::Domain;

// The test server's profile, with routes for the user pool and the collector too.
std::string SdkProfile(const HttpsTestServer& server) {
    // The server's own profile is extended rather than replaced, so the routes it already holds
    // stay in place beside the three added below.
    auto profile = nlohmann::json::parse(server.Profile());
    profile["http"]["routes"].push_back(server.RouteFor(UserPoolHost));
    profile["http"]["routes"].push_back(server.RouteFor(CollectorHost));
    profile["http"]["routes"].push_back(server.RouteFor(IdentityHost));
    // The slash at the end matters: user-pool answers are scripted at path "/", and Client()
    // builds the same address. The collector below is given without one, and its events arrive at
    // "/v1/events".
    profile["userPool"]["endpoint"] = "https://" + UserPoolHost + "/";
    profile["attribution"]["collector"] = "https://" + CollectorHost;
    return profile.dump();
}

class SdkTest : public ::testing::Test {
protected:
    // AttributionSdk is one instance for the whole process, so without the reset its queue and
    // settings would leak into the next test. A destructor body runs before the members are
    // destroyed, so the server and the runtime still exist while it resets.
    ~SdkTest() override { AttributionSdk::Instance().Reset(); }

    UserPoolClient Client() { return UserPoolClient({"eu-west-1", "https://" + UserPoolHost + "/"}); }
    // Runs the runtime until the task is done or the limit of 10 is used up, then hands the task
    // back so that the caller can read its result or its exception. A fault is not a failure here,
    // as several tests want one. EXPECT is used because ASSERT cannot stand in a function that
    // returns a value.
    template <typename T> Engine::Task<T> Finish(Engine::Task<T> task) {
        EXPECT_TRUE(DriveUntilDone(rt.Runtime(), task, 10));
        return task;
    }
    // The wire test compares the request body with exactly these three fields, so a change here
    // has to be made there too.
    InitiateAuthRequest CustomAuth() {
        InitiateAuthRequest r;
        r.AuthFlow = "CUSTOM_AUTH";
        r.AuthParameters = {{"USERNAME", "player-1"}};
        r.ClientId = "abcdefghijklmnopqrstuvwxyz";
        return r;
    }

    // Must stay above rt, whose initialiser reads the server's profile. The reverse order of
    // destruction also ends the runtime while the server is still there.
    HttpsTestServer server;
    Tests::TestRuntime rt{SdkProfile(server)};
};

TEST_F(SdkTest, UserPoolRequestIsAnUnsignedJsonCallOfTheOperation) {
    server.Set(
        UserPoolHost, "/",
        Reply(
            200,
            R"({"ChallengeName":"CUSTOM_CHALLENGE","ChallengeParameters":{"USERNAME":"player-1"},"Session":"s1"})",
            "application/x-amz-json-1.1"));
    // The scripted answer is a challenge, so the optional AuthenticationResult has to stay empty
    // while the challenge's name and session come through unchanged.
    auto client = Client();
    auto answer = Finish(client.InitiateAuthAsync(CustomAuth())).GetResult();
    EXPECT_FALSE(answer.AuthenticationResult);
    EXPECT_EQ(answer.ChallengeName, "CUSTOM_CHALLENGE");
    EXPECT_EQ(answer.Session, "s1");

    // The next line indexes the first request, so a wrong count has to end the test here.
    ASSERT_EQ(server.RequestCount(), 1u);
    auto seen = server.Requests()[0];
    EXPECT_EQ(seen.Method, "POST");
    // The operation is named in this header and not in the path, which is why the user-pool
    // answers in these tests are scripted at "/".
    EXPECT_EQ(seen.Headers["x-amz-target"], "AWSCognitoIdentityProviderService.InitiateAuth");
    EXPECT_EQ(seen.Headers["content-type"], "application/x-amz-json-1.1");
    // An AWS request signature travels in the authorization header, so its absence is what shows
    // that the call is unsigned.
    EXPECT_EQ(seen.Headers.count("authorization"), 0u);
    // Both sides are parsed, so key order and spacing do not count, but a surplus field does: an
    // unset optional written out as null would fail here.
    EXPECT_EQ(nlohmann::json::parse(seen.Body),
              nlohmann::json::parse(R"({"AuthFlow":"CUSTOM_AUTH","AuthParameters":{"USERNAME":"player-1"},
                                        "ClientId":"abcdefghijklmnopqrstuvwxyz"})"));
}

// With an empty endpoint the client builds the address from the region. Nothing is sent, so no
// answer is scripted.
TEST_F(SdkTest, UserPoolEndpointDefaultsToTheRegionsPublicOne) {
    EXPECT_EQ(UserPoolClient({"eu-west-1", ""}).Endpoint(), "https://cognito-idp.eu-west-1.amazonaws.com/");
}

// One scripted answer and the error it must become. Name ends up in the test's name, so it has to
// be unique and made of letters and digits.
struct ErrorCase {
    const char* Name;
    int Status;
    std::string Body;
    std::string ContentType;
    std::string ExpectedType; // the error's class, as DescribeError names it
    std::string ExpectedMessage;
};

class UserPoolErrorTest : public SdkTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(UserPoolErrorTest, AnswerBecomesItsTypedError) {
    const auto& c = GetParam();
    server.Set(UserPoolHost, "/", Reply(c.Status, c.Body, c.ContentType));
    auto client = Client();
    auto task = Finish(client.InitiateAuthAsync(CustomAuth()));
    // std::rethrow_exception needs a non-null pointer, so a task that did not fault must stop the
    // test before the try block.
    ASSERT_TRUE(task.IsFaulted());
    try {
        std::rethrow_exception(task.Exception());
    } catch (const std::exception& e) {
        // Catching by reference to the base keeps the thrown object's own class, so this tells a
        // specific error such as UserNotFoundException from the general UserPoolServiceException.
        EXPECT_EQ(Engine::ErrorTypeName(e), c.ExpectedType);
        EXPECT_EQ(std::string(e.what()), c.ExpectedMessage);
    }
}

// An error answer with a "__type" becomes a service error: a prefix up to "#" is dropped, and a
// type without a class of its own falls back to UserPoolServiceException. The other answers become
// transport errors, even with status 200, when the body is no JSON object or the result is
// incomplete. The lifetime 4294967296 is 2^32, which would turn into 0 if it were cut to 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Answers, UserPoolErrorTest,
    ::testing::Values(
        ErrorCase{
            "UserNotFound", 400, R"({"__type":"UserNotFoundException","message":"User does not exist."})",
            "application/x-amz-json-1.1", "Sdk::UserPool::UserNotFoundException", "User does not exist."},
        ErrorCase{"NamespacedType", 400,
                  R"({"__type":"com.amazonaws.cognito#NotAuthorizedException","message":"Invalid session."})",
                  "application/x-amz-json-1.1", "Sdk::UserPool::NotAuthorizedException", "Invalid session."},
        ErrorCase{"UnlistedType", 400, R"({"__type":"CodeDeliveryFailureException","message":"no."})",
                  "application/x-amz-json-1.1", "Sdk::UserPool::UserPoolServiceException", "no."},
        ErrorCase{"ProxyPage", 502, "<html>bad gateway</html>", "text/html",
                  "Sdk::UserPool::UserPoolTransportException",
                  "user pool answered InitiateAuth with status 502 and no JSON object."},
        ErrorCase{"OkButNotJson", 200, "ok", "text/plain", "Sdk::UserPool::UserPoolTransportException",
                  "user pool answered InitiateAuth with status 200 and no JSON object."},
        ErrorCase{"ErrorWithoutType", 500, R"({"oops":true})", "application/json",
                  "Sdk::UserPool::UserPoolTransportException",
                  "user pool answered InitiateAuth with status 500 and no error type."},
        ErrorCase{"ResultWithoutIdToken", 200, R"({"AuthenticationResult":{"ExpiresIn":3600}})",
                  "application/x-amz-json-1.1", "Sdk::UserPool::UserPoolTransportException",
                  "user pool answer has an incomplete AuthenticationResult."},
        // A token without a lifetime of its own would be refreshed at once and for ever.
        ErrorCase{"ResultExpiringAtOnce", 200, R"({"AuthenticationResult":{"IdToken":"t","ExpiresIn":0}})",
                  "application/x-amz-json-1.1", "Sdk::UserPool::UserPoolTransportException",
                  "user pool answer has an incomplete AuthenticationResult."},
        ErrorCase{"ResultExpiredBeforeIssued", 200,
                  R"({"AuthenticationResult":{"IdToken":"t","ExpiresIn":-60}})", "application/x-amz-json-1.1",
                  "Sdk::UserPool::UserPoolTransportException",
                  "user pool answer has an incomplete AuthenticationResult."},
        ErrorCase{"ResultLivingPastAnInt", 200,
                  R"({"AuthenticationResult":{"IdToken":"t","ExpiresIn":4294967296}})",
                  "application/x-amz-json-1.1", "Sdk::UserPool::UserPoolTransportException",
                  "user pool answer has an incomplete AuthenticationResult."}),
    [](const auto& tested) { return std::string(tested.param.Name); });

TEST_F(SdkTest, UnreachableUserPoolIsATransportErrorWithTheCauseInside) {
    // This client bypasses the scripted server and aims at a closed loopback port, so the call
    // fails before there is an HTTP answer to interpret.
    UserPoolClient client({"eu-west-1", "https://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/"});
    auto task = Finish(client.SignUpAsync({"c", "player-1", "secret12"}));
    ASSERT_TRUE(task.IsFaulted());
    auto text = Engine::DescribeError(task.Exception());
    // rfind with position 0 matches at the start or not at all, which makes it a prefix test. The
    // prefix stops before the port, as that differs between runs.
    EXPECT_EQ(
        text.rfind(
            "Sdk::UserPool::UserPoolTransportException: user pool SignUp request to https://127.0.0.1:", 0),
        0u)
        << text;
    // The description has to include the nested network error as well, or the reason for the
    // failed connection would be lost.
    EXPECT_NE(text.find("Engine::Net::HttpRequestError"), std::string::npos) << text;
    // The password passed to SignUpAsync must not show up in the error text, which may end up in a
    // log.
    EXPECT_EQ(text.find("secret12"), std::string::npos);
}

TEST_F(SdkTest, AttributionSendsNothingBeforeStartThenOneEventPerRequestInOrder) {
    server.Set(CollectorHost, "/v1/events", Reply(200, R"({"status":"ok"})"));
    auto& sdk = AttributionSdk::Instance();
    std::vector<int> statuses;
    // The handler holds a reference to the local vector while the SDK outlives this test, so it is
    // removed below before the first ASSERT that could leave the function early.
    auto token =
        sdk.RequestResponse.Add([&](AttributionSdk*, const Sdk::Attribution::AttributionEventArgs& data) {
            // A cast to a reference throws std::bad_cast if the event arguments are of another
            // class, so a wrong type cannot pass unnoticed.
            statuses.push_back(
                dynamic_cast<const Sdk::Attribution::AttributionRequestResponseEventArgs&>(data).StatusCode);
        });
    sdk.InitSdk("TessaryLocalDevKey001", "gs.tavik.tessary");
    sdk.SendEvent("af_complete_registration");
    sdk.SendEvent("af_login");
    // Letting the runtime advance gives the queue a chance to send, so the zero below means that
    // the events are held back and not merely that no time has passed.
    rt.Runtime().Advance(1);
    EXPECT_EQ(server.RequestCount(), 0u);

    sdk.Start();
    // Waits for the reported responses rather than for requests at the server, so both statuses
    // are in the vector when it is compared at the end.
    EXPECT_TRUE(Drive(
        rt.Runtime(), [&] { return statuses.size() == 2; }, 5));
    sdk.RequestResponse.Remove(token);
    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 2u);
    auto first = nlohmann::json::parse(seen[0].Body);
    EXPECT_EQ(first["eventName"], "af_complete_registration");
    EXPECT_EQ(first["devKey"], "TessaryLocalDevKey001");
    EXPECT_EQ(first["appId"], "gs.tavik.tessary");
    // The test cannot know the id's value, so it checks the length here and, further down, that
    // the second event carries the same id.
    EXPECT_EQ(first["deviceId"].get<std::string>().size(), 32u);
    // The time of sending is not known either, so it is enough that the text parses as a UTC time.
    EXPECT_NO_THROW(Engine::ParseUtc(first["eventTime"]));
    EXPECT_EQ(nlohmann::json::parse(seen[1].Body)["eventName"], "af_login");
    EXPECT_EQ(nlohmann::json::parse(seen[1].Body)["deviceId"], first["deviceId"]);
    EXPECT_EQ(statuses, (std::vector<int>{200, 200}));
}

// --- the authentication service against a user pool that answers what the local backend never does ---

class GrantingConsent : public Code::Services::CMP::CmpService {
public:
    // Says yes whatever is asked, and reports itself ready from the start, so consent cannot hold
    // the services back.
    bool HasConsent(const std::string&) const override { return true; }
    bool IsInitialized() const override { return true; }
};

// The platform signs in anonymously as p-1; the services boot up to an initialised authentication
// service, which has by then sent its first request to the user pool the test scripted.
class SdkAuthenticationTest : public SdkTest {
protected:
    // The base class has built the server by now. The sign-in answer must be in place before
    // BootToAuthentication runs, and its "p-1" is the user name that the sign-up test expects at
    // the user pool.
    SdkAuthenticationTest() {
        server.Set(
            IdentityHost, "/v1/anonymous",
            Reply(200, R"({"playerId":"p-1","accessToken":"a.b.c","sessionToken":"s-1","expiresIn":3600})"));
    }
    // The environment service and the granting consent service are created before BootServices
    // runs. Environment, platform and authentication are then initialised in that order, with each
    // task driven to its end before the next begins. User-pool answers have to be scripted before
    // this call, because the first request goes out during it.
    Code::Services::Authentication::AuthenticationService& BootToAuthentication() {
        using namespace Code::Services;
        ServiceSingleton<Environment::EnvironmentService>::Create();
        ServiceSingleton<CMP::CmpService>::CreateAs<GrantingConsent>();
        Boot::BootServices();
        Finish(ServiceSingleton<Environment::EnvironmentService>::Instance()->InitializeService());
        Finish(ServiceSingleton<Platform::PlatformServices>::Instance()->InitializeService());
        auto& auth = *ServiceSingleton<Authentication::AuthenticationService>::Instance();
        Finish(auth.InitializeService());
        return auth;
    }
};

TEST_F(SdkAuthenticationTest, InitiateAuthWithNeitherResultNorChallengeFailsAsAnUnsupportedChallenge) {
    using namespace Code::Services;
    // An empty object is valid JSON, so the client accepts it as an answer and the refusal comes
    // from the authentication service. The challenge name is then empty, which is why the inner
    // message below ends right after its colon.
    server.Set(UserPoolHost, "/", Reply(200, "{}", "application/x-amz-json-1.1"));
    auto& auth = BootToAuthentication();

    auto task = Finish(auth.GetTokenType());
    ASSERT_TRUE(task.IsFaulted());
    try {
        std::rethrow_exception(task.Exception());
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "error authenticating, authentication init failed.");
        try {
            // This throws the inner error into the catch below. It simply returns when nothing is
            // nested, so reaching the next line is the failure.
            std::rethrow_if_nested(e);
            ADD_FAILURE() << "no inner error";
        } catch (const std::exception& inner) {
            EXPECT_EQ(std::string(inner.what()), "error authentication, challenge type not supported: ");
        }
    }
    EXPECT_EQ(server.RequestCount(), 2u) << "one sign-in, one InitiateAuth, nothing more";
}

TEST_F(SdkAuthenticationTest, NewPlayerSignsUpWithAFreshEightCharacterPasswordThatNoLogHolds) {
    using namespace Code::Services;
    int initiates = 0;
    // Plays a user pool that does not know the player yet: InitiateAuth fails, SignUp succeeds, a
    // second InitiateAuth gives a challenge, and the reply to that challenge earns the tokens.
    server.Set(UserPoolHost, "/", [&](const SeenRequest& r) {
        auto target = r.Headers.at("x-amz-target");
        if (target.ends_with(".SignUp"))
            return Reply(200, R"({"UserConfirmed":true,"UserSub":"u-1"})");
        // The counter stands behind the &&, so it moves on InitiateAuth requests and a SignUp in
        // between does not disturb it.
        if (target.ends_with(".InitiateAuth") && initiates++ == 0)
            return Reply(400, R"({"__type":"UserNotFoundException","message":"User does not exist."})");
        if (target.ends_with(".InitiateAuth"))
            return Reply(200, R"({"ChallengeName":"CUSTOM_CHALLENGE","Session":"sess-1"})");
        return Reply(200, R"({"AuthenticationResult":{"AccessToken":"acc","ExpiresIn":3600,"IdToken":"id-1",)"
                          R"("RefreshToken":"ref-1","TokenType":"Bearer"}})");
    });
    auto& auth = BootToAuthentication();
    EXPECT_EQ(Finish(auth.GetIdToken()).GetResult(), "id-1");

    std::string password;
    // The password is generated by the service, so the test reads it from the recorded SignUp
    // request.
    for (const auto& r : server.Requests())
        if (r.Host == UserPoolHost && r.Headers.at("x-amz-target").ends_with(".SignUp")) {
            auto body = nlohmann::json::parse(r.Body);
            EXPECT_EQ(body["Username"], "p-1");
            password = body["Password"];
        }
    // Also catches a sign-up that was not seen: the password would still be empty, and an empty
    // string is found in every line, so the search below would fail for the wrong reason.
    ASSERT_EQ(password.size(), 8u);
    for (const std::string& secret :
         {password, std::string("ref-1"), std::string("sess-1"), std::string("s-1")})
        for (const auto& line : rt.Log().Lines())
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

// One failing status, the number of requests it may cost and the log line that has to follow.
struct DropCase {
    const char* Name;
    int Status;
    size_t Tries;
    std::string Line;
};

class AttributionDropTest : public SdkTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(AttributionDropTest, FailingEventIsDroppedAfterBoundedTriesWithALogLine) {
    server.Set(CollectorHost, "/v1/events", Reply(GetParam().Status, R"({"message":"no"})"));
    auto& sdk = AttributionSdk::Instance();
    sdk.InitSdk("TessaryLocalDevKey001", "gs.tavik.tessary");
    // Here the SDK is started before the event is queued, the reverse of the order in the queue
    // test above.
    sdk.Start();
    sdk.SendEvent("af_login");
    // A dropped event leaves the queue, so an empty queue marks the end of the tries. The limit of
    // 60 leaves room for pauses between them.
    EXPECT_TRUE(Drive(
        rt.Runtime(), [&] { return sdk.PendingEventCount() == 0; }, 60));
    EXPECT_EQ(server.RequestCount(), GetParam().Tries);
    EXPECT_EQ(rt.Log().Count(GetParam().Line), 1u);
    // Time runs on after the drop, so a try that was still scheduled would raise the count.
    rt.Runtime().Advance(20);
    EXPECT_EQ(server.RequestCount(), GetParam().Tries) << "no more tries";
}

// A 503 may pass, so it is tried up to MaxTries times; a 403 is a refusal and ends after one
// request. The expected line spells out "3 tries", so a new MaxTries needs a new text here.
INSTANTIATE_TEST_SUITE_P(
    Failures, AttributionDropTest,
    ::testing::Values(DropCase{"ServerError", 503, AttributionSdk::MaxTries,
                               "[attribution] event af_login dropped: no success after 3 tries."},
                      DropCase{
                          "Refused", 403, 1,
                          "[attribution] event af_login dropped: the collector refused it with status 403."}),
    [](const auto& tested) { return std::string(tested.param.Name); });

} // namespace
