// The backend against clients that break the rules: oversized and broken framing, silence, bytes
// dripped one at a time, forged spellings of tokens, file handles run out.
#include "BackendTest.h"
#include "RawTlsClient.h"
#include "Server/Crypto/CertificateAuthority.h"
#include "Server/Crypto/Crypto.h"
#include "Server/Store/DataFile.h"

#include <condition_variable>
#include <fstream>
#include <regex>
#include <sys/resource.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Used for both the handshake and the request. Tests that wait for the server to close allow four
// times as long, 2 seconds, for a slow machine.
constexpr auto Deadline = 500ms;

// The second number in statm is the resident size in pages. With 4096-byte pages each counts 4
// KiB, so 2500 pages give 10000 KiB.
long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// User and system time of the whole process. The backend runs inside the test process, so the work
// of its threads is included.
std::chrono::microseconds CpuTime() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto micros = [](const timeval& t) {
        return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec);
    };
    return micros(usage.ru_utime) + micros(usage.ru_stime);
}

std::filesystem::perms Mode(const std::filesystem::path& path) {
    return std::filesystem::status(path).permissions() & std::filesystem::perms::mask;
}

// Short deadlines, so what waits for them keeps the test fast.
class HostileClientTest : public BackendTest {
protected:
    // The options must be set before the base class starts the backend with them.
    void SetUp() override {
        _options.HandshakeTimeout = Deadline;
        _options.RequestTimeout = Deadline;
        _options.IdleTimeout = 2s;
        BackendTest::SetUp();
    }

    std::unique_ptr<RawTlsClient> Raw(const std::string& label) {
        auto client = std::make_unique<RawTlsClient>(_backend->Port(), _backend->CaCertificatePath().string(),
                                                     _backend->HostName(label));
        // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
        // function that returns one.
        EXPECT_TRUE(client->Connected());
        return client;
    }

    // Separate from Raw, which uses its label for the TLS connection: a test can connect under one
    // name and send another, two, or none.
    std::string Header(const std::string& label) { return "Host: " + _backend->HostName(label) + "\r\n"; }
};

