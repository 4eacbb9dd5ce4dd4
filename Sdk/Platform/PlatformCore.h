#pragma once
// PlatformCore: the platform service core, which every platform service needs initialised first. The
// module's entry; the player identity is PlayerAuthentication.
//
// The settings come from the configuration profile ("platform.identityEndpoint", the identity
// service's base address) and the app's persistent data folder, where the platform keeps its files.
// Initialising again (a new run in the same process) starts from those settings afresh.
#include "Engine/Core/Task.h"
#include "Sdk/Platform/PlatformSettings.h"

namespace Sdk::Platform {

class PlatformCore {
public:
    // Completes when the core is ready; fails with PlatformException when its settings are missing.
    static Engine::Task<void> InitializeAsync();
    static Engine::Task<void> InitializeAsync(PlatformSettings settings);
    static bool IsInitialized();
    // Throws PlatformException before initialisation.
    static const PlatformSettings& Settings();
};

} // namespace Sdk::Platform
