// tessary-server serve --web: the browser build's page on play.<domain>, and CORS on the service hosts
// for that page's origin alone.
#include "Server/Http/CorsPolicy.h"
#include "Server/Http/HttpMessage.h"
#include "Server/Http/WebFolder.h"
#include "tests/server/BackendTest.h"

#include <fstream>

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as given, which matters for the wasm file and for comparing bodies
// exactly.
void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Sets up a small web folder with a secret beside it, then asks the backend about it either over
// the real transport with Get or straight through Local.
class WebHostTest : public BackendTest {
protected:
    void SetUp() override {
        // The base set-up comes first because _folder and the backend are used from here on.
        BackendTest::SetUp();
        _web = _folder / "web";
        Write(_web / "index.html", "<!doctype html>page");
        // The length is given because the text starts with a zero byte. Without it the string
        // would end there and be empty.
        Write(_web / "index.wasm", std::string("\0asm", 4));
        Write(_web / "sub" / "index.html", "sub page");
        Write(_folder / "secret.txt", "not for the page");
        fs::create_symlink(_folder / "secret.txt", _web / "link.txt");
        // The backend is restarted only after the files are in place, since a WebFolder on a
        // missing folder throws.
        Restart([&](Server::LocalBackendOptions& o) { o.WebFolder = _web; });
    }

    // Hands the request to the backend without a socket or client between, so odd paths, hosts and
    // origins arrive exactly as written.
    Server::HttpResponse Local(const std::string& host, const std::string& method, const std::string& path,
                               std::initializer_list<std::pair<std::string, std::string>> headers = {}) {
        Server::HttpRequest req;
        req.method = method;
        req.path = path;
        req.headers.emplace("Host", host);
        for (const auto& [name, value] : headers)
            req.headers.emplace(name, value);
        Server::HttpResponse res;
        _backend->Handle(req, res);
        return res;
    }

    // The port is part of an origin, so it is taken from the running backend. Without it the
    // page's origin would not match.
    std::string PageOrigin() const {
        return "https://play.tessary.localhost:" + std::to_string(_backend->Port());
    }
    std::string Host(const std::string& label) const {
        return label + ".tessary.localhost:" + std::to_string(_backend->Port());
    }

    fs::path _web;
};

// A path out of the folder gets the same 404 as a missing file, so the reply does not tell whether
// something is there. This holds for dot segments, backslashes, a double slash and a symbolic
// link. A directory is answered with its index.html.
TEST_F(WebHostTest, ServesTheFolderOnThePlayHostAndNothingOutsideIt) {
    struct Case {
        std::string Method, Path;
        int Status;
        std::string Type, Body;
    } cases[] = {
        {"GET", "/", 200, "text/html; charset=utf-8", "<!doctype html>page"},
        {"GET", "/index.wasm", 200, "application/wasm", std::string("\0asm", 4)},
        {"GET", "/sub", 200, "text/html; charset=utf-8", "sub page"},
        {"GET", "/missing.js", 404, "", ""},
        {"GET", "/../secret.txt", 404, "", ""},
        {"GET", "/sub/../../secret.txt", 404, "", ""},
        {"GET", "/link.txt", 404, "", ""}, // a link out of the folder
        {"GET", "//etc/passwd", 404, "", ""},
        {"GET", "/index.html\\..\\..\\secret.txt", 404, "", ""},
        {"POST", "/index.html", 405, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Method + " " + c.Path);
        auto res = Local(Host("play"), c.Method, c.Path);
        EXPECT_EQ(res.status, c.Status);
        // Body and type are compared for successful replies only. The empty strings in the other
        // cases are not expectations.
        if (c.Status != 200)
            continue;
        EXPECT_EQ(res.body, c.Body);
        auto type = res.headers.find("Content-Type");
        ASSERT_NE(type, res.headers.end());
        EXPECT_EQ(type->second, c.Type);
    }
}

// The play host comes and goes with the WebFolder option. A folder that is set but does not exist
// is an error at construction, not a 404 later.
TEST_F(WebHostTest, ThePlayHostExistsOnlyWithAWebFolder) {
    EXPECT_EQ(Get("play", "/").Status, 200); // over the real transport
    auto hosts = _backend->ServedHostNames();
    EXPECT_NE(std::find(hosts.begin(), hosts.end(), "play.tessary.localhost"), hosts.end());
    Restart([](Server::LocalBackendOptions& o) { o.WebFolder.clear(); });
    EXPECT_EQ(Get("play", "/").Status, 404);
    EXPECT_THROW(Server::WebFolder(_folder / "no-such-folder"), std::invalid_argument);
}