TEST_F(HostileClientTest, ChunkedBodyOverTheLimitIs413AndCostsNoMemory) {
    auto client = Raw("identity");
    long before = ResidentKiB();
    client->Send("POST /v1/session HTTP/1.1\r\n" + Header("identity") +
                 "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
    // Hexadecimal 4000 is 16384, the size of the data that follows. 128 such chunks make 2 MiB.
    std::string chunk = "4000\r\n" + std::string(0x4000, ' ') + "\r\n";
    // Ends early once a send fails, since the server may refuse and close long before all the
    // chunks are out.
    for (int i = 0; i < 128 && client->Send(chunk); ++i) { // 2 MB
    }
    std::string answer = client->ReadAll();
    EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer.substr(0, 100);
    EXPECT_NE(answer.find("Connection: close"), std::string::npos);
    // Client and server share this process, so the 4 MiB allowance has to cover both ends.
    EXPECT_LT(ResidentKiB() - before, 4 * 1024);
    EXPECT_EQ(Post("identity", "/v1/anonymous", "{}").Status, 200);
}

TEST_F(HostileClientTest, IdleAndDripFeedingConnectionsDelayNoOneAndEndAtTheirDeadline) {
    // With two threads against 220 stalled connections, a server that gave each connection a
    // thread would have none left for the real request.
    Restart([](Server::LocalBackendOptions& options) { options.Threads = 2; });
    std::vector<std::unique_ptr<RawTcpClient>> silent;
    for (int i = 0; i < 200; ++i) {
        silent.push_back(std::make_unique<RawTcpClient>(_backend->Port()));
        ASSERT_TRUE(silent.back()->Connected());
    }
    std::vector<std::unique_ptr<RawTlsClient>> drips;
    for (int i = 0; i < 20; ++i) {
        drips.push_back(Raw("identity"));
    }
    std::string request =
        "POST /v1/anonymous HTTP/1.1\r\n" + Header("identity") + "Content-Length: 2\r\n\r\n{}";
    std::atomic<bool> done{false};
    // One byte every 50 ms: no single read waits long, only the whole request does.
    std::thread dripper([&] {
        // The request has more than 80 bytes, so at this pace it needs over 4 seconds, far beyond
        // the 500 ms it is given.
        for (std::size_t i = 0; i < request.size() && !done; ++i) {
            for (auto& drip : drips) {
                drip->Send(request.substr(i, 1));
            }
            std::this_thread::sleep_for(50ms);
        }
    });

    auto start = std::chrono::steady_clock::now();
    Reply reply = Post("identity", "/v1/anonymous", "{}");
    auto took = std::chrono::steady_clock::now() - start;
    // From the start of the dripper to its join the checks are EXPECTs: an ASSERT would leave the
    // function with the thread still running, which ends the process.
    EXPECT_EQ(reply.Status, 200);
    EXPECT_LT(took, Deadline + 500ms);

    for (auto& drip : drips) {
        EXPECT_TRUE(drip->ClosedWithin(Deadline * 4)) << "a drip-fed request outlived its deadline";
    }
    for (auto& connection : silent) {
        EXPECT_TRUE(connection->ClosedWithin(Deadline * 4))
            << "a silent connection outlived the handshake deadline";
    }
    // Lets the dripper stop early, then waits for it, since it uses the connections and the
    // request by reference.
    done = true;
    dripper.join();
}

struct BrokenFraming {
    const char* Name;
    // The first request, carrying the secrets in `body`.
    std::function<std::string(const std::string& head, const std::string& body)> Request;
};

TEST_F(HostileClientTest, BrokenFramingLeavesNoSecretInTheLog) {
    nlohmann::json player = NewPlayer();
    Tokens tokens = LogIn(player);
    // A login is begun but not finished, which yields a live session value to hide among the
    // secrets.
    Reply challenge = UserPool(
        "InitiateAuth", {{"AuthFlow", "CUSTOM_AUTH"}, {"AuthParameters", {{"USERNAME", tokens.PlayerId}}}});
    std::string session = challenge.Json().at("Session");
    std::string answer = player.at("accessToken");
    std::vector<std::string> secrets = {answer, session, tokens.IdToken, tokens.RefreshToken,
                                        player.at("sessionToken").get<std::string>()};
    // Twenty two-byte characters: 40 bytes, but only 20 when counted as characters.
    std::string accented(40, '\0');
    for (std::size_t i = 0; i < accented.size(); i += 2) {
        accented[i] = '\xc3';
        accented[i + 1] = '\xa9'; // é
    }
    // Secrets last, where a short body leaves them to be read as the next request.
    std::string body = R"({"ClientId":")" + _options.ClientId + R"(","Note":")" + accented +
                       R"(","ChallengeName":"CUSTOM_CHALLENGE","ChallengeResponses":{"USERNAME":")" +
                       tokens.PlayerId + R"(","ANSWER":")" + answer + R"("},"Session":")" + session + R"("})";
    std::string head = "POST / HTTP/1.1\r\n" + Header("userpool") +
                       "Content-Type: application/x-amz-json-1.1\r\n"
                       "X-Amz-Target: AWSCognitoIdentityProviderService.RespondToAuthChallenge\r\n";
    auto length = [](std::size_t n) { return "Content-Length: " + std::to_string(n) + "\r\n\r\n"; };
    // Chunk sizes are written in hexadecimal, so 255 becomes "ff".
    auto hex = [](std::size_t n) {
        char text[32];
        std::snprintf(text, sizeof text, "%zx", n);
        return std::string(text);
    };
    std::vector<BrokenFraming> kinds = {
        {"length counted in characters",
         [&](const std::string& h, const std::string& b) {
             // Twenty bytes short, the mistake of a client that counts characters. The last 20
             // bytes of the body, session text included, are left where the next request line is
             // expected.
             return h + length(b.size() - accented.size() / 2) + b;
         }},
        {"length ending inside the session",
         [&](const std::string& h, const std::string& b) {
             // Cuts the session in two: the server takes the first half as body and meets the rest
             // as the start of a new request.
             return h + length(b.size() - session.size() / 2) + b;
         }},
        {"chunk shorter than its data",
         [&](const std::string& h, const std::string& b) {
             // Only half the body is announced, so where the chunk's closing line break should
             // stand the server finds more data.
             return h + "Transfer-Encoding: chunked\r\n\r\n" + hex(b.size() / 2) + "\r\n" + b +
                    "\r\n0\r\n\r\n";
         }},
        {"length and chunked together",
         [&](const std::string& h, const std::string& b) {
             // The two headers disagree about where the body ends, as the body is not in chunks at
             // all.
             return h + "Transfer-Encoding: chunked\r\n" + length(b.size()) + b;
         }},
        {"secret in a header without colon",
         [&](const std::string& h, const std::string& b) {
             // The answer stands in a line that has no colon and so is not a header, which tempts
             // a server to quote it in its complaint.
             return h + "X-Answer " + answer + "\r\n" + length(b.size()) + b;
         }},
        {"secret as the method",
         [&](const std::string&, const std::string&) {
             // The prepared head is left unused: the secrets themselves take the places of method,
             // path and query, the very parts a log line is made of.
             return answer + " /" + session + "?" + tokens.IdToken + " HTTP/1.1\r\n" + Header("userpool") +
                    "\r\n";
         }},
    };
    // A sound request sent straight after each broken one, so that leftover bytes have something
    // to be joined with.
    std::string next = "GET /.well-known/jwks.json HTTP/1.1\r\n" + Header("identity") + "\r\n";
    std::size_t before = LogLines().size();
    for (const BrokenFraming& kind : kinds) {
        auto client = Raw("userpool");
        client->Send(kind.Request(head, body) + next);
        std::string answers = client->ReadAll();
        EXPECT_NE(answers.find("HTTP/1.1 4"), std::string::npos)
            << kind.Name << ": " << answers.substr(0, 200);
    }

    auto lines = LogLines();
    // Without new lines the loop below would check nothing and pass.
    EXPECT_GT(lines.size(), before);
    // Method, host, path, status, size and duration, with a dash where one of the first three is
    // not known. The fourth group holds the whole milliseconds: "3.07ms" gives 3.
    std::regex form(
        R"((-|GET|HEAD|POST|PUT|PATCH|DELETE|OPTIONS) (-|[a-z.]+) (-|/\S*) \d{3} \d+ (\d+)\.\d\dms)");
    for (std::size_t i = before; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(line, parts, form)) << line;
        EXPECT_LT(std::stoi(parts[4]), 2000) << "timed from before the request: " << line;
        for (const std::string& secret : secrets) {
            // Searches for each run of 12 characters, so a cut-off secret is found too; one of 30
            // characters gives 19 runs. Adding to `at`, and not subtracting from the size, avoids
            // wrapping below zero for a secret shorter than 12.
            for (std::size_t at = 0; at + 12 <= secret.size(); ++at) {
                ASSERT_EQ(line.find(secret.substr(at, 12)), std::string::npos) << line;
            }
        }
    }
}

