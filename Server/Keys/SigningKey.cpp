/*
 * Loads or creates an RSA key, derives an id from its public half, and signs and verifies through
 * OpenSSL. The constructor sets all the state; afterwards the methods only read it, and Sign and
 * Verify make a digest context per call, so concurrent calls share no changing data. The key is
 * held as a raw pointer, so each failure path before construction completes has to free it by
 * hand.
 */
#include "Server/Keys/SigningKey.h"

#include "Server/Crypto/Crypto.h"
#include "Server/Store/DataFile.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <stdexcept>
#include <vector>

namespace Server {

namespace {

constexpr unsigned RsaBits = 2048;

struct MdContextDeleter {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using MdContext = std::unique_ptr<EVP_MD_CTX, MdContextDeleter>;

// The null cipher and passphrase arguments write the PEM unencrypted, so LoadOrGenerate can read
// it back without a passphrase.
std::string PrivatePem(EVP_PKEY* key) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        throw std::runtime_error("cannot encode signing key");
    }
    // `data` points into the BIO's own buffer, so the text is copied out before the BIO is freed
    // on return.
    char* data = nullptr;
    long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(length));
}

std::string BigNumberParameter(const EVP_PKEY* key, const char* name) {
    // Starting from null makes OpenSSL allocate the number, which is then ours to free.
    BIGNUM* number = nullptr;
    if (EVP_PKEY_get_bn_param(key, name, &number) != 1) {
        throw std::runtime_error("cannot read signing key");
    }
    // The bytes are big-endian with no leading zeros, the form a JWK needs: an exponent of 65537
    // gives the three bytes 01 00 01.
    std::string bytes(static_cast<std::size_t>(BN_num_bytes(number)), '\0');
    BN_bn2bin(number, reinterpret_cast<unsigned char*>(bytes.data()));
    BN_free(number);
    return bytes;
}

// The caller owns the returned key. A file that is there but holds no RSA key throws and is left
// as it is; only an absent one leads to a new key.
EVP_PKEY* LoadOrGenerate(const std::filesystem::path& pemFile) {
    DataFile::RestrictToOwner(pemFile);
    EVP_PKEY* key = nullptr;
    if (auto pem = DataFile::Read(pemFile)) {
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(
            BIO_new_mem_buf(pem->data(), static_cast<int>(pem->size())), BIO_free);
        key = PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr);
        if (!key || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) {
            // Freeing null does nothing, so this serves both a failed parse and a key of another
            // type.
            EVP_PKEY_free(key);
            throw std::runtime_error("not an RSA private key: " + pemFile.string());
        }
    } else {
        key = EVP_RSA_gen(RsaBits);
        if (!key) {
            throw std::runtime_error("cannot generate signing key");
        }
        try {
            // The new key is stored before anyone can sign with it; if that fails, it is freed and
            // the error passed on.
            DataFile::WriteAtomically(pemFile, PrivatePem(key), true);
        } catch (...) {
            EVP_PKEY_free(key);
            throw;
        }
    }
    return key;
}

} // namespace

SigningKey::SigningKey(const std::filesystem::path& pemFile) : _key(LoadOrGenerate(pemFile)) {
    unsigned char* der = nullptr;
    int length = i2d_PUBKEY(_key, &der);
    if (length <= 0) {
        // A constructor that throws never reaches the destructor, so the key is released here.
        EVP_PKEY_free(_key);
        throw std::runtime_error("cannot encode public key");
    }
    // The id is a hash of the public key's DER form, so the same key file gives the same id after
    // a restart.
    _keyId = Crypto::Base64UrlEncode(Crypto::Sha256(
        std::string_view(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length))));
    OPENSSL_free(der);
}

SigningKey::~SigningKey() {
    EVP_PKEY_free(_key);
}

std::string SigningKey::Sign(std::string_view data) const {
    MdContext ctx(EVP_MD_CTX_new());
    std::size_t length = 0;
    // The call with a null buffer only asks for the room needed, 256 bytes for a 2048-bit key; the
    // second call signs and sets the length actually used.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, _key) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(data.data()),
                       data.size()) != 1) {
        throw std::runtime_error("cannot sign token");
    }
    std::string signature(length, '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1) {
        throw std::runtime_error("cannot sign token");
    }
    signature.resize(length);
    return signature;
}

bool SigningKey::Verify(std::string_view data, std::string_view signature) const {
    MdContext ctx(EVP_MD_CTX_new());
    // OpenSSL reports a mismatch as 0 and some errors as negative numbers, so only an exact 1
    // counts as valid.
    return ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, _key) == 1 &&
           EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(), reinterpret_cast<const unsigned char*>(data.data()),
                            data.size()) == 1;
}

nlohmann::json SigningKey::PublicJwk() const {
    return {{"kty", "RSA"},
            {"alg", "RS256"},
            {"use", "sig"},
            {"kid", _keyId},
            {"n", Crypto::Base64UrlEncode(BigNumberParameter(_key, OSSL_PKEY_PARAM_RSA_N))},
            {"e", Crypto::Base64UrlEncode(BigNumberParameter(_key, OSSL_PKEY_PARAM_RSA_E))}};
}

} // namespace Server
