/*
 * Runs Get and Post of Request against a test server and checks three traces together: the outcome
 * of the returned task, the lines in the runtime's log and the requests the server recorded. A
 * test first sets the server's reply for a host and path, then starts a request, and Finish drives
 * the runtime until the task is done; results are read only after that. A reply of 200 is parsed
 * into a record, another status gives an empty optional, and a failure before or during sending
 * faults the task. Authorization comes from a token provider passed as a pointer, which may be
 * null.
 */
#include "Code/Util/Request.h"

#include "Code/Services/PuzzleSelection/Library/Selection.h"
#include "Code/Services/PuzzleStorage/Library/Puzzle.h"
#include "Code/Util/TokenProvider.h"
#include "Engine/Core/GameObject.h"
#include "tests/data/DataTest.h"

using namespace Tests::Data;
using Code::Services::Authentication::AuthenticationService;
using Code::Services::PuzzleSelection::Library::Selection;
using Code::Services::PuzzleStorage::Library::Puzzle;
using Code::Util::Request;

namespace {

class RequestTest : public DataTest {
protected:
    // Nothing is put between host and path, so the path must start with its own slash.
    std::string Url(const std::string& path) const { return "https://" + SelectionHost() + path; }

    // The task comes in by value and goes back to the caller, who can then look at its result or
    // exception. A task that does not finish is recorded as a failed expectation, and the test
    // still goes on.
    template <typename T> Engine::Task<std::optional<T>> Finish(Engine::Task<std::optional<T>> task) {
        EXPECT_TRUE(DriveUntilDone(rt.Runtime(), task));
        return task;
    }
    // A token source on a scene object of its own, as a test double of the authentication service.
    AuthenticationService* Tokens() {
        // The scene's object holds the component, so the pointer is borrowed and must not be
        // deleted by the caller.
        return &rt.Scene().CreateGameObject("tokens").AddComponent<FakeAuthentication>();
    }
};

TEST_F(RequestTest, OkReplyIsLoggedAndReadAsTheRecord) {
    const std::string body = R"({"date":"2024-03-10","puzzleId":"p1"})"; // names in another case
    server.Set(SelectionHost(), "/today/", Reply{200, body});
    auto task = Finish(Request::Get<Selection>(Url("/today/"), nullptr));
    ASSERT_FALSE(task.IsFaulted()) << ErrorOf(task);
    ASSERT_TRUE(task.GetResult().has_value());
    // The reply's date and puzzleId fill Date and PuzzleId, so the reader does not insist on the
    // exact case of names.
    EXPECT_EQ(task.GetResult()->Date, "2024-03-10");
    EXPECT_EQ(task.GetResult()->PuzzleId, "p1");
    // The whole list is compared: address first, then the raw body, and one more info line would
    // fail the test.
    EXPECT_EQ(InfoLines(), (std::vector<std::string>{"<color=green>[>] " + Url("/today/") + " </color>",
                                                     "<color=green>[<] " + body + " </color>"}));
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(RequestTest, StatusOtherThan200LogsOneLineAndYieldsNothing) {
    struct Case {
        int Status;
        const char* Name;
    };
    for (const auto& c :
         {Case{404, "NotFound"}, Case{500, "InternalServerError"}, Case{429, "TooManyRequests"}}) {
        // Without the clear, the second case would also see the first one's error line, as the
        // whole list is compared below.
        rt.Log().Clear();
        server.Set(SelectionHost(), "/missing/", Reply{c.Status, "nothing here", "text/plain"});
        auto task = Finish(Request::Get<Puzzle>(Url("/missing/"), nullptr));
        ASSERT_FALSE(task.IsFaulted()) << ErrorOf(task);
        // A status such as 404 is not a fault: the task completes with an empty optional, so a
        // caller has to test for a value.
        EXPECT_FALSE(task.GetResult().has_value());
        EXPECT_EQ(ErrorLines(),
                  std::vector<std::string>{"Reply from requested resource \"" + Url("/missing/") +
                                           "\" was not 200 OK. code: " + c.Name + ", body: nothing here"});
    }
}

TEST_F(RequestTest, OkReplyThatIsNotJsonFailsWithTheSerializersErrorLoggedTwice) {
    server.Set(SelectionHost(), "/today/", Reply{200, "<html>oops</html>", "text/html"});
    auto task = Finish(Request::Get<Selection>(Url("/today/"), nullptr));
    ASSERT_TRUE(task.IsFaulted());
    // GetResult rethrows the exception kept in the task, with its type intact.
    EXPECT_THROW(task.GetResult(), nlohmann::json::parse_error);
    auto errors = ErrorLines();
    // One failure gives two entries: a fixed sentence, then the description of the exception.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Error executing request to backend.");
    EXPECT_NE(errors[1].find("parse_error"), std::string::npos) << errors[1];
    // The body is logged before it is parsed, so an unreadable reply can still be seen in the log.
    EXPECT_TRUE(rt.Log().Contains("<color=green>[<] <html>oops</html> </color>"));
}

TEST_F(RequestTest, GzipReplyIsDecodedBeforeReading) {
    // The body goes out compressed and only the header says so; passed on undecoded, these bytes
    // would fail as JSON.
    server.Set(SelectionHost(), "/today/",
               Reply{200,
                     Compress(R"({"Date":"2024-03-10","PuzzleId":"zipped"})", true),
                     "application/x-tessary-test",
                     {{"Content-Encoding", "gzip"}}});
    auto task = Finish(Request::Get<Selection>(Url("/today/"), nullptr));
    ASSERT_FALSE(task.IsFaulted()) << ErrorOf(task);
    EXPECT_EQ(task.GetResult()->PuzzleId, "zipped");
}

TEST_F(RequestTest, AuthorizationIsTokenTypeBlankIdTokenAskedInThatOrder) {
    server.Set(SelectionHost(), "/today/", Reply{200, "null"});
    auto task = Finish(Request::Get<Selection>(Url("/today/"), Tokens()));
    ASSERT_FALSE(task.IsFaulted()) << ErrorOf(task);
    EXPECT_FALSE(task.GetResult().has_value()); // the text null is no record
    // Calls is reached through the class, not through the object that Tokens made, and it keeps
    // the order of the getters.
    EXPECT_EQ(FakeAuthentication::Calls, (std::vector<std::string>{"GetTokenType", "GetIdToken"}));
    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    // The value is the type Bearer, one blank and test-id-token; the recorded header names are
    // looked up in lower case.
    EXPECT_EQ(seen[0].Headers["authorization"], "Bearer test-id-token");

    // Without an authentication service, no header.
    Finish(Request::Get<Selection>(Url("/today/"), nullptr));
    // The first list was a copy taken before this request, so it has to be fetched again; the new
    // request is at index 1.
    seen = server.Requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].Headers.count("authorization"), 0u);
}