TEST_F(HostileClientTest, InvalidUtf8InTheTargetIs400UnknownOperation) {
    // The bytes ff and fe occur in no valid UTF-8. The parse below would throw if they were echoed
    // raw in the answer, so the error body must be clean JSON text.
    Reply reply = Post("userpool", "/", "{}", "application/x-amz-json-1.1",
                       {{"X-Amz-Target", "AWSCognitoIdentityProviderService.\xff\xfeSignUp"}});
    EXPECT_EQ(reply.Status, 400) << reply.Body;
    EXPECT_EQ(nlohmann::json::parse(reply.Body).value("__type", ""), "UnknownOperationException");
}

TEST_F(HostileClientTest, OnlyTheCanonicalSpellingOfATokenIsAccepted) {
    Tokens tokens = LogIn(NewPlayer());
    ASSERT_EQ(Get("selection", "/today/", Bearer(tokens.IdToken)).Status, 200);
    std::string& token = tokens.IdToken;
    std::size_t lastDot = token.rfind('.');
    // The signature's last character carries bits that no byte uses.
    ASSERT_NE((token.size() - lastDot - 1) % 4, 0u);
    constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string altered = token;
    // Flips the lowest of the last character's six bits, turning A into B or B into A. A lenient
    // decoder would still get the same bytes and accept the signature.
    altered.back() = Alphabet[Alphabet.find(token.back()) ^ 1];
    std::string paddedClaims = token;
    // Puts the padding at the end of the claims, just before the last dot.
    paddedClaims.insert(lastDot, "=");
    for (const std::string& spelling : {token + "=", token + "==", altered, paddedClaims}) {
        EXPECT_EQ(Get("selection", "/today/", Bearer(spelling)).Status, 401) << spelling;
    }
    // Q is 16, so "QQ" gives the bits 010000 010000: the byte 01000001, which is A, and four spare
    // zeros. "QR" ends in 0001 and is refused for its spare bits, "Q" holds less than a byte, and
    // + belongs to the other Base64 alphabet.
    EXPECT_EQ(Server::Crypto::Base64UrlDecode("QQ"), "A");
    for (const char* text : {"QR", "QQ==", "QQ=", "Q", "Q+"}) {
        EXPECT_FALSE(Server::Crypto::Base64UrlDecode(text)) << text;
    }
}

TEST_F(HostileClientTest, DataIsTheOwnersAloneAfterAStartOnAWideFolder) {
    _backend->Stop();
    namespace fs = std::filesystem;
    // The walk covers what is inside the folder but not the folder itself, which is widened
    // separately below.
    for (const auto& entry : fs::recursive_directory_iterator(_folder)) {
        fs::permissions(entry.path(), entry.is_directory() ? fs::perms(0755) : fs::perms(0644));
    }
    fs::permissions(_folder, fs::perms(0755));
    Restart();
    // The database is in use from here on, so its -wal and -shm companions exist when their modes
    // are checked.
    ASSERT_EQ(Post("identity", "/v1/anonymous", "{}").Status, 200);

    EXPECT_EQ(Mode(_folder), fs::perms(0700));
    EXPECT_EQ(Mode(_folder / "tls"), fs::perms(0700));
    for (const char* file :
         {"backend.sqlite3", "backend.sqlite3-wal", "backend.sqlite3-shm", "identity-signing-key.pem",
          "userpool-signing-key.pem", "tls/ca-key.pem", "tls/server-key.pem"}) {
        ASSERT_TRUE(fs::exists(_folder / file)) << file;
        EXPECT_EQ(Mode(_folder / file), fs::perms(0600)) << file;
    }
}

