/*
 * Keeps a development CA and a server certificate signed by it as PEM files in one folder, and
 * makes anew whichever is no longer usable. Ensure settles the CA first, because the server
 * certificate is verified against and signed with that CA's key; a new CA therefore brings a new
 * server certificate. MakeCertificate fills in the common fields, AddExtension adds the rest, and
 * X509_sign comes last since the signature covers everything set before it.
 */
#include "Server/DevelopmentCertificates.h"

#include "Server/DataFile.h"

#include <memory>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdexcept>

namespace Server {

namespace {

// Durations are in seconds, the unit X509_gmtime_adj takes. The longest, 3650 days, is 315,360,000
// and still fits a 32-bit long.
constexpr long OneDay = 24 * 60 * 60;
constexpr long CaLifetime = 3650 * OneDay;
constexpr long ServerLifetime = 825 * OneDay;
constexpr long RenewBefore = 30 * OneDay;

// One overload for each OpenSSL type lets a single deleter serve every unique_ptr here.
struct Deleter {
    void operator()(X509* p) const { X509_free(p); }
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(BIO* p) const { BIO_free(p); }
    void operator()(BIGNUM* p) const { BN_free(p); }
    void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
};
using Certificate = std::unique_ptr<X509, Deleter>;
using Key = std::unique_ptr<EVP_PKEY, Deleter>;
using Bio = std::unique_ptr<BIO, Deleter>;

void Check(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(std::string("cannot make development certificate: ") + what);
    }
}

// The BIO reads the caller's text in place without copying it, so `text` must outlive the returned
// object.
Bio MemoryOf(const std::string& text) {
    return Bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
}

// A null result stands for a file that gave no text as well as for text that is not a certificate;
// Ensure answers both by making a new one.
Certificate ReadCertificate(const std::filesystem::path& file) {
    auto pem = DataFile::Read(file);
    if (!pem) {
        return nullptr;
    }
    Bio bio = MemoryOf(*pem);
    return Certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

Key ReadKey(const std::filesystem::path& file) {
    auto pem = DataFile::Read(file);
    if (!pem) {
        return nullptr;
    }
    Bio bio = MemoryOf(*pem);
    return Key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
}

std::string TextOf(BIO* bio) {
    char* data = nullptr;
    // The pointer leads into the BIO's own buffer, so the text is copied out before the caller
    // frees the BIO.
    long length = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<std::size_t>(length));
}

std::string CertificatePem(X509* certificate) {
    Bio bio(BIO_new(BIO_s_mem()));
    Check(bio && PEM_write_bio_X509(bio.get(), certificate) == 1, "encoding");
    return TextOf(bio.get());
}

std::string KeyPem(EVP_PKEY* key) {
    Bio bio(BIO_new(BIO_s_mem()));
    // With no cipher given, the key is written unencrypted and loads without a passphrase.
    Check(bio && PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
          "encoding");
    return TextOf(bio.get());
}

void AddExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Values such as "hash" and "keyid:always" are worked out from the certificates in this
    // context: the subject's key and the issuer's key identifier.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    std::unique_ptr<X509_EXTENSION, Deleter> extension(
        X509V3_EXT_nconf_nid(nullptr, &context, nid, value.c_str()));
    // X509_add_ext appends a copy, so the unique_ptr still frees the original.
    Check(extension && X509_add_ext(certificate, extension.get(), -1) == 1, "extension");
}

// An unsigned certificate for `key` named `commonName`, issued by `issuer` (itself when null).
Certificate MakeCertificate(EVP_PKEY* key, const std::string& commonName, long lifetime, X509* issuer) {
    Certificate certificate(X509_new());
    Check(certificate != nullptr, "allocation");
    // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(certificate.get(), 2);
    std::unique_ptr<BIGNUM, Deleter> serial(BN_new());
    // 127 random bits keep the serial number positive and within 16 bytes, and make a repeat under
    // the same CA practically impossible.
    Check(serial && BN_rand(serial.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1 &&
              BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(certificate.get())) != nullptr,
          "serial number");
    // Validity starts a day in the past, so a client whose clock runs somewhat behind still
    // accepts a new certificate.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -OneDay);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), lifetime);
    X509_set_pubkey(certificate.get(), key);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Tessary local backend"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    X509* signer = issuer ? issuer : certificate.get();
    // For a self-signed certificate this copies its own subject, so the name entries must already
    // be in place.
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(signer));
    // The subject key identifier has to come first: in a self-signed certificate the authority key
    // identifier is read from it.
    AddExtension(certificate.get(), signer, NID_subject_key_identifier, "hash");
    AddExtension(certificate.get(), signer, NID_authority_key_identifier, "keyid:always");
    return certificate;
}

