/*
 * Signs the installation in at the identity service and keeps its session on disk. Creating the
 * service loads the kept session into a shared State; signing in posts that session, or asks for a
 * new anonymous identity, and Adopt checks the answer and moves it into the State. The file is
 * written again when the token or player id changed. The State is shared so that a sign-in under
 * way can finish on it after the core has been given a new one.
 */
#include "Sdk/Platform/PlayerAuthentication.h"

#include "Engine/Core/DamagedFile.h"
#include "Engine/Core/Debug.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/Files.h"
#include "Engine/Net/HttpClient.h"
#include "Sdk/Platform/PlatformInternal.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

namespace Sdk::Platform {

using nlohmann::json;

struct PlayerAuthentication::State {
    PlatformSettings Settings;
    std::string SessionToken; // of this installation; empty before its first sign-in
    // Loaded from the file together with the token, while PlayerId stays empty until a sign-in
    // succeeds. Adopt compares against this one to decide whether the file is out of date.
    std::string SessionPlayerId;
    std::string PlayerId;
    std::string AccessToken;
    Engine::UtcTime AccessTokenExpiresAt{};
    bool SignedIn = false;

    std::string SessionPath() const { return Settings.DataFolder + "/" + SessionFile; }
};

namespace {

struct IdentityAnswer {
    int StatusCode = 0;
    std::optional<json> Body;
};

// A missing key, a value of another type and an object that is not a JSON object at all give an
// empty string, which the callers treat as missing.
std::string StringOf(const json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Leaves the state with both session fields or with neither. Having no file is the normal first
// start and is not logged.
void LoadSession(PlayerAuthentication::State& state) {
    const auto path = state.SessionPath();
    if (!Engine::Files::Exists(path))
        return;
    std::string problem;
    bool damaged = true; // else only unreadable now, and left where it is
    try {
        auto session = json::parse(Engine::Files::ReadAllText(path));
        state.SessionToken = StringOf(session, "sessionToken");
        state.SessionPlayerId = StringOf(session, "playerId");
        if (state.SessionToken.empty() || state.SessionPlayerId.empty())
            problem = "no session token and player id";
    } catch (const Engine::IoError& e) {
        problem = e.what();
        damaged = false;
    } catch (const std::exception& e) {
        problem = std::string("not a session's JSON (") + e.what() + ")";
    }
    if (problem.empty())
        return;
    // One field may have been filled before the fault showed. A token left without its player id
    // would still make the next sign-in try to resume.
    state.SessionToken.clear();
    state.SessionPlayerId.clear();
    // The bytes are kept: a session that is read again some day may still name the player.
    if (damaged)
        Engine::DamagedFile::SetAside(path, problem);
    Engine::Debug::LogError("platform: the kept session is unreadable; the next sign-in creates a new "
                            "anonymous player.");
}

// The session as it is now, written on the file worker; the task fails with the write's error.
Engine::Task<void> SaveSessionAsync(const PlayerAuthentication::State& state) {
    // Not a coroutine: path and text are complete before the task is returned, so the reference to
    // the state is not needed while the write runs.
    const auto path = state.SessionPath();
    Engine::Files::CreateDirectory(std::filesystem::path(path).parent_path().string());
    return Engine::Files::WriteAllTextOwnerOnlyAsync(
        path, json{{"playerId", state.PlayerId}, {"sessionToken", state.SessionToken}}.dump());
}

// The parameters are taken by value because a coroutine keeps its own copies across the await,
// whereas references could outlive what they point to.
Engine::Task<IdentityAnswer> PostIdentity(std::string url, json body) {
    const std::string text = body.dump();
    Engine::Net::HttpClient http;
    Engine::Net::HttpResponse response;
    try {
        Engine::Net::HttpContent content{text, "application/json", ""};
        response = co_await http.PostAsync(url, std::move(content));
    } catch (...) {
        Engine::ThrowWrapped("platform identity service at " + url + " got no answer.");
    }
    IdentityAnswer answer{response.StatusCode, std::nullopt};
    // Parsing without exceptions lets an answer that is not JSON, such as an HTML page sent with
    // status 502, reach Adopt, which then reports the status and not a parse error.
    auto parsed = json::parse(response.Body, nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object())
        answer.Body = std::move(parsed);
    co_return answer;
}

// A sign-in answer adopted as the current identity; throws when it is not one. True when the session to
// keep changed with it.
bool Adopt(PlayerAuthentication::State& state, const IdentityAnswer& answer, const std::string& operation) {
    if (answer.StatusCode != 200) {
        std::string message = answer.Body ? StringOf(*answer.Body, "message") : std::string();
        throw PlatformException("platform identity service refused " + operation + " with status " +
                                std::to_string(answer.StatusCode) + (message.empty() ? "" : ": " + message) +
                                ".");
    }
    // Without a body the empty object stands in, so the field checks below report an incomplete
    // identity. The const reference keeps that temporary alive.
    const json& body = answer.Body ? *answer.Body : json::object();
    auto playerId = StringOf(body, "playerId");
    auto accessToken = StringOf(body, "accessToken");
    auto sessionToken = StringOf(body, "sessionToken");
    auto expiresIn = body.find("expiresIn");
    // All fields are checked before the state is touched, so a refused or incomplete answer leaves
    // the previous identity whole.
    if (playerId.empty() || accessToken.empty() || sessionToken.empty() || expiresIn == body.end() ||
        !expiresIn->is_number_integer())
        throw PlatformException("platform identity service answered " + operation +
                                " with an incomplete identity.");
    // Must be worked out before the assignments below, after which the two sides would be equal.
    bool sessionChanged = sessionToken != state.SessionToken || playerId != state.SessionPlayerId;
    state.PlayerId = playerId;
    state.AccessToken = accessToken;
    state.SessionToken = sessionToken;
    state.SessionPlayerId = playerId;
    // Counted from the arrival of the answer by the local clock. With expiresIn 3600, IsSignedIn
    // turns false after 3540 seconds because of its margin of 60.
    state.AccessTokenExpiresAt = Engine::Time::UtcNow() + std::chrono::seconds(expiresIn->get<long long>());
    state.SignedIn = true;
    return sessionChanged;
}

} // namespace

namespace Internal {

CoreState& Core() {
    static CoreState core;
    return core;
}

std::unique_ptr<PlayerAuthentication> NewAuthentication(const PlatformSettings& settings) {
    auto state = std::make_shared<PlayerAuthentication::State>();
    // Set before LoadSession, which builds the file's path from the data folder.
    state->Settings = settings;
    LoadSession(*state);
    return std::make_unique<PlayerAuthentication>(std::move(state));
}

} // namespace Internal

PlayerAuthentication& PlayerAuthentication::Instance() {
    auto& core = Internal::Core();
    if (!core.Authentication)
        throw PlatformException("platform services are not initialized.");
    return *core.Authentication;
}

bool PlayerAuthentication::IsSignedIn() const {
    return _state->SignedIn &&
           Engine::Time::UtcNow() + std::chrono::seconds(ExpiryMarginSeconds) < _state->AccessTokenExpiresAt;
}

std::string PlayerAuthentication::PlayerId() const {
    return _state->PlayerId;
}

std::string PlayerAuthentication::AccessToken() const {
    return _state->AccessToken;
}

Engine::Task<void> PlayerAuthentication::SignInAnonymouslyAsync() {
    auto state = _state; // the identity this sign-in belongs to, even if the core is initialised again
    // Refers into the State, which the local shared pointer above keeps alive across the awaits.
    const auto& endpoint = state->Settings.IdentityEndpoint;
    if (!state->SessionToken.empty()) {
        json resume = {{"sessionToken", state->SessionToken}};
        std::string url = endpoint + "/v1/session";
        auto resumed = co_await PostIdentity(std::move(url), std::move(resume));
        // Only 401 falls through to a new player. A 503, for example, goes to Adopt, which throws
        // and keeps the session, so a later call can resume the same player.
        if (resumed.StatusCode != 401) {
            if (Adopt(*state, resumed, "the session"))
                co_await SaveSessionAsync(*state);
            co_return;
        }
        Engine::Debug::Log(
            "platform: the identity service no longer knows this installation's session; signing "
            "in as a new anonymous player.");
    }
    std::string url = endpoint + "/v1/anonymous";
    json empty = json::object();
    auto created = co_await PostIdentity(std::move(url), std::move(empty));
    if (Adopt(*state, created, "the anonymous sign-in"))
        co_await SaveSessionAsync(*state);
}

} // namespace Sdk::Platform