TEST_F(HostileClientTest, TheDevelopmentCaSignsOnlyForItsDomainAndLoopback) {
    auto tls = _folder / "tls";
    // Loads the backend's real certificate and key, to try what can be done with them rather than
    // what the backend chooses to do.
    auto ca = Server::CertificateAuthority::FromPem(
        {*Server::DataFile::Read(tls / "ca.pem"), *Server::DataFile::Read(tls / "ca-key.pem")});
    ASSERT_TRUE(ca);
    EXPECT_TRUE(
        ca->HasIssued(ca->Issue({"x.tessary.localhost"}, {"127.0.0.1"}, 3600s), "x.tessary.localhost", 0s));
    // Issuing succeeds even for a foreign name. The limit is written into the CA's own
    // certificate, so it shows when the issued certificate is checked against it.
    EXPECT_FALSE(ca->HasIssued(ca->Issue({"www.example.com"}, {}, 3600s), "www.example.com", 0s));
    EXPECT_FALSE(
        ca->HasIssued(ca->Issue({"x.tessary.localhost"}, {"192.0.2.1"}, 3600s), "x.tessary.localhost", 0s));

    // A CA that may not sign for the domain, as one from before the constraints, is replaced.
    _backend->Stop();
    // The replacement is well formed and its key matches, so the start has no reason to reject it
    // other than the domain it is limited to.
    auto elsewhere = Server::CertificateAuthority::Create("Elsewhere", 3600s, {"elsewhere.example"}).ToPem();
    Server::DataFile::WriteAtomically(tls / "ca.pem", elsewhere.Certificate, false);
    Server::DataFile::WriteAtomically(tls / "ca-key.pem", elsewhere.Key, true);
    Restart();
    // The certificate on disk must have changed again, and the request after it shows that a
    // client trusting the new CA gets through.
    EXPECT_NE(*Server::DataFile::Read(tls / "ca.pem"), elsewhere.Certificate);
    EXPECT_EQ(Post("identity", "/v1/anonymous", "{}").Status, 200);
}

TEST_F(HostileClientTest, HeadIsAnsweredLikeGetWithoutTheBody) {
    Reply get = Get("identity", "/.well-known/jwks.json");
    ASSERT_EQ(get.Status, 200);
    auto client = Raw("identity");
    // Sent by hand because an HTTP library expects no body after HEAD and would not show one that
    // was sent.
    client->Send("HEAD /.well-known/jwks.json HTTP/1.1\r\n" + Header("identity") +
                 "Connection: close\r\n\r\n");
    std::string answer = client->ReadAll();
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
    // The length is that of the body GET returns, although none follows the headers.
    EXPECT_NE(answer.find("Content-Length: " + std::to_string(get.Body.size()) + "\r\n"), std::string::npos)
        << answer;
    EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4), "");
}

TEST_F(HostileClientTest, TwoHostHeadersAre400) {
    auto client = Raw("identity");
    // Both names are hosts the backend serves, so the refusal is for there being two and not for
    // an unknown one.
    client->Send("GET /.well-known/jwks.json HTTP/1.1\r\n" + Header("identity") + Header("admin") + "\r\n");
    std::string answer = client->ReadAll();
    EXPECT_EQ(answer.rfind("HTTP/1.1 400", 0), 0u) << answer;
}

TEST_F(HostileClientTest, HeaderOverTheLimitIs431AndClosed) {
    auto client = Raw("identity");
    // The client does not ask for the connection to be closed, so ReadAll comes to an end because
    // the server closes it.
    client->Send("GET /.well-known/jwks.json HTTP/1.1\r\n" + Header("identity") +
                 "X-Filler: " + std::string(20 * 1024, 'x') + "\r\n\r\n");
    std::string answer = client->ReadAll();
    EXPECT_EQ(answer.rfind("HTTP/1.1 431", 0), 0u) << answer.substr(0, 100);
    EXPECT_NE(answer.find("Connection: close"), std::string::npos);
}

TEST_F(HostileClientTest, ContinueIsOfferedOnlyToABodyWithinTheLimit) {
    std::string head = "POST /v1/anonymous HTTP/1.1\r\n" + Header("identity") + "Expect: 100-continue\r\n";
    auto large = Raw("identity");
    // Not one byte of the body is sent. The refusal must come from the announced length alone,
    // without the interim answer that would invite the upload.
    large->Send(head + "Content-Length: 1000000\r\n\r\n");
    std::string refused = large->ReadAll();
    EXPECT_EQ(refused.rfind("HTTP/1.1 413", 0), 0u) << refused;

    auto small = Raw("identity");
    small->Send(head + "Content-Length: 2\r\n\r\n");
    // Compared as a whole, so nothing but the interim answer may arrive before the body is sent.
    EXPECT_EQ(small->ReadUntil("\r\n\r\n", 1), "HTTP/1.1 100 Continue\r\n\r\n");
    small->Send("{}");
    EXPECT_EQ(small->ReadUntil("\r\n\r\n", 1).rfind("HTTP/1.1 200", 0), 0u);
}

TEST_F(HostileClientTest, AcceptingPausesWhileNoFileHandleIsLeft) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' runtime opens handles of its own (to check memory) and fails without them.
    GTEST_SKIP() << "needs every file handle of the process";
