/*
 * Runs a small certificate authority on OpenSSL: it makes a self-signed CA limited to given
 * domains and loopback, and signs server certificates with it. Create makes a new authority and
 * FromPem restores one that ToPem wrote out; both end in a Parts holding the certificate and its
 * matching private key. Issue and HasIssued are counterparts, the second checking a stored server
 * certificate against this CA. Certificates are built in a fixed order, with names and extensions
 * first and the signature last. Failures while making or encoding a certificate throw, whereas
 * unreadable input gives an empty or false result.
 */
#include "Server/Crypto/CertificateAuthority.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>
#include <stdexcept>

namespace Server {

namespace {

constexpr long OneDay = 24 * 60 * 60;
// Loopback in both families, as name constraints write them (address/mask).
constexpr const char* LoopbackConstraints =
    "permitted;IP:127.0.0.0/255.0.0.0,permitted;IP:::1/ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff";

// One deleter serves every OpenSSL type here, as the pointer type picks the overload and with it
// the matching free function.
struct Deleter {
    void operator()(X509* p) const { X509_free(p); }
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(BIO* p) const { BIO_free(p); }
    void operator()(BIGNUM* p) const { BN_free(p); }
    void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
    void operator()(NAME_CONSTRAINTS* p) const { NAME_CONSTRAINTS_free(p); }
    void operator()(X509_STORE* p) const { X509_STORE_free(p); }
    void operator()(X509_STORE_CTX* p) const { X509_STORE_CTX_free(p); }
};
using Certificate = std::unique_ptr<X509, Deleter>;
using Key = std::unique_ptr<EVP_PKEY, Deleter>;
using Bio = std::unique_ptr<BIO, Deleter>;

void Check(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(std::string("cannot make certificate: ") + what);
    }
}

// The BIO reads the string's own memory without copying it, so the text must outlive the returned
// Bio.
Bio MemoryOf(const std::string& text) {
    return Bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
}

// Returns null when the text holds no readable certificate; callers test for that instead of
// catching an exception.
Certificate ParseCertificate(const std::string& pem) {
    Bio bio = MemoryOf(pem);
    return Certificate(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

Key ParseKey(const std::string& pem) {
    Bio bio = MemoryOf(pem);
    return Key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

// The data pointer refers to memory the BIO owns, so the text is copied out before the caller's
// Bio is freed.
std::string TextOf(BIO* bio) {
    char* data = nullptr;
    long length = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<std::size_t>(length));
}

std::string CertificatePem(X509* certificate) {
    Bio bio(BIO_new(BIO_s_mem()));
    Check(bio && PEM_write_bio_X509(bio.get(), certificate) == 1, "encoding");
    return TextOf(bio.get());
}

// With no cipher given, the key is written unencrypted, so whoever holds the text holds the key.
std::string KeyPem(EVP_PKEY* key) {
    Bio bio(BIO_new(BIO_s_mem()));
    Check(bio && PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
          "encoding");
    return TextOf(bio.get());
}

Key NewKey() {
    Key key(EVP_EC_gen("P-256"));
    Check(key != nullptr, "key");
    return key;
}

// The context tells OpenSSL which certificates "hash" and "keyid" refer to. There is no
// configuration database behind it, so a value must be complete in itself and cannot name a
// section. X509_add_ext stores a copy, which is why the extension is still freed here.
void AddExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    std::unique_ptr<X509_EXTENSION, Deleter> extension(
        X509V3_EXT_nconf_nid(nullptr, &context, nid, value.c_str()));
    Check(extension && X509_add_ext(certificate, extension.get(), -1) == 1, "extension");
}

// An unsigned certificate for `key` named `commonName`, issued by `issuer` (itself when null).
Certificate MakeCertificate(EVP_PKEY* key, const std::string& commonName, std::chrono::seconds lifetime,
                            X509* issuer) {
    Certificate certificate(X509_new());
    Check(certificate != nullptr, "allocation");
    // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(certificate.get(), 2);
    std::unique_ptr<BIGNUM, Deleter> serial(BN_new());
    // A serial number must be positive and should not repeat under one issuer. 127 random bits fit
    // in 16 bytes with the sign bit clear.
    Check(serial && BN_rand(serial.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1 &&
              BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(certificate.get())) != nullptr,
          "serial number");
    // Starting a day in the past lets clients whose clocks run behind accept a new certificate.
    // The lifetime still counts from now, so one of 10 days spans 11 in all.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -OneDay);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), lifetime.count());
    X509_set_pubkey(certificate.get(), key);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Tessary"), -1,
                               -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    // For a self-signed certificate the signer is the certificate itself, so its subject must be
    // filled in before it is copied as the issuer name.
    X509* signer = issuer ? issuer : certificate.get();
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(signer));
    // The order matters: "hash" needs the public key set above, and "keyid:always" copies the
    // signer's subject key identifier, which for a self-signed certificate is the one added by
    // this line.
    AddExtension(certificate.get(), signer, NID_subject_key_identifier, "hash");
    AddExtension(certificate.get(), signer, NID_authority_key_identifier, "keyid:always");
    return certificate;
}

// True when the certificate expires later than now plus the margin: with a margin of one day, one
// that ends in 23 hours fails. An expiry time that cannot be read compares as 0 and fails too. The
// start date is not looked at.
bool ValidFor(X509* certificate, std::chrono::seconds margin) {
    time_t at = time(nullptr) + margin.count();
    return X509_cmp_time(X509_get0_notAfter(certificate), &at) > 0;
}

// The parameter is an unsigned char because tolower is undefined for negative values other than
// EOF.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

struct CertificateAuthority::Parts {
    Certificate Cert;
    Key PrivateKey;
};

// These members are defined here, after Parts, because destroying a unique_ptr to it needs the
// complete type.
CertificateAuthority::CertificateAuthority(std::unique_ptr<Parts> parts) : _parts(std::move(parts)) {}
CertificateAuthority::CertificateAuthority(CertificateAuthority&&) noexcept = default;
CertificateAuthority& CertificateAuthority::operator=(CertificateAuthority&&) noexcept = default;
CertificateAuthority::~CertificateAuthority() = default;

// The path length of 0 lets this CA sign server certificates but no further CAs. Each permitted
// domain becomes one DNS constraint ahead of the loopback ranges; with an empty list only those
// ranges are written, and Permits then answers false for every domain.
CertificateAuthority CertificateAuthority::Create(const std::string& commonName,
                                                  std::chrono::seconds lifetime,
                                                  const std::vector<std::string>& permittedDomains) {
    auto parts = std::make_unique<Parts>();
    parts->PrivateKey = NewKey();
    parts->Cert = MakeCertificate(parts->PrivateKey.get(), commonName, lifetime, nullptr);
    X509* ca = parts->Cert.get();
    AddExtension(ca, ca, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
    AddExtension(ca, ca, NID_key_usage, "critical,keyCertSign,cRLSign");
    std::string constraints = "critical,";
    for (const std::string& domain : permittedDomains) {
        constraints += "permitted;DNS:" + domain + ",";
    }
    AddExtension(ca, ca, NID_name_constraints, constraints + LoopbackConstraints);
    // The signature covers all the fields and extensions, so anything added after this point would
    // invalidate it. X509_sign returns the signature's length, hence the test for more than 0.
    Check(X509_sign(ca, parts->PrivateKey.get(), EVP_sha256()) > 0, "signature");
    return CertificateAuthority(std::move(parts));
}

// Empty when either part cannot be parsed or the key does not belong to the certificate. Expiry is
// not checked here; that is what IsValidFor answers.
std::optional<CertificateAuthority> CertificateAuthority::FromPem(const Pem& pem) {
    auto parts = std::make_unique<Parts>();
    parts->Cert = ParseCertificate(pem.Certificate);
    parts->PrivateKey = ParseKey(pem.Key);
    if (!parts->Cert || !parts->PrivateKey ||
        X509_check_private_key(parts->Cert.get(), parts->PrivateKey.get()) != 1) {
        return std::nullopt;
    }
    return CertificateAuthority(std::move(parts));
}

CertificateAuthority::Pem CertificateAuthority::ToPem() const {
    return {CertificatePem(_parts->Cert.get()), KeyPem(_parts->PrivateKey.get())};
}

bool CertificateAuthority::IsValidFor(std::chrono::seconds margin) const {
    return ValidFor(_parts->Cert.get(), margin);
}

// Reads the constraints back from the certificate itself, so it also works for an authority
// restored by FromPem. A certificate without permitted subtrees permits nothing here.
bool CertificateAuthority::Permits(const std::string& domain) const {
    std::unique_ptr<NAME_CONSTRAINTS, Deleter> constraints(static_cast<NAME_CONSTRAINTS*>(
        X509_get_ext_d2i(_parts->Cert.get(), NID_name_constraints, nullptr, nullptr)));
    if (!constraints || !constraints->permittedSubtrees) {
        return false;
    }
    std::string name = Lower(domain);
    for (int i = 0; i < sk_GENERAL_SUBTREE_num(constraints->permittedSubtrees); ++i) {
        GENERAL_NAME* base = sk_GENERAL_SUBTREE_value(constraints->permittedSubtrees, i)->base;
        // The loopback ranges sit in the same list as IP entries and have no DNS name to read.
        if (base->type != GEN_DNS) {
            continue;
        }
        std::string allowed =
            Lower(std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(base->d.dNSName)),
                              static_cast<std::size_t>(ASN1_STRING_length(base->d.dNSName))));
        // Matches the domain itself or a name below it. For "example.com" (11 characters),
        // "play.example.com" (16) is compared from position 4, ".example.com", and matches;
        // "badexample.com" has "d" where the dot must be and does not. The size test keeps the
        // position from wrapping below zero.
        if (name == allowed ||
            (name.size() > allowed.size() &&
             name.compare(name.size() - allowed.size() - 1, std::string::npos, "." + allowed) == 0)) {
            return true;
        }
    }
    return false;
}