// False once 30 days or fewer remain: 31 days left passes, 29 does not. X509_cmp_time returns 0
// for a time it cannot read, which also counts as not current.
bool IsCurrent(X509* certificate) {
    time_t renewAt = time(nullptr) + RenewBefore;
    return X509_cmp_time(X509_get0_notAfter(certificate), &renewAt) > 0;
}

} // namespace

DevelopmentCertificates::Files DevelopmentCertificates::Ensure(const std::filesystem::path& folder,
                                                               const std::string& domain) {
    std::filesystem::create_directories(folder);
    Files files{folder / "ca.pem", folder / "server.pem", folder / "server-key.pem"};
    // This path is not part of Files, so callers are not handed the location of the signing key.
    std::filesystem::path caKeyFile = folder / "ca-key.pem";

    Certificate ca = ReadCertificate(files.CaCertificate);
    Key caKey = ReadKey(caKeyFile);
    bool caUsable = ca && caKey && X509_check_private_key(ca.get(), caKey.get()) == 1 && IsCurrent(ca.get());
    if (!caUsable) {
        caKey = Key(EVP_EC_gen("P-256"));
        Check(caKey != nullptr, "key");
        ca = MakeCertificate(caKey.get(), "Tessary Development CA", CaLifetime, nullptr);
        // pathlen:0 lets this CA sign server certificates but no further CAs beneath it.
        AddExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
        AddExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
        Check(X509_sign(ca.get(), caKey.get(), EVP_sha256()) > 0, "signature");
        // If the process ends between these two writes, the key and certificate on disk do not
        // match; the X509_check_private_key test above then has both made anew on the next run.
        DataFile::WriteAtomically(caKeyFile, KeyPem(caKey.get()), true);
        DataFile::WriteAtomically(files.CaCertificate, CertificatePem(ca.get()), false);
    }

    Certificate server = ReadCertificate(files.ServerCertificate);
    Key serverKey = ReadKey(files.ServerKey);
    // Any one-label host under the domain would do to test the wildcard. A certificate left from
    // another domain fails this match and is replaced.
    std::string sampleHost = "selection." + domain;
    // caUsable keeps its value from before the CA was remade, so a new CA rules out the old server
    // certificate at once.
    bool serverUsable = caUsable && server && serverKey &&
                        X509_check_private_key(server.get(), serverKey.get()) == 1 &&
                        X509_verify(server.get(), caKey.get()) == 1 && IsCurrent(server.get()) &&
                        X509_check_host(server.get(), sampleHost.c_str(), sampleHost.size(), 0, nullptr) == 1;
    if (!serverUsable) {
        serverKey = Key(EVP_EC_gen("P-256"));
        Check(serverKey != nullptr, "key");
        server = MakeCertificate(serverKey.get(), "*." + domain, ServerLifetime, ca.get());
        AddExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(server.get(), ca.get(), NID_key_usage, "critical,digitalSignature");
        AddExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
        // Clients match host names against this list. The wildcard covers exactly one label, so
        // the bare domain needs its own entry.
        AddExtension(server.get(), ca.get(), NID_subject_alt_name, "DNS:*." + domain + ",DNS:" + domain);
        Check(X509_sign(server.get(), caKey.get(), EVP_sha256()) > 0, "signature");
        DataFile::WriteAtomically(files.ServerKey, KeyPem(serverKey.get()), true);
        DataFile::WriteAtomically(files.ServerCertificate, CertificatePem(server.get()), false);
    }
    return files;
}

} // namespace Server