#endif
    // Connections that never handshake keep their handles through the test.
    Restart([](Server::LocalBackendOptions& options) { options.HandshakeTimeout = 30s; });
    // Counts the handles now open, including the one that reading this directory takes.
    std::size_t open = 0;
    for ([[maybe_unused]] const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++open;
    }
    rlimit normal{};
    getrlimit(RLIMIT_NOFILE, &normal);
    rlimit low = normal;
    // Lowers only the soft limit. The hard one stays, so the process can raise it again at the end
    // without special rights.
    low.rlim_cur = open + 16;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<std::unique_ptr<RawTcpClient>> clients;
    // Each connection uses a handle at both of its ends, and both are in this process, so the 16
    // spare ones are gone well before 64 connections. The cap only guarantees that the loop ends.
    while (clients.size() < 64) {
        clients.push_back(std::make_unique<RawTcpClient>(_backend->Port()));
        if (!clients.back()->Connected()) {
            break;
        }
    }
    std::this_thread::sleep_for(100ms); // the listener meets the limit
    auto cpuBefore = CpuTime();
    // A waiting connection keeps the listening socket ready. A loop that retried at once would
    // burn nearly all of these 500 ms, and the check below allows 150.
    std::this_thread::sleep_for(500ms);
    auto spent = CpuTime() - cpuBefore;
    // Restored before the result is judged, so that what follows has handles to work with again.
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &normal), 0);
    EXPECT_LT(spent, 150ms) << "the accept loop spins while handles are exhausted";
    clients.clear();
    EXPECT_EQ(Post("identity", "/v1/anonymous", "{}").Status, 200);
}

// Holds the backend's clock, and so a request that reads it, until released.
struct Gate {
    std::mutex Mutex;
    std::condition_variable Changed;
    bool Armed = false;
    bool Entered = false;
    bool Released = false;

    // Lets callers straight through until armed, so start-up and earlier requests are not held.
    // Once armed it reports the arrival and sleeps, giving up the lock so the test can set
    // Released. That flag stays set, so later calls pass as well.
    void Pass() {
        std::unique_lock lock(Mutex);
        if (!Armed) {
            return;
        }
        Entered = true;
        // Both sides wait on the same condition, the test for Entered and the request for
        // Released, so each change wakes all waiters and each checks its own flag.
        Changed.notify_all();
        Changed.wait(lock, [this] { return Released; });
    }
};

TEST_F(HostileClientTest, CostlyWorkLeavesTheEventLoopFree) {
    // Shared with the clock function, because the backend keeps that function and may read the
    // clock after the test's own variables are gone.
    auto gate = std::make_shared<Gate>();
    Restart([gate](Server::LocalBackendOptions& options) {
        options.Threads = 1; // one loop for every connection
        // The capture copies the old source before the assignment replaces it, so the new function
        // calls the old one and not itself.
        options.ClockSource = [gate, clock = options.ClockSource] {
            gate->Pass();
            return clock();
        };
    });
    auto keys = NewClient("identity");
    // Shown to work before the gate is armed, so a failure further down can only be due to the
    // request being held.
    ASSERT_TRUE(keys->Get("/.well-known/jwks.json"));
    {
        std::lock_guard lock(gate->Mutex);
        gate->Armed = true;
    }
    int status = 0;
    // Runs on a thread of its own because it blocks until the gate opens. The plain int it writes
    // is read only after the join.
    std::thread signUp([&] {
        auto reply = NewClient("identity")->Post("/v1/anonymous", "{}", "application/json");
        status = reply ? reply->status : -1;
    });
    {
        std::unique_lock lock(gate->Mutex);
        // Goes on only when the request has really reached the clock, which a fixed sleep could
        // not guarantee.
        gate->Changed.wait(lock, [&] { return gate->Entered; });
    }
    // A new player's tokens are being made (and held there); the loop still answers others.
    auto reply = keys->Get("/.well-known/jwks.json");
    EXPECT_TRUE(reply && reply->status == 200);
    {
        std::lock_guard lock(gate->Mutex);
        // Set under the lock, so the change cannot fall between the other side's check of the flag
        // and its going to sleep, where the wake-up would be lost.
        gate->Released = true;
    }
    gate->Changed.notify_all();
    signUp.join();
    EXPECT_EQ(status, 200);
}

TEST_F(HostileClientTest, StopFinishesTheRequestBeingHandled) {
    auto gate = std::make_shared<Gate>();
    Restart([gate](Server::LocalBackendOptions& options) {
        options.ClockSource = [gate, clock = options.ClockSource] {
            gate->Pass();
            return clock();
        };
    });
    auto client = NewClient("identity");
    ASSERT_TRUE(client->Get("/.well-known/jwks.json"));
    {
        std::lock_guard lock(gate->Mutex);
        gate->Armed = true;
    }
    int status = 0;
    std::thread request([&] {
        auto reply = client->Post("/v1/anonymous", "{}", "application/json");
        status = reply ? reply->status : -1;
    });
    {
        std::unique_lock lock(gate->Mutex);
        gate->Changed.wait(lock, [&] { return gate->Entered; });
    }
    // Stop is expected to wait for the held request, and only this thread can release it. Calling
    // Stop here directly would leave both waiting for each other.
    std::thread stopper([&] { _backend->Stop(); });
    std::this_thread::sleep_for(100ms); // Stop is under way
    {
        std::lock_guard lock(gate->Mutex);
        gate->Released = true;
    }
    gate->Changed.notify_all();
    stopper.join();
    request.join();
    EXPECT_EQ(status, 200);
    // Once stopped, the backend takes no new connection, so the client gets no reply at all.
    EXPECT_FALSE(NewClient("identity")->Get("/.well-known/jwks.json"));
}

