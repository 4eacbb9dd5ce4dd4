/*
 * Sends real HTTPS requests from the engine's client to servers on this machine and checks what
 * comes back, what the server saw and how failures surface. The server's replies are set per host
 * and path, and routes lead the host names to its loopback port. Transfers advance as the runtime
 * runs frames, so a test starts a task, drives the runtime until it is done and then reads its
 * result or error. Routes, the CA file and the count of active requests belong to the class and
 * not to one client, so they reach beyond the client a test creates. The last tests check route
 * parsing and URI escaping without a connection.
 */
#include "Engine/Net/HttpClient.h"

#include "Engine/Core/CancellationToken.h"
#include "Engine/Core/Configuration.h"
#include "Engine/Core/Files.h"
#include "Engine/Net/HttpStatus.h"
#include "Engine/Net/Uri.h"
#include "Server/LocalBackend.h"
#include "tests/data/DataTest.h"
#include "tests/support/TestRuntime.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

using namespace Tests::Data;
using Engine::Net::HttpClient;
using Engine::Net::HttpResponse;
using Engine::Net::HttpRoute;

namespace {

class HttpClientTest : public DataTest {
protected:
    // The path is joined straight to the host, so it has to begin with a slash.
    std::string Url(const std::string& path) const { return "https://" + SelectionHost() + path; }
    // Runs frames until the request ends. A failed request throws from GetResult here, so tests
    // that expect a failure keep the task themselves.
    HttpResponse Get(HttpClient& client, const std::string& url) {
        auto task = client.GetAsync(url);
        EXPECT_TRUE(DriveUntilDone(rt.Runtime(), task));
        return task.GetResult();
    }
};

TEST_F(HttpClientTest, GetsOverVerifiedTlsThroughTheProfilesRouteAndResumesOnTheMainThread) {
    server.Set(SelectionHost(), "/today/", Reply{200, R"({"Date":"2024-03-10"})"});
    HttpClient client;
    client.DefaultRequestHeaders().Set("X-Tessary-Test", "yes");
    // Empty until the coroutine resumes, so a body that never got past its await would fail the
    // comparison of threads below.
    std::optional<std::thread::id> resumedOn;
    // The closure outlives the coroutine: its captures are read after the first suspension.
    auto body = [&]() -> Engine::Task<HttpResponse> {
        auto response = co_await client.GetAsync(Url("/today/"));
        resumedOn = std::this_thread::get_id();
        co_return response;
    };
    auto task = body();
    EXPECT_FALSE(task.IsCompleted()); // nothing completes before a frame pumps the transfer
    EXPECT_EQ(HttpClient::ActiveRequestCount(), 1u);
    ASSERT_TRUE(DriveUntilDone(rt.Runtime(), task));
    EXPECT_EQ(task.GetResult().StatusCode, 200);
    EXPECT_EQ(task.GetResult().Body, R"({"Date":"2024-03-10"})");
    EXPECT_EQ(resumedOn, std::this_thread::get_id());
    EXPECT_EQ(HttpClient::ActiveRequestCount(), 0u);

    // What the server received: the client asks for compressed replies by itself, adds its default
    // headers, and sends no authorization when none was set.
    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Host, SelectionHost());
    EXPECT_EQ(seen[0].Headers["accept-encoding"], "gzip, deflate");
    EXPECT_EQ(seen[0].Headers["x-tessary-test"], "yes");
    EXPECT_EQ(seen[0].Headers.count("authorization"), 0u);
}

TEST_F(HttpClientTest, DecodesGzipAndDeflateReplies) {
    // The run of 200 spaces gives the compressor something to shorten, and the comparison below is
    // with the text before compression.
    const std::string text = R"({"ValidWords":[)" + std::string(200, ' ') + R"("plan","plant"]})";
    for (bool gzip : {true, false}) {
        const std::string encoding = gzip ? "gzip" : "deflate";
        server.Set(
            SelectionHost(), "/" + encoding + "/",
            Reply{200, Compress(text, gzip), "application/x-tessary-test", {{"Content-Encoding", encoding}}});
        HttpClient client;
        auto response = Get(client, Url("/" + encoding + "/"));
        // The header still names the encoding although the body has already been decoded, so a
        // caller must not decode it a second time.
        EXPECT_EQ(response.Headers.Find("content-encoding"), encoding);
        EXPECT_EQ(response.Body, text) << encoding;
    }
}