// Each call makes a new key, returned only in the result and not kept by the authority. The names
// should lie within the CA's constraints, since the chain check in HasIssued refuses others.
CertificateAuthority::Pem CertificateAuthority::Issue(const std::vector<std::string>& dnsNames,
                                                      const std::vector<std::string>& ipAddresses,
                                                      std::chrono::seconds lifetime) const {
    X509* ca = _parts->Cert.get();
    Key key = NewKey();
    std::string commonName =
        dnsNames.empty() ? (ipAddresses.empty() ? "localhost" : ipAddresses.front()) : dnsNames.front();
    Certificate server = MakeCertificate(key.get(), commonName, lifetime, ca);
    // Clients match the host against these alternative names, so every name and address goes in,
    // including the one used as common name. {"a.test", "b.test"} becomes "DNS:a.test,DNS:b.test".
    std::string names;
    for (const std::string& dns : dnsNames) {
        names += (names.empty() ? "DNS:" : ",DNS:") + dns;
    }
    for (const std::string& ip : ipAddresses) {
        names += (names.empty() ? "IP:" : ",IP:") + ip;
    }
    AddExtension(server.get(), ca, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(server.get(), ca, NID_key_usage, "critical,digitalSignature");
    AddExtension(server.get(), ca, NID_ext_key_usage, "serverAuth");
    AddExtension(server.get(), ca, NID_subject_alt_name, names);
    Check(X509_sign(server.get(), _parts->PrivateKey.get(), EVP_sha256()) > 0, "signature");
    return {CertificatePem(server.get()), KeyPem(key.get())};
}

// Tells whether a stored certificate can still be used for the host: its key must match, it must
// outlast the margin, and it must chain to this CA. The margin applies to the server certificate
// alone; the CA only has to be valid now.
bool CertificateAuthority::HasIssued(const Pem& server, const std::string& host,
                                     std::chrono::seconds margin) const {
    Certificate certificate = ParseCertificate(server.Certificate);
    Key key = ParseKey(server.Key);
    if (!certificate || !key || X509_check_private_key(certificate.get(), key.get()) != 1 ||
        !ValidFor(certificate.get(), margin)) {
        return false;
    }
    std::unique_ptr<X509_STORE, Deleter> store(X509_STORE_new());
    std::unique_ptr<X509_STORE_CTX, Deleter> context(X509_STORE_CTX_new());
    // This CA is the only trust anchor in the store, so a certificate from any other issuer fails.
    // The store takes its own reference, leaving the one in Parts untouched.
    if (!store || !context || X509_STORE_add_cert(store.get(), _parts->Cert.get()) != 1 ||
        X509_STORE_CTX_init(context.get(), store.get(), certificate.get(), nullptr) != 1) {
        return false;
    }
    X509_VERIFY_PARAM* parameters = X509_STORE_CTX_get0_param(context.get());
    // Adds a host check to the verification, with the host treated as a DNS name. It must not be
    // empty, because OpenSSL takes an empty name as no check at all.
    X509_VERIFY_PARAM_set1_host(parameters, host.c_str(), host.size());
    return X509_verify_cert(context.get()) == 1;
}

} // namespace Server
