/*
 * Fills the process-wide core state from the settings and answers whether that has happened. The
 * overload without arguments gathers the settings and passes them to the other, which stores them
 * and then creates the player authentication. The presence of that object is what counts as
 * initialised.
 */
#include "Sdk/Platform/PlatformCore.h"

#include "Engine/Core/Application.h"
#include "Engine/Core/Configuration.h"
#include "Sdk/Platform/PlatformInternal.h"
#include "Sdk/Platform/PlayerAuthentication.h"

namespace Sdk::Platform {

Engine::Task<void> PlatformCore::InitializeAsync() {
    PlatformSettings settings;
    try {
        settings.IdentityEndpoint = Engine::Configuration::GetString("platform.identityEndpoint");
        settings.DataFolder = Engine::Application::PersistentDataPath();
    } catch (...) {
        std::throw_with_nested(PlatformException("platform settings are incomplete."));
    }
    co_await InitializeAsync(std::move(settings));
}

Engine::Task<void> PlatformCore::InitializeAsync(PlatformSettings settings) {
    if (settings.IdentityEndpoint.empty())
        throw PlatformException("platform identity endpoint is not set.");
    // Request paths are appended with their own leading slash, so a base ending in "/" would give
    // "//v1/session".
    while (!settings.IdentityEndpoint.empty() && settings.IdentityEndpoint.back() == '/')
        settings.IdentityEndpoint.pop_back();
    Internal::Core().Settings = settings;
    // Destroys any earlier PlayerAuthentication, so a reference taken from Instance() must not be
    // kept across this.
    Internal::Core().Authentication = Internal::NewAuthentication(settings);
    co_return;
}

bool PlatformCore::IsInitialized() {
    return Internal::Core().Authentication != nullptr;
}

const PlatformSettings& PlatformCore::Settings() {
    if (!IsInitialized())
        throw PlatformException("platform services are not initialized.");
    return Internal::Core().Settings;
}

} // namespace Sdk::Platform
