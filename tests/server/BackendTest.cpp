/*
 * Gives each server test its own local backend in a fresh temporary folder, with a clock and a log
 * that the test controls, and talks to it through verified TLS clients on loopback. SetUp fills
 * the options and starts the backend, Restart builds a new one from the same options, and TearDown
 * removes it with its folder. Requests go through one cached client per host label, and the log-in
 * helpers build on them. Both the cached clients and the backend are dropped before a new backend
 * starts.
 */
#include "BackendTest.h"

#include "Server/Time/GameCalendar.h"

#include <random>

void BackendTest::SetUp() {
    std::random_device random;
    // Two random numbers in the name keep test processes that run at the same time out of each
    // other's folders.
    _folder = std::filesystem::temp_directory_path() /
              ("tessary-backend-test-" + std::to_string(random()) + std::to_string(random()));
    _options.DataFolder = _folder;
    SetClock(StartTime);
    // The lambda holds a copy of the pointer to the time, not of the time itself, so a later
    // SetClock also moves the clock of a running backend.
    _options.ClockSource = [now = _now] {
        return std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::nanoseconds(now->load())));
    };
    _options.Admin = true;
    _options.TokenLifetime = std::chrono::seconds(TokenSeconds);
    _options.IdentityTokenLifetime = std::chrono::seconds(TokenSeconds);
    _options.Log = [this](const std::string& line) {
        // Lines can arrive from the backend's own threads while the test reads the list, so both
        // sides take this mutex.
        std::lock_guard lock(_logMutex);
        _log.push_back(line);
    };
    _backend = std::make_unique<Server::LocalBackend>(_options);
    _backend->Start();
}

void BackendTest::TearDown() {
    // Clients close their kept-alive connections first, then the backend goes, and its folder
    // last, when its files are no longer in use. The error_code overload keeps a failed removal
    // from throwing.
    _clients.clear();
    _backend.reset();
    std::error_code ignored;
    std::filesystem::remove_all(_folder, ignored);
}

// The data folder stays the same, so stored data outlives the restart. A change is made to the
// fixture's own options and therefore holds for later restarts too. The clients are dropped
// because they were built for the old backend's port.
void BackendTest::Restart(const std::function<void(Server::LocalBackendOptions&)>& change) {
    _clients.clear();
    _backend.reset();
    if (change) {
        change(_options);
    }
    _backend = std::make_unique<Server::LocalBackend>(_options);
    _backend->Start();
}

std::unique_ptr<httplib::SSLClient> BackendTest::NewClient(const std::string& label) const {
    // A label without a dot, such as "attribution", is turned into the backend's host name; one
    // with a dot is taken as a full host name.
    std::string host = label.find('.') == std::string::npos ? _backend->HostName(label) : label;
    auto client = std::make_unique<httplib::SSLClient>(host, _backend->Port());
    // Maps the name to loopback without DNS, while the certificate is still checked against the
    // name.
    client->set_hostname_addr_map({{host, "127.0.0.1"}});
    client->set_ca_cert_path(_backend->CaCertificatePath().c_str());
    client->enable_server_certificate_verification(true);
    client->set_keep_alive(true);
    client->set_tcp_nodelay(true);
    client->set_read_timeout(10, 0);
    return client;
}

httplib::SSLClient& BackendTest::Client(const std::string& label) {
    // The first use of a label leaves an empty pointer in the map, which is filled below. The
    // returned reference holds until Restart or TearDown clears the map.
    auto& client = _clients[label];
    if (!client) {
        client = NewClient(label);
    }
    return *client;
}

BackendTest::Reply BackendTest::Get(const std::string& label, const std::string& path,
                                    const httplib::Headers& headers) {
    auto result = Client(label).Get(path.c_str(), headers);
    // A missing result means that no HTTP answer came. The test is marked as failed and gets an
    // empty reply; an error status such as 400 is returned normally for the test to judge.
    if (!result) {
        ADD_FAILURE() << "GET " << label << path << " failed: " << httplib::to_string(result.error());
        return {};
    }
    return {result->status, result->body, result->headers};
}

BackendTest::Reply BackendTest::Post(const std::string& label, const std::string& path,
                                     const std::string& body, const std::string& contentType,
                                     const httplib::Headers& headers) {
    auto result = Client(label).Post(path.c_str(), headers, body, contentType.c_str());
    if (!result) {
        ADD_FAILURE() << "POST " << label << path << " failed: " << httplib::to_string(result.error());
        return {};
    }
    return {result->status, result->body, result->headers};
}

BackendTest::Reply BackendTest::UserPool(const std::string& operation, nlohmann::json request) {
    // Filled in only when missing, so a test can send a wrong client id of its own.
    if (!request.contains("ClientId")) {
        request["ClientId"] = _options.ClientId;
    }
    return Post("userpool", "/", request.dump(), "application/x-amz-json-1.1",
                {{"X-Amz-Target", "AWSCognitoIdentityProviderService." + operation}});
}

nlohmann::json BackendTest::NewPlayer() {
    Reply reply = Post("identity", "/v1/anonymous", "{}");
    EXPECT_EQ(reply.Status, 200) << reply.Body;
    return reply.Json();
}

BackendTest::Tokens BackendTest::LogIn(const nlohmann::json& identity) {
    std::string player = identity.at("playerId");
    nlohmann::json initiate = {{"AuthFlow", "CUSTOM_AUTH"}, {"AuthParameters", {{"USERNAME", player}}}};
    Reply challenge = UserPool("InitiateAuth", initiate);
    // A player unknown to the user pool is signed up and the log-in is started again, so this
    // works for the first log-in and for later ones.
    if (challenge.Status == 400 && challenge.Json().value("__type", "") == "UserNotFoundException") {
        Reply signUp = UserPool("SignUp", {{"Username", player}, {"Password", "x7!Qa?b{"}});
        EXPECT_EQ(signUp.Status, 200) << signUp.Body;
        challenge = UserPool("InitiateAuth", initiate);
    }
    EXPECT_EQ(challenge.Status, 200) << challenge.Body;
    nlohmann::json answer = {
        {"ChallengeName", "CUSTOM_CHALLENGE"},
        {"Session", challenge.Json().value("Session", "")},
        {"ChallengeResponses", {{"USERNAME", player}, {"ANSWER", identity.at("accessToken")}}}};
    Reply result = UserPool("RespondToAuthChallenge", answer);
    EXPECT_EQ(result.Status, 200) << result.Body;
    // Without a result the tokens come back as empty strings and the lifetime as 0, instead of an
    // exception.
    nlohmann::json tokens = result.Json().value("AuthenticationResult", nlohmann::json::object());
    return {player, tokens.value("IdToken", ""), tokens.value("AccessToken", ""),
            tokens.value("RefreshToken", ""), tokens.value("ExpiresIn", 0LL)};
}

void BackendTest::SetClock(const std::string& moment) {
    auto parsed = Server::GameCalendar::ParseDateTime(moment);
    // ASSERT leaves this function before the store, so a text that does not parse keeps the clock
    // as it was.
    ASSERT_TRUE(parsed.has_value()) << moment;
    _now->store(std::chrono::duration_cast<std::chrono::nanoseconds>(parsed->time_since_epoch()).count());
}

std::vector<std::string> BackendTest::LogLines() {
    // Flushed before the lock is taken: the log callback needs the same mutex, so flushing while
    // holding it could block for ever.
    _backend->FlushLog();
    std::lock_guard lock(_logMutex);
    return _log;
}
