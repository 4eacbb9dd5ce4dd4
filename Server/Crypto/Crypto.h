#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Server {

// Random values, encodings and hashes the backend's tokens and store rely on (OpenSSL underneath).
class Crypto {
public:
    // Bytes from the operating system's secure generator; throws when it fails.
    static std::string RandomBytes(std::size_t count);
    // An opaque token of `byteCount` random bytes, base64url without padding.
    static std::string RandomToken(std::size_t byteCount);
    // `length` characters drawn uniformly from A-Z, a-z, 0-9.
    static std::string RandomAlphanumeric(std::size_t length);
    // A random (version 4) UUID in its usual lower-case text form.
    static std::string NewUuid();

    static std::string Base64UrlEncode(std::string_view bytes);
    // Canonical base64url only, as Base64UrlEncode writes it: no padding, leftover bits zero. Any
    // other spelling is nullopt, so a value decodes from exactly one text.
    static std::optional<std::string> Base64UrlDecode(std::string_view text);

    static std::string Sha256(std::string_view data);
    static std::string Sha256Hex(std::string_view data);
    // Key under which a bearer secret (session, refresh token) is stored: never the secret itself.
    static std::string TokenKey(std::string_view token) { return Sha256Hex(token); }

    // Salted PBKDF2-SHA256, stored as "pbkdf2-sha256$iterations$salt$hash".
    // Sign-up passwords are never needed again (logins use the custom challenge), but are kept hashed.
    static std::string HashPassword(std::string_view password);
};

} // namespace Server
