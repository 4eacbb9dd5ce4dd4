#pragma once
// PlayerAuthentication: the platform's player identity, signed in anonymously.
//
// - The installation's identity is a session kept in the data folder ("platform/session.json",
//   owner-only, replaced atomically), so the player id stays the same across launches. The first
//   sign-in of an installation creates the identity (POST <identity>/v1/anonymous); later ones resume
//   it (POST <identity>/v1/session). A session the identity service no longer knows (401) starts a
//   new anonymous identity and says so in the log; any other failure leaves the identity as it was.
// - The access token is a short-lived signed token a server can verify. Signed in means holding one
//   that is still valid for a minute; an older one counts as signed out, so the next sign-in renews it
//   through the session (same player id).
// - No token or session is ever logged. Tasks resume on the main thread.
#include "Engine/Core/Task.h"
#include "Engine/Core/Time.h"
#include "Sdk/Platform/PlatformSettings.h"

#include <memory>
#include <string>

namespace Sdk::Platform {

class PlayerAuthentication {
public:
    static constexpr const char* SessionFile = "platform/session.json";
    static constexpr int ExpiryMarginSeconds = 60;

    // The service of the initialised core; throws PlatformException before PlatformCore is initialised.
    static PlayerAuthentication& Instance();

    bool IsSignedIn() const;
    Engine::Task<void> SignInAnonymouslyAsync();
    std::string PlayerId() const;
    std::string AccessToken() const;

    struct State;
    explicit PlayerAuthentication(std::shared_ptr<State> state) : _state(std::move(state)) {}

private:
    std::shared_ptr<State> _state;
};

} // namespace Sdk::Platform
