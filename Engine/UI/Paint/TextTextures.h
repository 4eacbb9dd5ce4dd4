#pragma once

#include "Engine/UI/Paint/FontLibrary.h"
#include "Engine/UI/Paint/TextureCache.h"

#include <cstdint>
#include <string>
#include <string_view>

struct SDL_Renderer;

namespace Engine::UI {

// Lines of text rendered once with SDL_ttf, white on transparent, and kept as textures of one renderer
// to be drawn tinted; a line drawn again is its kept texture. A failure is logged the first time it
// happens (each kind once), and the line is left out.
class TextTextures {
public:
    // The renderer and the fonts must outlive this.
    TextTextures(SDL_Renderer* renderer, FontLibrary& fonts) : _renderer(renderer), _fonts(fonts) {}

    // The line at a font size of pixelSize device pixels; null when SDL could not make it.
    TextureCache::Entry* Line(std::string_view text, int pixelSize, bool bold);
    // A new frame begins (the painter's Clear).
    void BeginFrame() { _cache.BeginFrame(); }
    std::size_t Size() const { return _cache.Size(); }

private:
    void ReportFailure(std::uint8_t failure, std::string_view what);

    SDL_Renderer* _renderer;
    FontLibrary& _fonts;
    TextureCache _cache;
    std::string _key; // reused from lookup to lookup
    std::uint8_t _reportedFailures = 0;
};

} // namespace Engine::UI