TEST_F(RequestTest, FailingTokenGetterFailsTheRequestBeforeAnythingIsSent) {
    // The service itself, never initialised: its login fails.
    auto& real = rt.Scene().CreateGameObject("auth").AddComponent<AuthenticationService>();
    auto task = Finish(Request::Get<Selection>(Url("/today/"), &real));
    ASSERT_TRUE(task.IsFaulted());
    EXPECT_EQ(ErrorOf(task), "error authenticating, authentication init failed.");
    // The second line must equal the description of the exception held by the task, so log and
    // caller report the same failure.
    EXPECT_EQ(ErrorLines(), (std::vector<std::string>{"Error executing request to backend.",
                                                      Engine::DescribeError(task.Exception())}));
    EXPECT_EQ(InfoLines(), std::vector<std::string>{"[AUTH] refreshing..."}); // no [>] line: nothing was sent
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(RequestTest, NoConnectionFailsWithTheTransportErrorLoggedTwice) {
    // The route leads the test name to a loopback port nobody listens on, so the connection fails
    // without any outside network.
    Engine::Net::HttpClient::SetRoutes(
        {Engine::Net::HttpRoute{"down.tessary.test", 443, "127.0.0.1", ClosedLoopbackPort()}});
    auto task = Finish(Request::Get<Selection>("https://down.tessary.test/today/", nullptr));
    ASSERT_TRUE(task.IsFaulted());
    EXPECT_THROW(task.GetResult(), Engine::Net::HttpRequestError);
    auto errors = ErrorLines();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Error executing request to backend.");
    // Finding the type name at position 0 is a starts-with test; the message after it is left
    // open.
    EXPECT_EQ(errors[1].rfind("Engine::Net::HttpRequestError: ", 0), 0u) << errors[1];
}

TEST_F(RequestTest, PostSendsTheBodyAsJsonTextAndLogsOnlyTheAddress) {
    // The handler returns what it received, so reading p9 back proves that writing and reading the
    // record agree.
    server.Set(SelectionHost(), "/echo/", [](const SeenRequest& r) { return Reply{200, r.Body}; });
    auto task = Finish(Request::Post<Selection>(Url("/echo/"), Tokens(), Selection{"2024-03-10", "p9"}));
    ASSERT_FALSE(task.IsFaulted()) << ErrorOf(task);
    EXPECT_EQ(task.GetResult()->PuzzleId, "p9");
    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Method, "POST");
    // The text is compared exactly: Date before PuzzleId, with no blanks between.
    EXPECT_EQ(seen[0].Body, R"({"Date":"2024-03-10","PuzzleId":"p9"})");
    EXPECT_EQ(seen[0].Headers["content-type"], "text/plain; charset=utf-8");
    EXPECT_EQ(seen[0].Headers["authorization"], "Bearer test-id-token");
    EXPECT_EQ(InfoLines().front(), "<color=green>[>] " + Url("/echo/") + " </color>");
}

