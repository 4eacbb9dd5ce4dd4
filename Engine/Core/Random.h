#pragma once
// Random numbers: Random is a fast pseudo-random source for game play (shuffles); SecureRandom draws
// from the operating system for anything an attacker must not guess (secrets, nonces).
#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

class Random {
public:
    // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    static void InitState(std::uint32_t seed);
};

class SecureRandom {
public:
    static void Fill(void* buffer, size_t size); // throws Error if the system source fails
    static std::vector<std::uint8_t> Bytes(size_t count);
    static std::string Hex(size_t byteCount);
};

} // namespace Engine