TEST_F(HostileClientTest, ABodyWhoseEndIsUnknownIs400AndNeverReadAsARequest) {
    Tokens tokens = LogIn(NewPlayer());
    // A complete, authorised request placed where the unclear body stands. Were it read as a
    // request, it would bring a second answer and a log line for /today/.
    std::string smuggled = "GET /today/ HTTP/1.1\r\n" + Header("selection") + "Authorization: Bearer " +
                           tokens.IdToken + "\r\n\r\n";
    std::size_t before = LogLines().size();
    // In none of these is a single, final chunked the outermost coding, so nothing says where the
    // body ends.
    for (const char* coding :
         {"xchunked", "identity", "gzip", "chunked, gzip", "chunked, chunked", "chunked;x=1, gzip"}) {
        auto client = Raw("identity");
        client->Send("POST /v1/anonymous HTTP/1.1\r\n" + Header("identity") + "Transfer-Encoding: " + coding +
                     "\r\nContent-Type: application/json\r\n\r\n" + smuggled);
        std::string answers = client->ReadAll();
        EXPECT_EQ(answers.rfind("HTTP/1.1 400", 0), 0u) << coding << ": " << answers.substr(0, 100);
        // Counts status lines: one means that only the outer request was answered.
        EXPECT_EQ(RawTlsClient::Occurrences(answers, "HTTP/1.1 "), 1) << coding << ": " << answers;
        EXPECT_NE(answers.find("Connection: close"), std::string::npos) << coding;
    }
    // Chunked framing needs HTTP/1.1.
    auto old = Raw("identity");
    // The chunks themselves are well formed. It is the version in the request line that makes them
    // unacceptable.
    old->Send("POST /v1/anonymous HTTP/1.0\r\n" + Header("identity") +
              "Transfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n" + smuggled);
    std::string answer = old->ReadAll();
    EXPECT_EQ(answer.rfind("HTTP/1.1 400", 0), 0u) << answer.substr(0, 100);
    EXPECT_EQ(RawTlsClient::Occurrences(answer, "HTTP/1.1 "), 1) << answer;

    auto lines = LogLines();
    // The log is the second witness: even a request whose answer got lost would have left its path
    // here.
    for (std::size_t i = before; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].find("/today/"), std::string::npos) << lines[i];
    }
    // Chunked as the last coding is still a body.
    auto chunked = Raw("identity");
    chunked->Send("POST /v1/anonymous HTTP/1.1\r\n" + Header("identity") +
                  "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n2\r\n{}\r\n0\r\n\r\n");
    answer = chunked->ReadAll();
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer.substr(0, 100);
}

TEST_F(HostileClientTest, HostIsRequiredWellFormedAndWithoutCredentials) {
    struct Case {
        const char* Name;
        std::string Head; // the request line is added before it
        int Status;
    };
    std::string admin = _backend->HostName("admin");
    // A port and a closing dot are accepted and do not stop the name from being recognised.
    // HTTP/1.0 may leave the header out, so that case is not malformed; it merely matches no host
    // and gets 404.
    const Case cases[] = {
        {"no Host", "", 400},
        {"empty Host", "Host: \r\n", 400},
        {"credentials in Host", "Host: admin:Secret@" + admin + "\r\n", 400},
        {"port not a number", "Host: " + admin + ":https\r\n", 400},
        {"space in Host", "Host: adm in.tessary.localhost\r\n", 400},
        {"Host with a port", "Host: " + admin + ":443\r\n", 200},
        {"Host ending in a dot", "Host: " + admin + ".\r\n", 200},
        {"HTTP/1.0 without Host reaches no host", "", 404},
    };
    for (const Case& c : cases) {
        auto client = Raw("admin");
        // The version is taken from the start of the case's name, so renaming that case would
        // change what is sent.
        std::string version = std::string(c.Name).find("HTTP/1.0") == 0 ? "1.0" : "1.1";
        client->Send("GET /clock HTTP/" + version + "\r\n" + c.Head + "Connection: close\r\n\r\n");
        std::string answer = client->ReadAll();
        EXPECT_EQ(answer.rfind("HTTP/1.1 " + std::to_string(c.Status), 0), 0u) << c.Name << ": " << answer;
    }
}