// A token provider that is torn down at a chosen point of a request.
class VanishingTokens : public Code::Util::TokenProvider {
public:
    // Before clears the flag in the constructor; AfterTokenType leaves it set until the first
    // getter runs.
    enum class GoneAt { Before, AfterTokenType };
    explicit VanishingTokens(GoneAt at) : _at(at) {
        if (_at == GoneAt::Before)
            *_alive = false;
    }
    Engine::Task<std::string> GetTokenType() override {
        Calls.push_back("GetTokenType");
        *_alive = false;
        return Engine::Task<std::string>::FromResult("Bearer");
    }
    Engine::Task<std::string> GetIdToken() override {
        Calls.push_back("GetIdToken");
        return Engine::Task<std::string>::FromResult("late-token");
    }
    // The caller gets a share of the flag itself, read-only, so it sees later changes and may keep
    // it longer than the provider lives.
    std::shared_ptr<const bool> TokenProviderAlive() const override { return _alive; }
    std::vector<std::string> Calls;

private:
    GoneAt _at;
    // Only this flag plays the teardown; the object itself lives to the end of the test, so Calls
    // can still be read.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

TEST_F(RequestTest, ProviderGoneBeforeTheRequestSendsWithoutAuthorizationGoneMidwayFailsBeforeSending) {
    server.Set(SelectionHost(), "/today/", Reply{200, "null"});
    VanishingTokens before(VanishingTokens::GoneAt::Before);
    auto sent = Finish(Request::Get<Selection>(Url("/today/"), &before));
    ASSERT_FALSE(sent.IsFaulted()) << ErrorOf(sent);
    // A provider gone from the start is treated like a null one: no getter is called and the
    // request goes out without the header.
    EXPECT_TRUE(before.Calls.empty());
    ASSERT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(server.Requests()[0].Headers.count("authorization"), 0u);

    VanishingTokens midway(VanishingTokens::GoneAt::AfterTokenType);
    auto failed = Finish(Request::Get<Selection>(Url("/today/"), &midway));
    // Once the token type was asked for, losing the provider is a failure and not a reason to send
    // without authorization.
    ASSERT_TRUE(failed.IsFaulted());
    EXPECT_EQ(ErrorOf(failed), "authentication service is gone.");
    EXPECT_EQ(midway.Calls, std::vector<std::string>{"GetTokenType"});
    EXPECT_EQ(server.RequestCount(), 1u); // nothing more was sent
}

} // namespace
