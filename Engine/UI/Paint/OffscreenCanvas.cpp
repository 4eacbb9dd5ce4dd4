/*
 * Paints into memory by joining an SDL surface, a software renderer that draws into it and an
 * SdlPainter on that renderer. They are built in that order and released in reverse, as each uses
 * the one before. PixelAt and SavePng read the surface directly, so they first flush the drawing
 * the renderer still holds back.
 */
#include "Engine/UI/Paint/OffscreenCanvas.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace Engine::UI {

OffscreenCanvas::OffscreenCanvas(Size logicalSize, float pixelScale, FontLibrary& fonts) {
    // At least one pixel each way, so an empty logical size still gives a valid surface.
    _pixelWidth = std::max(1, static_cast<int>(std::lround(logicalSize.Width * pixelScale)));
    _pixelHeight = std::max(1, static_cast<int>(std::lround(logicalSize.Height * pixelScale)));
    _surface = SDL_CreateRGBSurfaceWithFormat(0, _pixelWidth, _pixelHeight, 32, SDL_PIXELFORMAT_RGB888);
    if (!_surface)
        throw std::runtime_error(std::string("cannot create an offscreen surface: ") + SDL_GetError());
    _renderer = SDL_CreateSoftwareRenderer(_surface);
    if (!_renderer) {
        // The destructor does not run when the constructor throws, so the surface is released
        // here.
        SDL_FreeSurface(_surface);
        throw std::runtime_error(std::string("cannot create a software renderer: ") + SDL_GetError());
    }
    _painter = std::make_unique<SdlPainter>(_renderer, fonts, pixelScale);
}

OffscreenCanvas::~OffscreenCanvas() {
    _painter.reset(); // its textures belong to the renderer
    SDL_DestroyRenderer(_renderer);
    SDL_FreeSurface(_surface);
}

Color OffscreenCanvas::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= _pixelWidth || y >= _pixelHeight)
        throw std::out_of_range("pixel outside the canvas");
    // SDL batches draw calls; without the flush the pixel could predate the latest painting.
    SDL_RenderFlush(_renderer);
    // Rows are pitch bytes apart, which can be more than width times four, so the row is found in
    // bytes before x counts whole pixels.
    auto* row =
        static_cast<const std::uint8_t*>(_surface->pixels) + static_cast<std::ptrdiff_t>(y) * _surface->pitch;
    std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(row)[x];
    Color c;
    SDL_GetRGB(pixel, _surface->format, &c.R, &c.G, &c.B);
    c.A = 255;
    return c;
}

void OffscreenCanvas::SavePng(const std::filesystem::path& path) const {
    SDL_RenderFlush(_renderer);
    if (IMG_SavePNG(_surface, path.string().c_str()) != 0)
        throw std::runtime_error("cannot save " + path.string() + ": " + IMG_GetError());
}

} // namespace Engine::UI
