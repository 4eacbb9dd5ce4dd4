/*
 * Creates a certificate authority and a server certificate signed by it, and writes them as PEM
 * files into a fresh temporary folder. The folder lives as long as the object, so the paths it
 * hands out must not be used afterwards.
 */
#include "tests/data/TestCertificates.h"

#include "Engine/Core/Files.h"
#include "Server/Crypto/CertificateAuthority.h"
#include "tests/support/TestRuntime.h"

#include <filesystem>

namespace Tests::Data {

namespace {

constexpr std::chrono::hours Week{7 * 24};

} // namespace

TestCertificates::TestCertificates(const std::vector<std::string>& names) : _dir(MakeTempDir("tessary-tls")) {
    // The CA may sign for the names' domains only (a wildcard's base stands for it).
    std::vector<std::string> domains;
    for (const std::string& name : names) {
        // "*.example.test" becomes "example.test"; a plain name is taken whole.
        domains.push_back(name.rfind("*.", 0) == 0 ? name.substr(2) : name);
    }
    auto ca = Server::CertificateAuthority::Create("Tessary Test CA", Week, domains);
    auto server = ca.Issue(names, {"127.0.0.1"}, Week);

    _caFile = _dir + "/ca.pem";
    _certFile = _dir + "/server.pem";
    _keyFile = _dir + "/server.key";
    // Only the authority's certificate is written, not its key, so nothing more can be signed from
    // these files.
    Engine::Files::WriteAllText(_caFile, ca.ToPem().Certificate);
    Engine::Files::WriteAllText(_certFile, server.Certificate);
    Engine::Files::WriteAllText(_keyFile, server.Key);
}

TestCertificates::~TestCertificates() {
    std::error_code ec;
    // The overload with an error code reports a failed delete there instead of throwing from a
    // destructor.
    std::filesystem::remove_all(_dir, ec);
}

} // namespace Tests::Data
