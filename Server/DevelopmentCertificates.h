#pragma once

#include <filesystem>
#include <string>

namespace Server {

// The local backend's TLS identity: a development CA (the one certificate a client must trust) and a
// server certificate for *.<domain> signed by it, kept as PEM files in the data folder. Made on first
// use, reused later; the server certificate is made anew when its domain changes or it nears expiry.
class DevelopmentCertificates {
public:
    struct Files {
        std::filesystem::path CaCertificate;
        std::filesystem::path ServerCertificate;
        std::filesystem::path ServerKey;
    };

    // `domain` must already be a checked DNS name (see LocalBackend).
    static Files Ensure(const std::filesystem::path& folder, const std::string& domain);
};

} // namespace Server