// An error status does not fail the task; that is left to requests which get no usable reply. A
// code without a known name is given as its digits, as with 418 and 299.
TEST_F(HttpClientTest, AnyStatusIsAResultWithItsOneWordName) {
    struct Case {
        int Status;
        const char* Name;
    };
    const Case cases[] = {
        {404, "NotFound"}, {500, "InternalServerError"}, {429, "TooManyRequests"}, {418, "418"}};
    for (const auto& c : cases) {
        // Set again for the same path on each turn, which replaces the reply of the turn before.
        server.Set(SelectionHost(), "/status/", Reply{c.Status, "why", "text/plain"});
        HttpClient client;
        auto response = Get(client, Url("/status/"));
        EXPECT_EQ(response.StatusCode, c.Status);
        EXPECT_EQ(response.StatusName(), c.Name);
        EXPECT_EQ(response.Body, "why");
        EXPECT_FALSE(response.IsSuccessStatusCode());
    }
    const std::pair<int, const char*> names[] = {{200, "OK"},           {204, "NoContent"},
                                                 {401, "Unauthorized"}, {503, "ServiceUnavailable"},
                                                 {299, "299"},          {0, "0"}};
    for (const auto& [code, name] : names)
        EXPECT_EQ(Engine::Net::HttpStatus::Name(code), name);
}

// Each case breaks one half of the check: the first has a route but no CA file, the second trusts
// the CA but asks for a host the certificate does not cover.
TEST_F(HttpClientTest, RefusesAServerItCannotVerify) {
    server.Set(SelectionHost(), "/today/", Reply{200, "{}"});
    struct Case {
        const char* What;
        std::string Url;
        std::string Profile;
    };
    // A route changes where the connection goes, not the name in the URL, and the certificate is
    // still checked against that name.
    const std::string route = server.RouteFor(SelectionHost());
    const Case cases[] = {
        // the certificate's CA is not trusted
        {"untrusted CA", Url("/today/"),
         R"({"environment":"test","backend":{"domain":"x"},"userPool":{"clientId":"c"},"http":{"routes":[")" +
             route + R"("]}})"},
        // trusted CA, but the certificate is not for this host
        {"wrong host", "https://other.example/today/",
         R"({"environment":"test","backend":{"domain":"x"},"userPool":{"clientId":"c"},"http":{"caFile":")" +
             server.CaFile() + R"(","routes":["other.example:443:127.0.0.1:)" +
             std::to_string(server.Port()) + R"("]}})"},
    };
    for (const auto& c : cases) {
        Engine::Configuration::LoadFromText("test", c.Profile);
        HttpClient client;
        auto task = client.GetAsync(c.Url);
        ASSERT_TRUE(DriveUntilDone(rt.Runtime(), task)) << c.What;
        ASSERT_TRUE(task.IsFaulted()) << c.What;
        EXPECT_THROW(task.GetResult(), Engine::Net::HttpRequestError) << c.What;
    }
    // The task's failure alone would not show that nothing was sent; the server's own count does.
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_EQ(HttpClient::ActiveRequestCount(), 0u);
}

