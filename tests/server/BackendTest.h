#pragma once

#include "Server/LocalBackend.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <httplib.h>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// A running local backend in a fresh data folder, reached over real TLS that trusts only its CA.
// The clock stands at 2024-03-10T04:59:59Z (one second before the game day changes) and only moves
// when a test moves it, however slowly the machine runs; user-pool and identity tokens live 60 seconds.
class BackendTest : public ::testing::Test {
public:
    struct Reply {
        int Status = 0;
        std::string Body;
        httplib::Headers Headers;
        nlohmann::json Json() const { return nlohmann::json::parse(Body); }
    };

    struct Tokens {
        std::string PlayerId;
        std::string IdToken;
        std::string AccessToken;
        std::string RefreshToken;
        long long ExpiresIn = 0;
    };

protected:
    static constexpr const char* StartTime = "2024-03-10T04:59:59Z";
    static constexpr int TokenSeconds = 60;

    void SetUp() override;
    void TearDown() override;

    // Stops the backend and starts it again on the same data folder, after `change` to its options.
    void Restart(const std::function<void(Server::LocalBackendOptions&)>& change = {});

    Reply Get(const std::string& label, const std::string& path, const httplib::Headers& headers = {});
    Reply Post(const std::string& label, const std::string& path, const std::string& body,
               const std::string& contentType = "application/json", const httplib::Headers& headers = {});
    // One user-pool operation, sent as the Cognito JSON protocol wants it.
    Reply UserPool(const std::string& operation, nlohmann::json request);
    static httplib::Headers Bearer(const std::string& token) {
        return {{"Authorization", "Bearer " + token}};
    }

    // A client of `label`.<domain> (or of a full host name) that trusts only the development CA.
    std::unique_ptr<httplib::SSLClient> NewClient(const std::string& label) const;

    // A new anonymous player: {"playerId","accessToken","sessionToken","expiresIn"}.
    nlohmann::json NewPlayer();
    // The game's login: custom challenge answered with the identity token, signing up first when the
    // pool does not know the player.
    Tokens LogIn(const nlohmann::json& identity);
    // Moves the backend's clock through admin.<domain>.
    void SetClock(const std::string& moment);

    std::vector<std::string> LogLines();

    Server::LocalBackendOptions _options;
    std::unique_ptr<Server::LocalBackend> _backend;
    std::filesystem::path _folder;
    // The backend's clock: nanoseconds since the epoch, read from the server's request threads.
    std::shared_ptr<std::atomic<std::int64_t>> _now = std::make_shared<std::atomic<std::int64_t>>(0);

private:
    httplib::SSLClient& Client(const std::string& label);

    std::map<std::string, std::unique_ptr<httplib::SSLClient>> _clients;
    std::mutex _logMutex;
    std::vector<std::string> _log;
};
