/*
 * Renders a line of text to a surface, uploads it as a texture and keeps it in the cache under its
 * size, weight and text. A later call with the same three returns the cached entry without
 * rendering.
 */
#include "Engine/UI/Paint/TextTextures.h"

#include "Engine/Core/Debug.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <memory>

namespace Engine::UI {

namespace {
constexpr std::uint8_t NoSurface = 1, NoTexture = 2;

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
} // namespace

TextureCache::Entry* TextTextures::Line(std::string_view text, int pixelSize, bool bold) {
    // Size and weight share one number, so 16 bold gives 33. Its fixed length at the front of the
    // key keeps it apart from the text that follows.
    std::uint32_t size = (static_cast<std::uint32_t>(pixelSize) << 1) | (bold ? 1u : 0u);
    _key.assign(reinterpret_cast<const char*>(&size), sizeof size);
    _key.append(text);
    if (TextureCache::Entry* cached = _cache.Find(_key))
        return cached;
    std::string line(text);
    std::unique_ptr<SDL_Surface, SurfaceDeleter> surface(
        TTF_RenderUTF8_Blended(_fonts.Font(pixelSize, bold), line.c_str(), SDL_Color{255, 255, 255, 255}));
    if (!surface) {
        ReportFailure(NoSurface, "render text");
        // Nothing is cached on failure, so the next call for this line tries again.
        return nullptr;
    }
    TextureCache::Handle texture(SDL_CreateTextureFromSurface(_renderer, surface.get()));
    if (!texture) {
        ReportFailure(NoTexture, "create a texture for text");
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    return _cache.Insert(_key, std::move(texture), surface->w, surface->h);
}

void TextTextures::ReportFailure(std::uint8_t failure, std::string_view what) {
    if (_reportedFailures & failure)
        return;
    // Each kind of failure has its own bit, so one kind does not silence the other.
    _reportedFailures |= failure;
    Debug::LogError("SdlPainter: cannot " + std::string(what) + ": " + SDL_GetError());
}

} // namespace Engine::UI
