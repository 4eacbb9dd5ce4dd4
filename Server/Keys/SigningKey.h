#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

struct evp_pkey_st;

namespace Server {

// An RSA key pair that signs and verifies RS256 (RSASSA-PKCS1-v1_5 with SHA-256), kept as a PEM
// file in the data folder so tokens outlive a restart. Safe to use from several threads at once.
class SigningKey {
public:
    // Reads the key from `pemFile`, or makes a new 2048-bit key and writes it there. The file is the
    // owner's alone, also when it was made earlier with a wider mode.
    explicit SigningKey(const std::filesystem::path& pemFile);
    ~SigningKey();
    SigningKey(const SigningKey&) = delete;
    SigningKey& operator=(const SigningKey&) = delete;

    std::string Sign(std::string_view data) const;
    bool Verify(std::string_view data, std::string_view signature) const;

    // Names the key in a token header ("kid") and in the published key set.
    const std::string& KeyId() const { return _keyId; }
    // The public key as a JSON Web Key, as published under /.well-known/jwks.json.
    nlohmann::json PublicJwk() const;

private:
    evp_pkey_st* _key = nullptr;
    std::string _keyId;
};

} // namespace Server