TEST_F(HttpClientTest, TheProductionProfileCannotTurnVerificationOff) {
    // The shipped profile neither trusts another CA nor sends the backend's hosts elsewhere.
    Engine::Configuration::Load("production");
    EXPECT_EQ(Engine::Configuration::FindString("http.caFile"), std::nullopt);
    EXPECT_TRUE(Engine::Configuration::GetStringList("http.routes").empty());
    EXPECT_TRUE(HttpClient::EffectiveRoutes().empty());

    // Settings with which other clients switch verification off change nothing here.
    server.Set(SelectionHost(), "/today/", Reply{200, "{}"});
    auto profile = nlohmann::json::parse(
        Engine::Files::ReadAllText(Engine::Configuration::ConfigDirectory() + "/production.json"));
    // Replaces the whole http section and leaves the rest of the profile as it was read from the
    // file.
    profile["http"] = {{"routes", {server.RouteFor(SelectionHost())}},
                       {"verifyPeer", "false"},
                       {"verifyHost", "0"},
                       {"insecure", "true"},
                       {"sslVerify", "false"},
                       {"caFile", ""}};
    Engine::Configuration::LoadFromText("production", profile.dump());
    HttpClient client;
    auto task = client.GetAsync(Url("/today/"));
    ASSERT_TRUE(DriveUntilDone(rt.Runtime(), task));
    EXPECT_THROW(task.GetResult(), Engine::Net::HttpRequestError);
    // The request must fail before the server sees it; a failure after sending would already have
    // given its contents away.
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(HttpClientTest, TimesOutAfterTheClientsTimeout) {
    HttpClient client;
    EXPECT_EQ(client.Timeout(), std::chrono::seconds(100));
    // The server holds this reply back, so the client's timeout is what ends the request.
    server.Set(SelectionHost(), "/slow/", Reply::Held());
    client.SetTimeout(std::chrono::milliseconds(300));
    auto started = std::chrono::steady_clock::now();
    auto task = client.GetAsync(Url("/slow/"));
    ASSERT_TRUE(DriveUntilDone(rt.Runtime(), task));
    auto took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(task.IsFaulted());
    EXPECT_NE(ErrorOf(task).find("timed out"), std::string::npos) << ErrorOf(task);
    // A loose bound: far above the 300 ms asked for, to allow for a slow machine, and far below
    // the default of 100 seconds, so it shows that the shorter value was used.
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_EQ(HttpClient::ActiveRequestCount(), 0u);
}

TEST_F(HttpClientTest, AProfileMayShortenTheDefaultTimeout) {
    const std::string base = R"({"environment":"test","backend":{"domain":"x"},"userPool":{"clientId":"c"},)";
    // The setting is text holding seconds, and fractions count: "0.25" gives 250 ms.
    Engine::Configuration::LoadFromText("short", base + R"("http":{"timeoutSeconds":"0.25"}})");
    EXPECT_EQ(HttpClient().Timeout(), std::chrono::milliseconds(250));
    // Zero, a negative number, a word, a number with a unit and a number too large. Loading such a
    // profile is accepted; it is the client's constructor that throws.
    for (const char* bad : {"0", "-1", "soon", "2s", "99999"}) {
        Engine::Configuration::LoadFromText("bad", base + R"("http":{"timeoutSeconds":")" + bad + R"("}})");
        EXPECT_THROW(HttpClient(), Engine::Error) << bad;
    }
}

// Three ways for a request to end without a reply. The active count must be back at 0 after each,
// or a transfer has been left behind.
TEST_F(HttpClientTest, ReleasesEveryRequestWhateverEndsIt) {
    server.Set(SelectionHost(), "/held/", Reply::Held());

    // no connection
    {
        HttpClient client;
        HttpClient::SetRoutes({HttpRoute{"refused.example", 443, "127.0.0.1", ClosedLoopbackPort()}});
        auto task = client.GetAsync("https://refused.example/");
        ASSERT_TRUE(DriveUntilDone(rt.Runtime(), task));
        EXPECT_THROW(task.GetResult(), Engine::Net::HttpRequestError);
        EXPECT_EQ(HttpClient::ActiveRequestCount(), 0u);
    }
    // cancelled through its token: fails at once
    {
        HttpClient client;
        Engine::CancellationTokenSource cancel;
        auto task = client.GetAsync(Url("/held/"), cancel.Token());
        Drive(
            rt.Runtime(), [&] { return server.RequestCount() > 0; }, 5);
        // No frame runs between this call and the check, so Cancel itself has to complete the task
        // and release the transfer.
        cancel.Cancel();
        ASSERT_TRUE(task.IsCompleted());
        EXPECT_THROW(task.GetResult(), Engine::OperationCanceledError);
        EXPECT_EQ(HttpClient::ActiveRequestCount(), 0u);
    }
    // the client goes first: the handle at once, the task's failure in the next frame
    {
        // Declared outside the inner scope so that it outlives the client and can be looked at
        // afterwards.
        Engine::Task<HttpResponse> task;
        {
            HttpClient client;
            task = client.GetAsync(Url("/held/"));
            rt.Runtime().Step();
            EXPECT_EQ(HttpClient::ActiveRequestCount(), 1u);
        }
        EXPECT_EQ(HttpClient::ActiveRequestCount(), 0u);
        EXPECT_FALSE(task.IsCompleted());
        // Destroying the client frees the transfer but leaves the task open for one more frame, so
        // awaiting code does not resume inside the client's destructor.
        rt.Runtime().Step();
        ASSERT_TRUE(task.IsCompleted());
        EXPECT_THROW(task.GetResult(), Engine::OperationCanceledError);
    }
}

// Does without the fixture because the runtime has to end within the test. The server and the log
// are created before the runtime's block and outlive it, so both the count and the log can be read
// after the end.
TEST(HttpClientShutdownTest, RequestsStillInFlightWhenTheRuntimeEndsAreReleased) {
    HttpsTestServer server;
    server.Set("selection.tessary.test", "/held/", Reply::Held());
    auto log = std::make_shared<Engine::CaptureLogSink>();
    Engine::Debug::AddSink(log);
    {
        Tests::TestRuntime rt(server.Profile());
        // Awaited by a coroutine that the runtime's end destroys.
        auto task = []() -> Engine::Task<void> {
            // The client is a local of the coroutine, so destroying the suspended coroutine
            // destroys the client with its request in flight.
            HttpClient client;
            co_await client.GetAsync("https://selection.tessary.test/held/");
        }();
        rt.Runtime().Step();
        EXPECT_EQ(HttpClient::ActiveRequestCount(), 1u);
    }
    EXPECT_EQ(HttpClient::ActiveRequestCount(), 0u);
    Engine::Debug::RemoveSink(log);
    // Work dropped at the end of the runtime is not a failure and must not be logged as one.
    EXPECT_EQ(CountLinesStartingWith(*log, "unhandled error"), 0u);
}

TEST_F(HttpClientTest, RoutesAndCaFileSetInCodeReachTheServer) {
    // Takes the place of the profile with the server's settings, so the route and the CA file can
    // come from nowhere but the two calls below.
    Engine::Configuration::LoadFromText("test", Tests::TestRuntime::DefaultProfileJson);
    HttpClient::SetCaFile(server.CaFile());
    HttpClient::SetRoutes(
        {HttpRoute::Parse("local.tessary.test:443:127.0.0.1:" + std::to_string(server.Port()))});
    server.Set("local.tessary.test", "/x/", Reply{200, "local", "text/plain"});
    HttpClient client;
    EXPECT_EQ(Get(client, "https://local.tessary.test/x/").Body, "local");
    // Clears what was set in code. What remains is the profile's own, which here has neither a CA
    // file nor routes.
    HttpClient::ResetSettings();
    EXPECT_EQ(HttpClient::EffectiveCaFile(), std::nullopt);
    EXPECT_TRUE(HttpClient::EffectiveRoutes().empty());
}

// The backend's CA is name-constrained; the game's client must still accept what it signed.
TEST_F(HttpClientTest, VerifiesTheLocalBackendsDevelopmentCa) {
    Server::LocalBackendOptions options;
    options.DataFolder = Tests::MakeTempDir("tessary-client-backend");
    options.Threads = 2;
    // Swallows the backend's log lines, to keep them out of the test's output.
    options.Log = [](const std::string&) {};
    Server::LocalBackend backend(options);
    backend.Start();
    // The host name, CA path and port are asked of the started backend, so the test assumes none
    // of them.
    std::string host = backend.HostName("identity");
    HttpClient::SetCaFile(backend.CaCertificatePath().string());
    HttpClient::SetRoutes({HttpRoute::Parse(host + ":443:127.0.0.1:" + std::to_string(backend.Port()))});
    HttpClient client;
    EXPECT_EQ(Get(client, "https://" + host + "/.well-known/jwks.json").StatusCode, 200);
    // These settings are static and would otherwise stay in force after the backend they point to
    // has stopped.
    HttpClient::ResetSettings();
    backend.Stop();
    std::error_code ignored;
    // The overload with an error code does not throw, so a folder that can't be removed does not
    // fail the test.
    std::filesystem::remove_all(options.DataFolder, ignored);
}

TEST_F(HttpClientTest, PostsTextContentAsPlainUtf8) {
    server.Set(SelectionHost(), "/post/", Reply{200, "ok", "text/plain"});
    HttpClient client;
    // The content is given as text alone. It stays text/plain even though it looks like JSON, and
    // the accented letter arrives unchanged.
    auto task = client.PostAsync(Url("/post/"), Engine::Net::HttpContent{R"({"a":"é"})"});
    ASSERT_TRUE(DriveUntilDone(rt.Runtime(), task));
    EXPECT_EQ(task.GetResult().Body, "ok");
    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Method, "POST");
    EXPECT_EQ(seen[0].Body, R"({"a":"é"})");
    EXPECT_EQ(seen[0].Headers["content-type"], "text/plain; charset=utf-8");
}

