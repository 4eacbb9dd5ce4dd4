/*
 * Produces random values, text encodings and digests on top of OpenSSL, with binary data held in
 * std::string. RandomBytes is the one source of randomness: tokens, alphanumeric strings, UUIDs
 * and password salts all draw from it, so its exception passes through each of them. Binary
 * results become text through Hex or Base64UrlEncode, which Base64UrlDecode reverses strictly. No
 * state is kept between calls; OpenSSL failures throw, while text that cannot be decoded yields
 * nullopt.
 */
#include "Server/Crypto/Crypto.h"

#include <array>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace Server {

namespace {

// A character's position is its six-bit value. Base64UrlDecode works the same positions out by
// arithmetic ('a' is 26, '0' is 52), so the two must change together.
constexpr std::string_view Base64UrlAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::string_view Alphanumerics = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// HashPassword writes this count into its result, so strings made before a change still name the
// count they were made with.
constexpr int PasswordIterations = 20000;
constexpr std::size_t PasswordSaltBytes = 16;
constexpr std::size_t PasswordHashBytes = 32;

std::string Hex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        // char may be signed: without the cast a byte from 0x80 up would give a negative index.
        const auto c = static_cast<unsigned char>(ch);
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

std::string Pbkdf2(std::string_view password, std::string_view salt, int iterations) {
    std::string out(PasswordHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), static_cast<int>(out.size()),
                          reinterpret_cast<unsigned char*>(out.data())) != 1) {
        throw std::runtime_error("password hashing failed");
    }
    return out;
}

} // namespace

std::string Crypto::RandomBytes(std::size_t count) {
    std::string out(count, '\0');
    // Zero bytes needs no call and gives an empty string. The count is passed on as an int, so it
    // must fit one.
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1) {
        throw std::runtime_error("secure random generator failed");
    }
    return out;
}

std::string Crypto::RandomToken(std::size_t byteCount) {
    return Base64UrlEncode(RandomBytes(byteCount));
}

std::string Crypto::RandomAlphanumeric(std::size_t length) {
    std::string out;
    out.reserve(length);
    // Rejection sampling keeps every character equally likely (62 does not divide 256).
    while (out.size() < length) {
        // Each round draws `length` fresh bytes; the size test below drops the surplus once enough
        // have been accepted.
        for (char ch : RandomBytes(length)) {
            const auto c = static_cast<unsigned char>(ch);
            // 248 is 4 * 62, so bytes 0 to 247 reach each character exactly four times (247 gives
            // index 61, '9'). Bytes 248 to 255 would favour the first eight.
            if (c < 248 && out.size() < length) {
                out.push_back(Alphanumerics[c % Alphanumerics.size()]);
            }
        }
    }
    return out;
}

std::string Crypto::NewUuid() {
    std::string b = RandomBytes(16);
    // The high half of byte 6 is the version: 0xab becomes 0x4b.
    b[6] = static_cast<char>((b[6] & 0x0f) | 0x40);
    // The top two bits of byte 8 become 10, the standard variant, so that group starts with 8, 9,
    // a or b.
    b[8] = static_cast<char>((b[8] & 0x3f) | 0x80);
    std::string h = Hex(b);
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" +
           h.substr(20);
}

std::string Crypto::Base64UrlEncode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    auto at = [&](std::size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[k])); };
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
        out.push_back(Base64UrlAlphabet[(v >> 18) & 63]);
        out.push_back(Base64UrlAlphabet[(v >> 12) & 63]);
        out.push_back(Base64UrlAlphabet[(v >> 6) & 63]);
        out.push_back(Base64UrlAlphabet[v & 63]);
    }
    if (i + 1 == bytes.size()) {
        // One byte left over gives two characters, the last four bits being zero: "M" (0x4d)
        // becomes "TQ".
        unsigned v = at(i) << 16;
        out.push_back(Base64UrlAlphabet[(v >> 18) & 63]);
        out.push_back(Base64UrlAlphabet[(v >> 12) & 63]);
    } else if (i + 2 == bytes.size()) {
        unsigned v = (at(i) << 16) | (at(i + 1) << 8);
        out.push_back(Base64UrlAlphabet[(v >> 18) & 63]);
        out.push_back(Base64UrlAlphabet[(v >> 12) & 63]);
        out.push_back(Base64UrlAlphabet[(v >> 6) & 63]);
    }
    return out;
}

std::optional<std::string> Crypto::Base64UrlDecode(std::string_view text) {
    // A single character beyond a group of four carries six bits, too few for a byte, so no
    // encoded text has such a length.
    if (text.size() % 4 == 1) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(text.size() * 3 / 4);
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z') {
            v = c - 'A';
        } else if (c >= 'a' && c <= 'z') {
            v = c - 'a' + 26;
        } else if (c >= '0' && c <= '9') {
            v = c - '0' + 52;
        } else if (c == '-') {
            v = 62;
        } else if (c == '_') {
            v = 63;
        } else {
            return std::nullopt;
        }
        // Used bits are never cleared; they shift out at the top of the unsigned buffer. Only the
        // lowest `bits` bits are still pending.
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xff));
        }
    }
    // Bits left over must be zero, or one value would have several spellings.
    if ((buffer & ((1u << bits) - 1)) != 0) {
        // "TR" ends here, its four leftover bits being 0001, whereas "TQ" leaves 0000 and decodes
        // to "M".
        return std::nullopt;
    }
    return out;
}

std::string Crypto::Sha256(std::string_view data) {
    std::array<unsigned char, 32> digest{};
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("sha-256 failed");
    }
    return std::string(reinterpret_cast<const char*>(digest.data()), length);
}

std::string Crypto::Sha256Hex(std::string_view data) {
    return Hex(Sha256(data));
}

// A fresh salt makes two hashes of the same password differ, so a comparison has to take salt and
// count from the stored string. '$' is not in the base64url alphabet, so the fields split
// unambiguously.
std::string Crypto::HashPassword(std::string_view password) {
    std::string salt = RandomBytes(PasswordSaltBytes);
    return "pbkdf2-sha256$" + std::to_string(PasswordIterations) + "$" + Base64UrlEncode(salt) + "$" +
           Base64UrlEncode(Pbkdf2(password, salt, PasswordIterations));
}

} // namespace Server
