/*
 * Exercises the running backend over its TLS port: which hosts are served, how the admin clock
 * moves, body limits, compression, restarts, the request log and connection handling. Both suite
 * names are aliases of BackendTest, so they share its helpers and the same _backend, which Restart
 * brings up again after a callback has edited its options. Most tests send through those helpers
 * and compare statuses. Where headers or kept connections matter they hold an httplib client, and
 * the pipelining test writes raw HTTP through RawTlsClient.
 */
#include "BackendTest.h"
#include "RawTlsClient.h"
#include "Server/Store/DataFile.h"

#include <condition_variable>
#include <mutex>
#include <regex>

namespace {

using TransportTest = BackendTest;

TEST_F(TransportTest, EveryHostAnswersOverTlsTrustingOnlyTheDevelopmentCa) {
    // A 401 or 400 is as good as a 200 here: any HTTP status means the TLS handshake with that
    // host went through.
    EXPECT_EQ(Get("selection", "/today/").Status, 401);
    EXPECT_EQ(Get("puzzle", "/abc/").Status, 401);
    EXPECT_EQ(UserPool("InitiateAuth", {{"AuthFlow", "CUSTOM_AUTH"}, {"AuthParameters", {{"USERNAME", "x"}}}})
                  .Status,
              400);
    EXPECT_EQ(Post("identity", "/v1/anonymous", "{}").Status, 200);
    EXPECT_EQ(Get("attribution", "/v1/events?appId=gs.tavik.tessary").Status, 200);
    EXPECT_EQ(Get("admin", "/clock").Status, 200);

    // Without the CA the certificate is not trusted.
    httplib::SSLClient untrusting(_backend->HostName("puzzle"), _backend->Port());
    // The name is mapped to loopback without DNS, so the request can only fail on the certificate,
    // not on finding the host.
    untrusting.set_hostname_addr_map({{_backend->HostName("puzzle"), "127.0.0.1"}});
    untrusting.set_ca_cert_path("/nonexistent-ca.pem");
    untrusting.enable_server_certificate_verification(true);
    EXPECT_FALSE(untrusting.Get("/abc/"));
}

TEST_F(TransportTest, HostOutsideTheServedSetIs404) {
    // The list has a served name with more text behind it and one with a letter in front, so
    // matching by prefix or by suffix alone would be caught.
    for (const char* host : {"www.tessary.localhost", "selection.example.com", "tessary.localhost",
                             "selection.tessary.localhost.example.com", "xselection.tessary.localhost"}) {
        EXPECT_EQ(Get("selection", "/today/", {{"Host", host}}).Status, 404) << host;
    }
    Restart([](Server::LocalBackendOptions& options) { options.Admin = false; });
    EXPECT_EQ(Post("admin", "/clock", R"({"now":"2024-03-10T05:00:00Z"})").Status, 404);
}

TEST_F(TransportTest, HostEmptyIs400) {
    EXPECT_EQ(Get("selection", "/today/", {{"Host", ""}}).Status, 400);
}

TEST_F(TransportTest, AdminClockMovesTheServersDay) {
    Reply moved = Post("admin", "/clock", R"({"now":"2024-03-12T06:00:00Z"})");
    ASSERT_EQ(moved.Status, 200) << moved.Body;
    Reply clock = Get("admin", "/clock");
    ASSERT_EQ(clock.Status, 200);
    EXPECT_EQ(clock.Json().at("gameDay"), "2024-03-12");
    EXPECT_EQ(Post("admin", "/clock", R"({"now":"tomorrow"})").Status, 400);
}

TEST_F(TransportTest, AdminClockIsExactOverTheYears0001To9999AndRefusesTheRest) {
    struct Case {
        // The January cases show the game day starting at 05:00 UTC: midnight UTC on 1600-01-01
        // still belongs to 1599-12-31. The 2262 case lies just past the last moment a signed
        // 64-bit count of nanoseconds since 1970 can hold, which falls on 2262-04-11.
        const char* Now;
        const char* GameDay;
    };
    // Set and read in one request: the clock runs on by far less than a second.
    for (const Case& c :
         {Case{"9999-12-31T23:59:59Z", "9999-12-31"}, Case{"1600-01-01T00:00:00Z", "1599-12-31"},
          Case{"2262-04-12T06:00:00Z", "2262-04-12"}, Case{"0001-01-01T05:00:00Z", "0001-01-01"}}) {
        Reply moved = Post("admin", "/clock", nlohmann::json{{"now", c.Now}}.dump());
        ASSERT_EQ(moved.Status, 200) << c.Now << ": " << moved.Body;
        EXPECT_EQ(moved.Json().at("now"), c.Now);
        EXPECT_EQ(moved.Json().at("gameDay"), c.GameDay);
    }
    // The first is one second before game day 0001-01-01 begins. The last has a date within range,
    // but 23:00 at -01:00 is 10000-01-01T00:00:00Z.
    for (const char* outside : {"0001-01-01T04:59:59Z", "0000-06-01T00:00:00Z", "10000-01-01T00:00:00Z",
                                "9999-12-31T23:00:00-01:00"}) {
        Reply refused = Post("admin", "/clock", nlohmann::json{{"now", outside}}.dump());
        EXPECT_EQ(refused.Status, 400) << outside << ": " << refused.Body;
        EXPECT_NE(refused.Body.find("9999-12-31T23:59:59Z"), std::string::npos) << refused.Body;
    }
    // 0001-01-01 was the last accepted setting, so this shows that the refused ones left the clock
    // alone.
    EXPECT_EQ(Get("admin", "/clock").Json().at("gameDay"), "0001-01-01");
}

TEST_F(TransportTest, HostWithPortOrUpperCaseIsServed) {
    Reply reply = Get("admin", "/clock", {{"Host", "ADMIN.tessary.localhost:443"}});
    EXPECT_EQ(reply.Status, 200) << reply.Body;
}

TEST_F(TransportTest, BodyOver64KiBIsRefusedWith413) {
    std::string limit(64 * 1024, ' ');
    // Exactly 65536 bytes gets past the size check and fails only on authorization; one byte more
    // gives 413. The limit itself is therefore allowed.
    EXPECT_EQ(Post("identity", "/v1/session", limit).Status, 401);
    EXPECT_EQ(Post("identity", "/v1/session", limit + " ").Status, 413);
    // The connection is still good for the next request.
    EXPECT_EQ(Post("identity", "/v1/anonymous", "{}").Status, 200);
}

TEST_F(TransportTest, RepliesAreCompressedWhenTheClientAcceptsGzip) {
    Tokens tokens = LogIn(NewPlayer());
    auto headers = Bearer(tokens.IdToken);
    Reply selection = Get("selection", "/today/", headers);
    ASSERT_EQ(selection.Status, 200);
    std::string path = "/" + selection.Json().at("PuzzleId").get<std::string>() + "/";
    Reply plain = Get("puzzle", path, headers);
    ASSERT_EQ(plain.Status, 200);
    EXPECT_EQ(plain.Headers.count("Content-Encoding"), 0u);

    auto client = NewClient("puzzle");
    // The body must stay as it was sent, or httplib would unpack it and the size comparisons below
    // would say nothing.
    client->set_decompress(false);
    headers.emplace("Accept-Encoding", "gzip");
    auto compressed = client->Get(path.c_str(), headers);
    ASSERT_TRUE(compressed);
    EXPECT_EQ(compressed->get_header_value("Content-Encoding"), "gzip");
    EXPECT_LT(compressed->body.size(), plain.Body.size());

    // Each offer is paired with whether gzip is expected. A q of 0 refuses, a named coding
    // outweighs the wildcard ("*, gzip;q=0" gets plain), case is ignored and x-gzip counts as
    // gzip.
    const std::pair<const char*, bool> offers[] = {
        {"gzip;q=0", false},    {"gzip; q=0.000", false}, {"gzip;q=0.5", true},
        {"*;q=0.1", true},      {"identity", false},      {"br, GZIP", true},
        {"*, gzip;q=0", false}, {"x-gzip", true},         {"*;q=0", false},
    };
    for (const auto& [offer, gzipped] : offers) {
        // httplib's Headers is a multimap: without the erase, emplace would add a second
        // Accept-Encoding beside the old one.
        headers.erase("Accept-Encoding");
        headers.emplace("Accept-Encoding", offer);
        auto reply = client->Get(path.c_str(), headers);
        ASSERT_TRUE(reply) << offer;
        EXPECT_EQ(reply->get_header_value("Content-Encoding") == "gzip", gzipped) << offer;
        EXPECT_EQ(reply->body.size() < plain.Body.size(), gzipped) << offer;
    }
    // A body gzip would only make larger goes as it is.
    auto tiny = NewClient("selection");
    tiny->set_decompress(false);
    auto small =
        tiny->Get("/today/", {{"Authorization", "Bearer " + tokens.IdToken}, {"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(small);
    EXPECT_EQ(small->status, 200);
    // get_header_value gives an empty string for a missing header, so this checks that no encoding
    // was named.
    EXPECT_EQ(small->get_header_value("Content-Encoding"), "");
    EXPECT_EQ(small->body, selection.Body);
}

TEST_F(TransportTest, RestartKeepsTheCaKeysAndAccounts) {
    std::string ca = *Server::DataFile::Read(_backend->CaCertificatePath());
    nlohmann::json player = NewPlayer();
    Tokens tokens = LogIn(player);
    Restart();
    EXPECT_EQ(*Server::DataFile::Read(_backend->CaCertificatePath()), ca);
    // The token was issued before the restart, so it is accepted only if the keys that verify it
    // were kept. The refresh below does the same for the login itself.
    EXPECT_EQ(Get("selection", "/today/", Bearer(tokens.IdToken)).Status, 200);
    Reply refreshed =
        UserPool("InitiateAuth", {{"AuthFlow", "REFRESH_TOKEN_AUTH"},
                                  {"AuthParameters", {{"REFRESH_TOKEN", tokens.RefreshToken}}}});
    EXPECT_EQ(refreshed.Status, 200) << refreshed.Body;
}

TEST_F(TransportTest, ADomainChangeMakesANewServerCertificateUnderTheSameCa) {
    std::string ca = *Server::DataFile::Read(_backend->CaCertificatePath());
    Restart([](Server::LocalBackendOptions& options) { options.Domain = "tessary.test"; });
    EXPECT_EQ(*Server::DataFile::Read(_backend->CaCertificatePath()), ca);
    EXPECT_EQ(Post("identity", "/v1/anonymous", "{}").Status, 200);
}

TEST_F(TransportTest, LogHasOneLinePerRequestAndNoSecrets) {
    // Lines already logged are subtracted, so only the six requests made below are counted; the
    // format and secret checks still run over the whole log.
    std::size_t before = LogLines().size();
    nlohmann::json player = NewPlayer();
    Tokens tokens = LogIn(player);
    Get("selection", "/today/", Bearer(tokens.IdToken));
    auto lines = LogLines();
    // anonymous, InitiateAuth, SignUp, InitiateAuth, RespondToAuthChallenge, today
    ASSERT_EQ(lines.size() - before, 6u);
    // Method, host, path, status, a whole number and a time with two decimals, as in "GET
    // selection.tessary.localhost /today/ 200 512 3.07ms".
    std::regex form(R"((GET|POST) [a-z.]+ \S+ \d{3} \d+ \d+\.\d\dms)");
    for (const std::string& line : lines) {
        EXPECT_TRUE(std::regex_match(line, form)) << line;
        for (const std::string& secret : std::vector<std::string>{
                 player.at("accessToken").get<std::string>(), player.at("sessionToken").get<std::string>(),
                 tokens.IdToken, tokens.RefreshToken, std::string("x7!Qa?b{")}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }
    // rfind with position 0 tests for a prefix: it can match only at the start of the line.
    EXPECT_EQ(lines.back().rfind("GET selection.tessary.localhost /today/ 200 ", 0), 0u) << lines.back();
}

TEST_F(TransportTest, AStuckLogHoldsUpNoRequestAndCountsTheLinesItDrops) {
    struct Sink {
        std::mutex Mutex;
        std::condition_variable Opened;
        bool Open = false;
        std::vector<std::string> Lines;
    };
    // Shared with the log callback, because _backend belongs to the fixture and may still log
    // after this function's locals are gone.
    auto sink = std::make_shared<Sink>();
    // Opened however the test ends, or the backend's last lines would wait for ever.
    auto opener = [](Sink* s) {
        std::lock_guard lock(s->Mutex);
        s->Open = true;
        s->Opened.notify_all();
    };
    // The deleter frees nothing, it only opens the sink. Declared after `sink`, it runs first on
    // any exit, including a failed ASSERT, while the raw pointer is still valid.
    std::unique_ptr<Sink, decltype(opener)> open(sink.get(), opener);
    Restart([sink](Server::LocalBackendOptions& options) {
        options.LogQueueLines = 4;
        options.Log = [sink](const std::string& line) {
            std::unique_lock lock(sink->Mutex);
            // Waiting releases the mutex, so the opener can take it; the predicate lets later
            // lines straight through once Open is set.
            sink->Opened.wait(lock, [&] { return sink->Open; });
            sink->Lines.push_back(line);
        };
    });
    constexpr int Requests = 20;
    for (int i = 0; i < Requests; ++i) {
        ASSERT_EQ(Post("identity", "/v1/anonymous", "{}").Status, 200) << "request " << i;
    }
    // Must come before FlushLog: until the sink opens, the callback is stuck and no line reaches
    // Lines.
    open.reset();
    _backend->FlushLog();
    std::lock_guard lock(sink->Mutex);
    long logged = 0;
    long dropped = 0;
    std::regex notice(R"(request log: (\d+) lines dropped, the log could not keep up)");
    for (const std::string& line : sink->Lines) {
        std::smatch count;
        if (std::regex_match(line, count, notice)) {
            dropped += std::stol(count[1]);
        } else {
            // Adds 1 for a line of the expected request and 0 for anything else, so a malformed
            // line makes the total below fall short.
            logged += line.rfind("POST identity.tessary.localhost /v1/anonymous 200 ", 0) == 0;
        }
    }
    // Four lines may be in the writer's batch and four more in the queue. With 8 logged, the
    // notices must account for the other 12 of the 20.
    EXPECT_LE(logged, 8) << "more lines than the queue holds and the batch being written";
    EXPECT_EQ(logged + dropped, Requests);
}

TEST_F(TransportTest, StartRefusesASecondStartAndStopIsRepeatable) {
    // Start throws while the backend runs but works again after Stop, and a second Stop has no
    // effect.
    EXPECT_THROW(_backend->Start(), std::logic_error);
    _backend->Stop();
    EXPECT_FALSE(_backend->IsRunning());
    _backend->Stop();
    _backend->Start();
    EXPECT_EQ(Post("identity", "/v1/anonymous", "{}").Status, 200);
}

TEST_F(TransportTest, BadOptionsFailTheStartWithTheirReason) {
    Server::LocalBackendOptions options = _options;
    // A comma and "DNS:" are OpenSSL's syntax for listing certificate names, so this domain pasted
    // in unchecked could add a second name.
    options.Domain = "bad domain,DNS:evil.example";
    Server::LocalBackend backend(options);
    try {
        backend.Start();
        FAIL() << "started with a bad domain";
    } catch (const std::runtime_error& error) {
        try {
            // Returns quietly if the error carries no nested exception, which is when the FAIL
            // below is reached. A cause of another type leaves the test as an uncaught exception
            // and fails it too.
            std::rethrow_if_nested(error);
            FAIL() << "no cause given";
        } catch (const std::invalid_argument& cause) {
            EXPECT_NE(std::string(cause.what()).find("domain"), std::string::npos);
        }
    }
    EXPECT_FALSE(backend.IsRunning());
}

} // namespace

namespace {

using ConnectionTest = BackendTest;

TEST_F(ConnectionTest, MoreKeepAliveClientsThanThreadsAreAllServed) {
    // Eight clients stay open in the vector against two threads. If an open connection held its
    // thread between requests, the third client would get no answer.
    Restart([](Server::LocalBackendOptions& options) { options.Threads = 2; });
    std::vector<std::unique_ptr<httplib::SSLClient>> clients;
    for (int i = 0; i < 8; ++i) {
        clients.push_back(NewClient("identity"));
    }
    for (int round = 0; round < 3; ++round) {
        for (auto& client : clients) {
            auto reply = client->Get("/.well-known/jwks.json");
            ASSERT_TRUE(reply) << httplib::to_string(reply.error());
            EXPECT_EQ(reply->status, 200);
        }
    }
}

TEST_F(ConnectionTest, StopClosesIdleKeepAliveConnections) {
    auto client = NewClient("identity");
    // This request opens the connection that is then idle when Stop runs.
    ASSERT_TRUE(client->Get("/.well-known/jwks.json"));
    _backend->Stop();
    EXPECT_FALSE(client->Get("/.well-known/jwks.json"))
        << "neither the kept connection nor a new one answers";
}

} // namespace

namespace {

TEST_F(ConnectionTest, PipelinedRequestsAreAllAnsweredInOrderAndCloseIsHonoured) {
    std::string host = _backend->HostName("identity");
    RawTlsClient client(_backend->Port(), _backend->CaCertificatePath().string(), host);
    ASSERT_TRUE(client.Connected());
    std::string keys = "GET /.well-known/jwks.json HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
    std::string missing = "GET /missing HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
    std::string last =
        "GET /.well-known/jwks.json HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n";
    // One write carries all three requests, so the later ones can arrive before the first is
    // answered. The 404 in the middle makes the order of the answers visible.
    ASSERT_TRUE(client.Send(keys + missing + last));
    // The third answer is the last: the server closes, so reading ends there.
    std::string answers = client.ReadUntil("HTTP/1.1 ", 4);
    EXPECT_EQ(RawTlsClient::Occurrences(answers, "HTTP/1.1 "), 3) << answers;
    auto first = answers.find("HTTP/1.1 200");
    auto second = answers.find("HTTP/1.1 404");
    auto third = answers.find("HTTP/1.1 200", first + 1);
    // npos is the largest value, so a missing first or second answer breaks the chain of
    // comparisons, but a missing third would pass it and needs its own check.
    EXPECT_TRUE(first < second && second < third && third != std::string::npos) << answers;
    // A write can still succeed locally after the peer has closed, so a successful Send is
    // accepted as long as no answer follows.
    EXPECT_FALSE(client.Send(keys) && client.ReadUntil("HTTP/1.1 ", 1).find("HTTP/1.1") != std::string::npos);
}

} // namespace
