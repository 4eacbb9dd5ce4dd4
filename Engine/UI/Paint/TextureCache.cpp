/*
 * Keeps textures by key and stamps them with the current frame number when found or inserted.
 * BeginFrame advances that number and, above Capacity, drops stale entries, which destroys their
 * textures and invalidates pointers to them.
 */
#include "Engine/UI/Paint/TextureCache.h"

#include <SDL2/SDL.h>

namespace Engine::UI {

void TextureCache::Deleter::operator()(SDL_Texture* texture) const {
    SDL_DestroyTexture(texture);
}

TextureCache::Entry* TextureCache::Find(const std::string& key) {
    auto it = _entries.find(key);
    if (it == _entries.end())
        return nullptr;
    it->second.LastUsed = _frame;
    return &it->second;
}

TextureCache::Entry* TextureCache::Insert(const std::string& key, Handle texture, int width, int height) {
    ++_made;
    return &_entries.insert_or_assign(key, Entry{std::move(texture), width, height, _frame}).first->second;
}

void TextureCache::BeginFrame() {
    ++_frame;
    if (_entries.size() <= Capacity)
        return;
    for (auto it = _entries.begin(); it != _entries.end();) {
        // In frame 10 an entry last used in frame 7 goes, and one from frame 8 stays.
        if (it->second.LastUsed + 2 < _frame)
            it = _entries.erase(it);
        else
            ++it;
    }
}

} // namespace Engine::UI
