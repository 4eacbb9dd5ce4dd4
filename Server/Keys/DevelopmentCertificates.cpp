/*
 * Keeps two certificate pairs in one folder, the CA's and the server's, and replaces a pair only
 * when it no longer passes its checks. The CA is settled first because it judges the stored server
 * pair and signs a new one, so replacing the CA also replaces the server pair. Nothing is
 * remembered between calls: each call to Ensure decides from the files alone.
 */
#include "Server/Keys/DevelopmentCertificates.h"

#include "Server/Crypto/CertificateAuthority.h"
#include "Server/Store/DataFile.h"

namespace Server {

namespace {

constexpr std::chrono::hours OneDay{24};
constexpr std::chrono::seconds CaLifetime = 3650 * OneDay;
constexpr std::chrono::seconds ServerLifetime = 825 * OneDay;
// Life a stored certificate must still have to be kept; a server certificate made for 825 days is
// thus due from about day 795.
constexpr std::chrono::seconds RenewBefore = 30 * OneDay;

// Half a pair is of no use: one missing file gives nullopt, just as two do, and Ensure then makes
// both anew.
std::optional<CertificateAuthority::Pem> ReadPair(const std::filesystem::path& certificate,
                                                  const std::filesystem::path& key) {
    auto certificateText = DataFile::Read(certificate);
    auto keyText = DataFile::Read(key);
    if (!certificateText || !keyText) {
        return std::nullopt;
    }
    return CertificateAuthority::Pem{*certificateText, *keyText};
}

// The key goes first, so a failure there throws before the certificate is touched.
void WritePair(const CertificateAuthority::Pem& pem, const std::filesystem::path& certificate,
               const std::filesystem::path& key) {
    DataFile::WriteAtomically(key, pem.Key, true);
    DataFile::WriteAtomically(certificate, pem.Certificate, false);
}

} // namespace

DevelopmentCertificates::Files DevelopmentCertificates::Ensure(const std::filesystem::path& folder,
                                                               const std::string& domain) {
    std::filesystem::create_directories(folder);
    DataFile::RestrictToOwner(folder);
    Files files{folder / "ca.pem", folder / "server.pem", folder / "server-key.pem"};
    std::filesystem::path caKeyFile = folder / "ca-key.pem";
    DataFile::RestrictToOwner(caKeyFile);
    DataFile::RestrictToOwner(files.ServerKey);

    // A CA from before name constraints, or one that may not sign for this domain, is replaced.
    auto stored = ReadPair(files.CaCertificate, caKeyFile);
    std::optional<CertificateAuthority> ca = stored ? CertificateAuthority::FromPem(*stored) : std::nullopt;
    bool caKept = ca && ca->IsValidFor(RenewBefore) && ca->Permits(domain);
    if (!caKept) {
        ca = CertificateAuthority::Create("Tessary Development CA", CaLifetime, PermittedDomains(domain));
        WritePair(ca->ToPem(), files.CaCertificate, caKeyFile);
    }

    auto server = ReadPair(files.ServerCertificate, files.ServerKey);
    // The tests run left to right: a new CA forces a new pair, and `server` is dereferenced only
    // once it is known to be there. The name checked is one that the wildcard covers. A wildcard
    // does not match the bare domain, so Issue is given both.
    if (!caKept || !server || !ca->HasIssued(*server, "selection." + domain, RenewBefore)) {
        WritePair(ca->Issue({"*." + domain, domain}, {}, ServerLifetime), files.ServerCertificate,
                  files.ServerKey);
    }
    return files;
}

std::vector<std::string> DevelopmentCertificates::PermittedDomains(const std::string& domain) {
    return {domain, "localhost", "test"};
}

} // namespace Server
