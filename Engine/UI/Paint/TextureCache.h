#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

struct SDL_Texture;

namespace Engine::UI {

// Textures a painter made once (rendered text lines, shape masks) by a binary key, reused while they
// are drawn again. Past Capacity entries, a new frame releases those not drawn in its last two frames.
class TextureCache {
public:
    static constexpr std::size_t Capacity = 1024;

    struct Deleter {
        void operator()(SDL_Texture* texture) const;
    };
    using Handle = std::unique_ptr<SDL_Texture, Deleter>;
    struct Entry {
        Handle Texture;
        int Width = 0;
        int Height = 0;
        std::uint64_t LastUsed = 0;
    };

    // The entry for key, marked as drawn in this frame; null when there is none.
    Entry* Find(const std::string& key);
    // Keeps texture under key as drawn in this frame and returns its entry.
    Entry* Insert(const std::string& key, Handle texture, int width, int height);
    // A new frame begins (the painter's Clear).
    void BeginFrame();
    std::size_t Size() const { return _entries.size(); }
    // Textures every cache of the process took in so far: what the caches did not save.
    static std::uint64_t Made() { return _made; }

private:
    std::unordered_map<std::string, Entry> _entries;
    std::uint64_t _frame = 0;
    static inline std::uint64_t _made = 0;
};

} // namespace Engine::UI
