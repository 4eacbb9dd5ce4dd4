#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace Server {

// The local backend's TLS identity: a development CA (the one certificate a client must trust) and a
// server certificate for *.<domain> signed by it, kept as PEM files in the data folder. Made on first
// use, reused later; the server certificate is made anew when its domain changes or it nears expiry,
// the CA when it nears expiry or may not sign for the domain.
class DevelopmentCertificates {
public:
    struct Files {
        std::filesystem::path CaCertificate;
        std::filesystem::path ServerCertificate;
        std::filesystem::path ServerKey;
    };

    // `domain` must already be a checked DNS name (see LocalBackend).
    static Files Ensure(const std::filesystem::path& folder, const std::string& domain);
    // What the CA may sign for: the domain, and the names set aside for local use (localhost and
    // test, RFC 6761), so moving between local domains keeps the CA that clients already trust.
    static std::vector<std::string> PermittedDomains(const std::string& domain);
};

} // namespace Server