TEST_F(HostileClientTest, AnAbsoluteTargetNamesTheHostAndMayCarryNoCredentials) {
    std::size_t before = LogLines().size();
    auto client = Raw("admin");
    // The target's host holds over the Host header.
    client->Send("GET https://" + _backend->HostName("admin") + "/clock?x=1 HTTP/1.1\r\n" +
                 Header("identity") + "\r\n");
    // Reads to the closing brace of the JSON body and not to the end, because the same connection
    // carries the next request.
    std::string answer = client->ReadUntil("}", 1);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
    EXPECT_NE(answer.find("\"gameDay\""), std::string::npos) << answer;
    // The scheme counts in capitals too, and a target without a path is a valid one. The 404 shows
    // that it was understood and that nothing is served there.
    client->Send("GET HTTPS://" + _backend->HostName("identity") + " HTTP/1.1\r\n" + Header("identity") +
                 "Connection: close\r\n\r\n");
    answer = client->ReadAll();
    EXPECT_EQ(answer.rfind("HTTP/1.1 404", 0), 0u) << "an empty path is /: " << answer;

    // Credentials with and without a password, a foreign scheme, a path without its slash, and a
    // query directly after the host. Each is refused as malformed before any host is looked up.
    for (const std::string& target :
         {"https://admin:Secret@" + _backend->HostName("selection") + "/today/",
          "https://Secret@" + _backend->HostName("selection") + "/today/", std::string("ftp://x/y"),
          std::string("today/"), "https://" + _backend->HostName("selection") + "?Secret"}) {
        auto refused = Raw("selection");
        refused->Send("GET " + target + " HTTP/1.1\r\n" + Header("selection") + "\r\n");
        std::string reply = refused->ReadAll();
        EXPECT_EQ(reply.rfind("HTTP/1.1 400", 0), 0u) << target << ": " << reply;
    }
    auto lines = LogLines();
    ASSERT_GT(lines.size(), before);
    // The log shows the host from the target, not identity from the header, and drops the query
    // ?x=1.
    EXPECT_EQ(lines[before].rfind("GET " + _backend->HostName("admin") + " /clock 200 ", 0), 0u)
        << lines[before];
    for (std::size_t i = before; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].find("Secret"), std::string::npos) << lines[i];
        EXPECT_EQ(lines[i].find('@'), std::string::npos) << lines[i];
    }
}

TEST_F(HostileClientTest, TheLogHoldsOnlyPrintableAscii) {
    std::size_t before = LogLines().size();
    // A control character in one byte, a Unicode line separator, an escape sequence, a literal
    // backslash, and an accented letter: things that could change how a terminal or a reader shows
    // the log.
    for (const std::string& path :
         {std::string("/a\x9b[2Jb"), std::string("/line\xe2\x80\xa8sep"), std::string("/esc\x1b[31m"),
          std::string("/back\\x41slash"), std::string("/caf\xc3\xa9")}) {
        auto client = Raw("identity");
        client->Send("GET " + path + " HTTP/1.1\r\n" + Header("identity") + "Connection: close\r\n\r\n");
        client->ReadAll();
    }
    auto lines = LogLines();
    ASSERT_EQ(lines.size() - before, 5u);
    for (std::size_t i = before; i < lines.size(); ++i) {
        for (char c : lines[i]) {
            // Bytes from 0x80 up fail either way: as negative numbers where char is signed, as
            // values above 0x7e where it is not.
            EXPECT_TRUE(c >= 0x20 && c <= 0x7e)
                << "byte " << static_cast<int>(static_cast<unsigned char>(c)) << " in " << lines[i];
        }
    }
    EXPECT_NE(lines[before].find(" /a\\x9b[2Jb "), std::string::npos) << lines[before];
    // The backslash, 5c, is escaped itself. Left as it was, the path's own \x41 would look just
    // like an escaped byte.
    EXPECT_NE(lines[before + 3].find(" /back\\x5cx41slash "), std::string::npos) << lines[before + 3];
}

TEST_F(HostileClientTest, ARequestPastItsDeadlineIsAnswered408) {
    auto client = Raw("identity");
    // The headers are complete but only 1 of the 10 announced bytes follows. The second request
    // below stops earlier, before the blank line that ends its headers, and both must get the same
    // answer.
    client->Send("POST /v1/anonymous HTTP/1.1\r\n" + Header("identity") + "Content-Length: 10\r\n\r\n{");
    std::string answer = client->ReadAll();
    EXPECT_EQ(answer.rfind("HTTP/1.1 408", 0), 0u) << answer;
    EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer;
    auto header = Raw("identity");
    header->Send("GET /.well-known/jwks.json HTTP/1.1\r\n" + Header("identity"));
    answer = header->ReadAll();
    EXPECT_EQ(answer.rfind("HTTP/1.1 408", 0), 0u) << answer;
}

// The first flight of a real client: a ClientHello for `host`.
std::string ClientHello(const std::string& host) {
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL* ssl = SSL_new(context);
    BIO* out = BIO_new(BIO_s_mem());
    // The connection works on memory instead of a socket: the hello is written to `out`, and the
    // other buffer stays empty. The SSL object now owns both, so they are not freed here.
    SSL_set_bio(ssl, BIO_new(BIO_s_mem()), out);
    SetServerName(ssl, host.c_str());
    SSL_connect(ssl); // waits for the server's answer, which never comes
    char* data = nullptr;
    long size = BIO_get_mem_data(out, &data);
    // Copied before SSL_free, which releases the buffer that `data` points into.
    std::string hello(data, static_cast<std::size_t>(size));
    SSL_free(ssl);
    SSL_CTX_free(context);
    return hello;
}

