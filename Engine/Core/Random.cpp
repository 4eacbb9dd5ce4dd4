/*
 * Serves game play from one shared Mersenne Twister, seeded from random_device at first use, and
 * secrets from the operating system's entropy call. Hex is built on Bytes and Bytes on Fill, so a
 * failing source reaches the caller of each as the same Error.
 */
#include "Engine/Core/Random.h"

#include "Engine/Core/Error.h"

#include <algorithm>
#include <random>
#if defined(__EMSCRIPTEN__)
#include <unistd.h> // getentropy: the browser's crypto.getRandomValues
#else
#include <sys/random.h>
#endif

namespace Engine {

namespace {
std::mt19937& Generator() {
    static std::mt19937 gen{std::random_device{}()};
    return gen;
}
} // namespace

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive)
        return minInclusive;
    // Both ends of the distribution are inclusive, hence the - 1: Range(0, 3) gives 0, 1 or 2.
    std::uniform_int_distribution<int> dist(minInclusive, maxExclusive - 1);
    return dist(Generator());
}

void Random::InitState(std::uint32_t seed) {
    Generator().seed(seed);
}

void SecureRandom::Fill(void* buffer, size_t size) {
    auto* p = static_cast<unsigned char*>(buffer);
    while (size > 0) {
#if defined(__EMSCRIPTEN__)
        // getentropy gives at most 256 bytes a call, all or nothing.
        const size_t chunk = std::min<size_t>(size, 256);
        ssize_t n = ::getentropy(p, chunk) == 0 ? static_cast<ssize_t>(chunk) : -1;
#else
        ssize_t n = ::getrandom(p, size, 0);
#endif
        if (n < 0)
            throw Error("secure random source failed.");
        // getrandom may deliver fewer bytes than asked, so the loop goes on from where it stopped.
        p += n;
        size -= static_cast<size_t>(n);
    }
}

std::vector<std::uint8_t> SecureRandom::Bytes(size_t count) {
    std::vector<std::uint8_t> out(count);
    Fill(out.data(), out.size());
    return out;
}

std::string SecureRandom::Hex(size_t byteCount) {
    static const char* digits = "0123456789abcdef";
    auto bytes = Bytes(byteCount);
    std::string out;
    for (auto b : bytes) {
        // High half first, two characters a byte: 0xA7 becomes "a7".
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

} // namespace Engine
