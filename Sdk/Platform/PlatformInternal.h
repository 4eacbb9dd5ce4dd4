#pragma once
// What the platform core and its services share inside the module.
#include "Sdk/Platform/PlatformSettings.h"

#include <memory>

namespace Sdk::Platform {
class PlayerAuthentication;
}

namespace Sdk::Platform::Internal {

struct CoreState {
    PlatformSettings Settings;
    std::unique_ptr<PlayerAuthentication> Authentication;
};

CoreState& Core();
std::unique_ptr<PlayerAuthentication> NewAuthentication(const PlatformSettings& settings);

} // namespace Sdk::Platform::Internal