// A line break in a header would end it and start another: this value would send "X-Injected: 1"
// as a header of its own. Names are checked as well as values, and a refused header leaves nothing
// behind.
TEST_F(HttpClientTest, RefusesHeaderValuesThatWouldAddLines) {
    HttpClient client;
    EXPECT_THROW(client.SetAuthorization("Bearer", "token\r\nX-Injected: 1"), Engine::Error);
    EXPECT_THROW(client.DefaultRequestHeaders().Add("Bad\nName", "v"), Engine::Error);
    EXPECT_FALSE(client.DefaultRequestHeaders().Contains("Authorization"));
}

TEST(HttpRouteTest, ParsesHostPortAddressPort) {
    EXPECT_EQ(HttpRoute::Parse("puzzle.tessary.localhost:443:127.0.0.1:8443"),
              (HttpRoute{"puzzle.tessary.localhost", 443, "127.0.0.1", 8443}));
    // The host may be empty, and the colons inside a bracketed IPv6 address do not separate
    // fields; the brackets stay part of the address.
    EXPECT_EQ(HttpRoute::Parse(":443:[::1]:9000"), (HttpRoute{"", 443, "[::1]", 9000}));
    EXPECT_EQ(HttpRoute::Parse("a:443:127.0.0.1:8443").ToString(), "a:443:127.0.0.1:8443");
    // Missing fields, a port that is not a number, an empty address, and 70000, which is above the
    // highest port, 65535.
    for (const char* bad : {"", "host", "host:443", "host:443:127.0.0.1", "host:x:127.0.0.1:1", "host:443::1",
                            "host:443:127.0.0.1:70000"})
        EXPECT_THROW(HttpRoute::Parse(bad), Engine::Error) << bad;
}

TEST(UriTest, EscapesEverythingButUnreservedCharacters) {
    // Escaping works on UTF-8 bytes, so the one letter é becomes two escapes, C3 and A9. A percent
    // sign is escaped too, so text that was already escaped would be escaped twice.
    const std::pair<const char*, const char*> cases[] = {
        {"day-1_a.b~", "day-1_a.b~"}, {"a b", "a%20b"}, {"a/b", "a%2Fb"}, {"..%", "..%25"}, {"é", "%C3%A9"}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Engine::Net::Uri::EscapeDataString(in), out);
}

} // namespace
