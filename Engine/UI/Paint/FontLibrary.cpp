/*
 * Opens a regular and a bold font file through SDL_ttf and measures text with them. MeasureWidth
 * and LineHeight round the logical size to whole pixels and ask Font for the face, which stays
 * open until the destructor. Widths are remembered by size, weight and text. Measuring writes the
 * shared caches and scratch string without a lock, so callers must not overlap.
 */
#include "Engine/UI/Paint/FontLibrary.h"

#include <SDL2/SDL_ttf.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace Engine::UI {

namespace {
// Measurements are small; past this many the cache starts again rather than grow without bound.
constexpr std::size_t MaxCachedWidths = 50000;
} // namespace

FontLibrary::FontLibrary(std::string regularPath, std::string boldPath)
    : _regularPath(std::move(regularPath)), _boldPath(std::move(boldPath)) {
    // Checked before TTF_Init because a constructor that throws never runs the destructor, and so
    // would never reach TTF_Quit.
    for (const std::string& path : {_regularPath, _boldPath})
        if (!std::filesystem::exists(path))
            throw std::runtime_error("font not found: " + path + " (install fonts-dejavu-core)");
    if (TTF_Init() != 0)
        throw std::runtime_error(std::string("cannot start SDL_ttf: ") + TTF_GetError());
}

FontLibrary::~FontLibrary() {
    // Fonts have to be closed while SDL_ttf is still running.
    for (auto& [key, font] : _fonts)
        TTF_CloseFont(font);
    TTF_Quit();
}

int FontLibrary::PixelSize(float size) {
    return std::max(1, static_cast<int>(std::lround(size)));
}

_TTF_Font* FontLibrary::Font(int pixelSize, bool bold) {
    pixelSize = std::max(1, pixelSize);
    std::uint32_t key = Key(pixelSize, bold);
    auto it = _fonts.find(key);
    if (it != _fonts.end())
        return it->second;
    const std::string& path = bold ? _boldPath : _regularPath;
    TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
    if (!font)
        throw std::runtime_error("cannot open font " + path + ": " + TTF_GetError());
    // Light hinting keeps advances unhinted, so text scales evenly between pixel densities.
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    _fonts.emplace(key, font);
    return font;
}

float FontLibrary::MeasureWidth(const FontSpec& spec, std::string_view text) {
    if (text.empty())
        return 0;
    int size = PixelSize(spec.Size);
    std::uint32_t key = Key(size, spec.Bold);
    // The four key bytes go in front of the text, so the same word at another size or weight is
    // another entry. The string also supplies the terminating zero that SDL_ttf needs and a
    // string_view may lack.
    _scratchKey.assign(reinterpret_cast<const char*>(&key), sizeof key);
    _scratchKey.append(text);
    auto it = _widths.find(std::string_view(_scratchKey));
    if (it != _widths.end())
        return it->second;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(Font(size, spec.Bold), _scratchKey.c_str() + sizeof key, &w, &h) != 0)
        w = 0;
    // Clearing comes before the insert, so the new width survives it.
    if (_widths.size() >= MaxCachedWidths)
        _widths.clear();
    _widths.emplace(_scratchKey, static_cast<float>(w));
    return static_cast<float>(w);
}

float FontLibrary::LineHeight(const FontSpec& spec) {
    return static_cast<float>(TTF_FontHeight(Font(PixelSize(spec.Size), spec.Bold)));
}

} // namespace Engine::UI
