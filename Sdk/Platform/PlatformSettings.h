#pragma once
// What every platform service is made with, and how a platform service fails: the ground of the
// module, beneath the core that initialises the services.
#include "Engine/Core/Error.h"

#include <string>

namespace Sdk::Platform {

struct PlatformSettings {
    std::string IdentityEndpoint; // "https://identity.example.com"
    std::string DataFolder;
};

// A platform service failed (settings, identity service, files).
class PlatformException : public Engine::Error {
public:
    using Engine::Error::Error;
};

} // namespace Sdk::Platform