// An origin matches only when scheme, host and port all do, so the same host on another port or
// over http is refused. Header names match in any letter case, and a single header off the list
// refuses the whole preflight.
TEST_F(WebHostTest, PreflightsAreAnsweredForThePageOriginAlone) {
    struct Case {
        std::string Origin, Method, Headers;
        int Status;
    } cases[] = {
        {PageOrigin(), "POST", "content-type, x-amz-target", 204},
        {PageOrigin(), "GET", "Authorization", 204},
        {PageOrigin(), "POST", "", 204},
        {"https://play.tessary.localhost", "POST", "content-type", 403}, // another port
        {"http://play.tessary.localhost:" + std::to_string(_backend->Port()), "POST", "content-type", 403},
        {"https://evil.example", "POST", "content-type", 403},
        {"null", "POST", "content-type", 403},
        {PageOrigin(), "DELETE", "", 403},
        {PageOrigin(), "POST", "content-type, x-forwarded-for", 403},
    };
    // The five service hosts must share one policy, so the nine cases run on each of them, 45
    // preflights in all.
    for (const char* label : {"userpool", "identity", "selection", "puzzle", "attribution"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(label) + " " + c.Origin + " " + c.Method + " [" + c.Headers + "]");
            auto res = Local(Host(label), "OPTIONS", "/",
                             {{"Origin", c.Origin},
                              {"Access-Control-Request-Method", c.Method},
                              {"Access-Control-Request-Headers", c.Headers}});
            EXPECT_EQ(res.status, c.Status);
            auto allowed = res.headers.find("Access-Control-Allow-Origin");
            // A refusal must carry no allow header at all. The loop goes on here because the lines
            // below read that header.
            if (c.Status != 204) {
                EXPECT_EQ(allowed, res.headers.end());
                continue;
            }
            ASSERT_NE(allowed, res.headers.end());
            EXPECT_EQ(allowed->second, PageOrigin());
            // The full list comes back whatever the request asked for, even when it asked for no
            // header.
            EXPECT_EQ(res.headers.find("Access-Control-Allow-Headers")->second,
                      "Authorization, Content-Type, X-Amz-Target");
        }
    }
}

// Browsers hide most response headers from a cross-origin page unless the server exposes them, so
// without the expose header the page could not read x-amzn-ErrorType. The error reply needs the
// allow header too, not just a success.
TEST_F(WebHostTest, RepliesLetThePageReadTheErrorTypeAndNoOtherOrigin) {
    // Over the real transport: a user-pool error as the page's fetch meets it.
    auto fromPage = NewClient("userpool")
                        ->Post("/",
                               {{"Origin", PageOrigin()},
                                {"X-Amz-Target", "AWSCognitoIdentityProviderService.InitiateAuth"}},
                               R"({"ClientId":"wrong"})", "application/x-amz-json-1.1");
    // A failed transport gives an empty result, which the next lines must not dereference.
    ASSERT_TRUE(fromPage);
    EXPECT_EQ(fromPage->status, 400);
    EXPECT_EQ(fromPage->get_header_value("Access-Control-Allow-Origin"), PageOrigin());
    EXPECT_EQ(fromPage->get_header_value("Access-Control-Expose-Headers"), "x-amzn-ErrorType");
    EXPECT_FALSE(fromPage->get_header_value("x-amzn-ErrorType").empty());

    // A foreign or empty origin still gets its 200. CORS does not block the request; the absent
    // header is what makes the browser withhold the reply from the page.
    for (const std::string origin : {"https://evil.example", ""}) {
        SCOPED_TRACE("origin [" + origin + "]");
        auto res = Local(Host("identity"), "GET", "/.well-known/jwks.json", {{"Origin", origin}});
        EXPECT_EQ(res.status, 200);
        EXPECT_EQ(res.headers.count("Access-Control-Allow-Origin"), 0u);
    }
    // The admin host is a tool's, never the page's.
    Restart([](Server::LocalBackendOptions& o) { o.Admin = true; });
    // Even the page's own origin, which the service hosts accept, is given nothing here.
    auto admin = Local(Host("admin"), "OPTIONS", "/clock",
                       {{"Origin", PageOrigin()}, {"Access-Control-Request-Method", "POST"}});
    EXPECT_EQ(admin.headers.count("Access-Control-Allow-Origin"), 0u);
}

// The host name is fixed at construction and the port is read from the request's Host header. Port
// 443 is left out because browsers omit the default https port from an origin. An empty port or
// one with other characters, such as "84x3", counts as none.
TEST(CorsPolicyTest, TheOriginTakesThePortTheRequestCameTo) {
    Server::CorsPolicy cors("play.example.test");
    struct Case {
        std::string Host, Origin;
    } cases[] = {
        {"userpool.example.test:8443", "https://play.example.test:8443"},
        {"userpool.example.test:443", "https://play.example.test"},
        {"userpool.example.test", "https://play.example.test"},
        {"userpool.example.test:", "https://play.example.test"},
        {"userpool.example.test:84x3", "https://play.example.test"},
    };
    for (const auto& c : cases) {
        Server::HttpRequest req;
        req.headers.emplace("Host", c.Host);
        EXPECT_EQ(cors.AllowedOrigin(req), c.Origin) << c.Host;
    }
}

} // namespace
