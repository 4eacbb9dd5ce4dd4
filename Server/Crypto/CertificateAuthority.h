#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Server {

// A certificate authority of our own (P-256 keys, SHA-256 signatures) and the server certificates it
// signs. Its name constraints allow only the domains it was made for (each with its subdomains) and
// loopback addresses, so its key, if it leaked, could not vouch for any other site. The local
// backend's development CA and the tests' throw-away CAs are both made here.
class CertificateAuthority {
public:
    // A certificate and its private key, as PEM text.
    struct Pem {
        std::string Certificate;
        std::string Key;
    };

    static CertificateAuthority Create(const std::string& commonName, std::chrono::seconds lifetime,
                                       const std::vector<std::string>& permittedDomains);
    // nullopt when either part does not parse or they do not belong together.
    static std::optional<CertificateAuthority> FromPem(const Pem& pem);

    CertificateAuthority(CertificateAuthority&&) noexcept;
    CertificateAuthority& operator=(CertificateAuthority&&) noexcept;
    ~CertificateAuthority();

    Pem ToPem() const;
    // Still valid `margin` from now.
    bool IsValidFor(std::chrono::seconds margin) const;
    // Its name constraints allow `domain` and its subdomains.
    bool Permits(const std::string& domain) const;

    // A new key and a server certificate for `dnsNames` (wildcards allowed) and `ipAddresses`.
    Pem Issue(const std::vector<std::string>& dnsNames, const std::vector<std::string>& ipAddresses,
              std::chrono::seconds lifetime) const;
    // `server` verifies against this authority alone for `host`, its key matches, and it is still
    // valid `margin` from now.
    bool HasIssued(const Pem& server, const std::string& host, std::chrono::seconds margin) const;

private:
    struct Parts;
    explicit CertificateAuthority(std::unique_ptr<Parts> parts);

    std::unique_ptr<Parts> _parts;
};

} // namespace Server