// What the server sends on a plain TCP connection until it closes it or `limit` passes.
std::string ReadRaw(RawTcpClient& client, std::chrono::milliseconds limit) {
    std::string text;
    auto end = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{client.Fd(), POLLIN, 0};
        // Waits at most 50 ms at a time, so the overall limit is noticed even if nothing arrives.
        if (::poll(&p, 1, 50) <= 0) {
            continue;
        }
        ssize_t n = ::recv(client.Fd(), buffer, sizeof buffer, 0);
        // Zero means the server closed the connection and a negative value that it was reset;
        // either ends the answer.
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

struct TlsMisstep {
    const char* Name;
    bool Handshake; // made first, as TLS 1.2 (the version that has renegotiation)
    // Misbehaves on the connection; `request` is a whole request the server answers 200.
    // `tls` is the client of a made handshake, else null.
    std::function<void(RawTcpClient& client, RawTlsClient* tls, const std::string& hello,
                       const std::string& request)>
        Act;
    const char* Answer; // how what the server sends back starts; nullptr: no answer at all
};

TEST_F(HostileClientTest, TlsMisstepsEndTheirConnectionAndNoOther) {
    const std::string host = _backend->HostName("identity");
    const std::string hello = ClientHello(host);
    ASSERT_GT(hello.size(), 100u);
    ASSERT_EQ(hello[0], '\x16'); // a handshake record
    const std::string request =
        "POST /v1/anonymous HTTP/1.1\r\n" + Header("identity") + "Content-Length: 2\r\n\r\n{}";
    auto raw = [](RawTcpClient& client, const std::string& bytes) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error. Without it the signal
        // would end the whole test process.
        ASSERT_EQ(::send(client.Fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    };
    const TlsMisstep missteps[] = {
        {"half a ClientHello, then silence", false,
         [&](RawTcpClient& c, RawTlsClient*, const std::string& h, const std::string&) {
             raw(c, h.substr(0, h.size() / 2));
         },
         nullptr},
        {"a whole ClientHello, then silence", false,
         [&](RawTcpClient& c, RawTlsClient*, const std::string& h, const std::string&) { raw(c, h); },
         nullptr},
        {"garbage instead of a ClientHello", false,
         [&](RawTcpClient& c, RawTlsClient*, const std::string&, const std::string&) {
             raw(c, "\x16\x03\x01\x00\x20" + std::string(32, '\xa5'));
         },
         nullptr},
        {"plain HTTP instead of TLS", false,
         [&](RawTcpClient& c, RawTlsClient*, const std::string&, const std::string& r) { raw(c, r); },
         nullptr},
        {"a renegotiation", true,
         [](RawTcpClient&, RawTlsClient* tls, const std::string&, const std::string&) {
             // This only schedules the renegotiation. The handshake call after it sends the
             // request to the server and must not succeed.
             ASSERT_EQ(SSL_renegotiate(tls->Ssl()), 1);
             EXPECT_NE(SSL_do_handshake(tls->Ssl()), 1) << "the server renegotiated";
         },
         nullptr},
        {"half a request, then a close without close_notify", true,
         [](RawTcpClient& c, RawTlsClient* tls, const std::string&, const std::string& r) {
             // The shutdown after this ends the sending side at the TCP level without the TLS
             // goodbye, as a cut connection would. Half a request must then be dropped without an
             // answer.
             tls->Send(r.substr(0, r.size() / 2));
             ::shutdown(c.Fd(), SHUT_WR);
         },
         nullptr},
        {"a whole request, then a close without close_notify", true,
         [](RawTcpClient& c, RawTlsClient* tls, const std::string&, const std::string& r) {
             // The same abrupt end, but the request arrived whole. The receiving side is still
             // open, so the answer can and must be delivered.
             tls->Send(r);
             ::shutdown(c.Fd(), SHUT_WR);
         },
         "HTTP/1.1 200"},
    };
    for (const TlsMisstep& misstep : missteps) {
        SCOPED_TRACE(misstep.Name);
        // Taken anew for each case, because the ordinary request at the end of every round adds a
        // line of its own.
        std::size_t logged = LogLines().size();
        std::unique_ptr<RawTlsClient> tls;
        std::unique_ptr<RawTcpClient> tcp; // its TLS spoken by hand
        if (misstep.Handshake) {
            tls = std::make_unique<RawTlsClient>(_backend->Port(), _backend->CaCertificatePath().string(),
                                                 host, TLS1_2_VERSION);
            ASSERT_TRUE(tls->Connected());
        } else {
            tcp = std::make_unique<RawTcpClient>(_backend->Port());
            ASSERT_TRUE(tcp->Connected());
        }
        // Exactly one of the two pointers is set, and from here on both kinds are handled through
        // their common base.
        RawTcpClient& client = tls ? *tls : *tcp;
        misstep.Act(client, tls.get(), hello, request);
        std::string answer = tls ? tls->ReadAll() : ReadRaw(client, Deadline * 4);
        EXPECT_TRUE(client.ClosedWithin(Deadline * 4)) << "the connection was kept";
        if (misstep.Answer) {
            EXPECT_EQ(answer.rfind(misstep.Answer, 0), 0u) << answer.substr(0, 100);
            EXPECT_EQ(LogLines().size(), logged + 1);
        } else {
            // Not even an error page may come back, since no request was ever completed. A TLS
            // alert may, so the answer is not required to be empty.
            EXPECT_EQ(answer.find("HTTP/"), std::string::npos) << answer.substr(0, 100);
            EXPECT_EQ(LogLines().size(), logged) << "a misstep was logged as a request";
        }
        EXPECT_EQ(Post("identity", "/v1/anonymous", "{}").Status, 200);
    }
}

} // namespace
