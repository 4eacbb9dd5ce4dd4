// The embedded backend starts on a thread of its own: the game's requests wait for it when they are
// made, and a backend that could not start is the clear error of those requests.
#include "Engine/Core/Error.h"
#include "Engine/Net/HttpClient.h"
#include "tests/signin/SignInTest.h"

#include <filesystem>

namespace Tests::SignIn {
namespace {

class BackendStartTest : public SignInTest {
protected:
    Engine::Net::HttpResponse Today() {
        Engine::Net::HttpClient client;
        return Await(client.GetAsync("https://selection.tessary.localhost/today/"));
    }
};

TEST_F(BackendStartTest, ARequestMadeAtOnceWaitsForTheBackendAndIsAnswered) {
    StartBackend();
    // Nothing waited for the start: the request is the first to need the backend.
    EXPECT_EQ(Today().StatusCode, 401) << "answered by the backend itself (no token yet)";
    EXPECT_EQ(requests->Count("selection"), 1u);
}

TEST_F(BackendStartTest, AKeyThatCannotBeMadeFailsEveryRequestWithTheCause) {
    // A folder where the signing key should be: the key can be neither read nor written.
    StartBackend([](Server::LocalBackendOptions& options) {
        std::filesystem::remove(options.DataFolder / "identity-signing-key.pem");
        std::filesystem::create_directories(options.DataFolder / "identity-signing-key.pem");
    });
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            Today();
            ADD_FAILURE() << "a request reached a backend that did not start";
        } catch (const Engine::Net::HttpRequestError& e) {
            std::string story = Engine::DescribeError(e);
            EXPECT_NE(story.find("the embedded local backend did not start."), std::string::npos) << story;
            EXPECT_NE(story.find("identity-signing-key.pem"), std::string::npos) << story;
        }
    }
    EXPECT_EQ(requests->Count("selection"), 0u);
}

} // namespace
} // namespace Tests::SignIn
