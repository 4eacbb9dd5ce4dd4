#pragma once

#include "Engine/UI/Paint/SdlPainter.h"

#include <filesystem>
#include <memory>

struct SDL_Renderer;
struct SDL_Surface;

namespace Engine::UI {

// An in-memory target for painting without a window: an SDL surface with SDL's software renderer,
// saved as PNG. Its size is the logical size times the pixel scale. Paint through its painter, or
// through the renderer as a window's is painted (DocumentView).
class OffscreenCanvas {
public:
    // Throws std::runtime_error when SDL cannot make the surface or renderer.
    OffscreenCanvas(Size logicalSize, float pixelScale, FontLibrary& fonts);
    ~OffscreenCanvas();
    OffscreenCanvas(const OffscreenCanvas&) = delete;
    OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

    Painter& GetPainter() { return *_painter; }
    SDL_Renderer* Renderer() const { return _renderer; }
    int PixelWidth() const { return _pixelWidth; }
    int PixelHeight() const { return _pixelHeight; }
    float PixelScale() const { return _painter->PixelScale(); }

    // Colour of one device pixel (opaque: the canvas has no alpha).
    Color PixelAt(int x, int y) const;
    // Writes the canvas as a PNG; throws std::runtime_error on failure.
    void SavePng(const std::filesystem::path& path) const;

private:
    SDL_Surface* _surface = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<SdlPainter> _painter;
    int _pixelWidth = 0;
    int _pixelHeight = 0;
};

} // namespace Engine::UI
