#include "Engine/Runtime/DocumentView.h"

#include "Engine/Core/Error.h"
#include "Engine/UI/Paint/SdlPainter.h"

#include <SDL.h>
#include <algorithm>
#include <cstddef>
#include <string>

namespace Engine {

DocumentView::DocumentView(UI::UIDocument& document, UI::Size logicalSize)
    : _document(document), _logicalSize(logicalSize) {
    Resize(logicalSize, logicalSize);
}

DocumentView::~DocumentView() = default;

void DocumentView::Resize(UI::Size window, UI::Size drawable) {
    _fit = FitViewport(_logicalSize, window, drawable);
    _document.SetViewportSize(_logicalSize);
    _document.SetPixelScale(_fit.Scale);
    _document.RequestRepaint(); // the bars around the game need painting too
}

bool DocumentView::Frame(float deltaSeconds) {
    _document.Update(deltaSeconds);
    return _document.NeedsRepaint();
}

void DocumentView::SdlDeleter::operator()(SDL_Texture* texture) const {
    SDL_DestroyTexture(texture);
}
void DocumentView::SdlDeleter::operator()(SDL_Surface* surface) const {
    SDL_FreeSurface(surface);
}
void DocumentView::SdlDeleter::operator()(SDL_Renderer* renderer) const {
    SDL_DestroyRenderer(renderer);
}

void DocumentView::DropTargets() {
    // The painter's textures belong to its renderer, the kept texture too: both go first.
    _target.reset();
    _painter.reset();
    _renderer = nullptr;
    _inPlaceRenderer.reset();
    _gamePixels.reset();
    _window = nullptr;
}

void DocumentView::TargetLost() {
    // Textures made before the reset may be gone as well: the painter makes its own again.
    DropTargets();
    _document.InvalidateAll();
}

void DocumentView::UsePainter(SDL_Renderer* renderer) {
    if (!_painter || renderer != _renderer) {
        _target.reset();
        _painter = std::make_unique<UI::SdlPainter>(renderer, _document.Fonts(), _fit.Scale);
        _renderer = renderer;
        _document.InvalidateAll();
    }
    _painter->SetPixelScale(_fit.Scale);
}

bool DocumentView::EnsureTarget(SDL_Renderer* renderer) {
    int w = std::max(1, _fit.Width), h = std::max(1, _fit.Height);
    if (_target && w == _targetWidth && h == _targetHeight)
        return true;
    _target.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h));
    _targetWidth = w;
    _targetHeight = h;
    _document.InvalidateAll();
    if (!_target)
        return false;
    // Copied over the window as it is: the document paints every pixel opaque.
    SDL_SetTextureBlendMode(_target.get(), SDL_BLENDMODE_NONE);
    return true;
}

void DocumentView::Paint(SDL_Renderer* renderer) {
    if (_inPlaceRenderer)
        DropTargets();
    UsePainter(renderer);
    SDL_RenderSetScale(renderer, 1, 1); // the painter scales itself, so text renders at full density
    SDL_Rect viewport{_fit.X, _fit.Y, _fit.Width, _fit.Height};
    if (!EnsureTarget(renderer) || SDL_SetRenderTarget(renderer, _target.get()) != 0) {
        // A renderer without target textures: every frame paints all, straight into the window.
        _target.reset();
        SDL_RenderSetViewport(renderer, &viewport);
        _document.Paint(*_painter);
        SDL_RenderSetViewport(renderer, nullptr);
        return;
    }
    _document.PaintChanges(*_painter);
    SDL_SetRenderTarget(renderer, nullptr);
    // The bars around the game in the document's clear colour, then the game's pixels.
    UI::Color clear = _document.ClearColor();
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, clear.R, clear.G, clear.B, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, _target.get(), nullptr, &viewport);
}

void DocumentView::EnsureInPlace(SDL_Surface* window) {
    // The fit lies inside the drawable; a surface of another size than the fit was made for is clipped to.
    UI::PixelRect game =
        UI::PixelRect{_fit.X, _fit.Y, std::max(1, _fit.Width), std::max(1, _fit.Height)}.Intersect(
            {0, 0, window->w, window->h});
    if (_inPlaceRenderer && window == _window && window->w == _windowWidth && window->h == _windowHeight &&
        game == _gameRect)
        return;
    DropTargets();
    if (game.IsEmpty())
        throw Error("can't draw in the window: its surface is empty");
    // A surface that shares the window's pixels where the game lies, so the document paints at its origin.
    int bytesPerPixel = window->format->BytesPerPixel;
    auto* first = static_cast<Uint8*>(window->pixels) + static_cast<std::ptrdiff_t>(game.Y) * window->pitch +
                  static_cast<std::ptrdiff_t>(game.X) * bytesPerPixel;
    _gamePixels.reset(SDL_CreateRGBSurfaceWithFormatFrom(
        first, game.Width, game.Height, window->format->BitsPerPixel, window->pitch, window->format->format));
    if (_gamePixels)
        _inPlaceRenderer.reset(SDL_CreateSoftwareRenderer(_gamePixels.get()));
    if (!_inPlaceRenderer) {
        std::string message = SDL_GetError();
        DropTargets();
        throw Error("can't draw in the window: " + message);
    }
    _window = window;
    _windowWidth = window->w;
    _windowHeight = window->h;
    _gameRect = game;
}

std::vector<UI::PixelRect> DocumentView::PaintInPlace(SDL_Surface* window) {
    EnsureInPlace(window);
    UsePainter(_inPlaceRenderer.get());
    const UI::UIDocument::PaintStats& stats = _document.PaintChanges(*_painter);
    SDL_RenderFlush(_inPlaceRenderer.get());
    std::vector<UI::PixelRect> changed;
    if (stats.Full) {
        // The bars around the game, in the document's clear colour.
        UI::Color clear = _document.ClearColor();
        Uint32 pixel = SDL_MapRGB(window->format, clear.R, clear.G, clear.B);
        const UI::PixelRect& g = _gameRect;
        SDL_Rect bars[] = {{0, 0, window->w, g.Y},
                           {0, g.Bottom(), window->w, window->h - g.Bottom()},
                           {0, g.Y, g.X, g.Height},
                           {g.Right(), g.Y, window->w - g.Right(), g.Height}};
        for (const SDL_Rect& bar : bars)
            if (bar.w > 0 && bar.h > 0)
                SDL_FillRect(window, &bar, pixel);
        changed.push_back({0, 0, window->w, window->h});
        return changed;
    }
    for (const UI::PixelRect& r : stats.Rects)
        changed.push_back({r.X + _gameRect.X, r.Y + _gameRect.Y, r.Width, r.Height});
    return changed;
}

void DocumentView::Pointer(PointerAction action, UI::Point window) {
    UI::Point p = _fit.ToLogical(window);
    switch (action) {
    case PointerAction::Down:
        _document.PointerDown(p);
        break;
    case PointerAction::Move:
        _document.PointerMove(p);
        break;
    case PointerAction::Up:
        _document.PointerUp(p);
        break;
    }
}

void DocumentView::PointerLeave() {
    _document.PointerLeave();
}

void DocumentView::Wheel(UI::Point window, float dx, float dy) {
    _document.Wheel(_fit.ToLogical(window), dx * WheelStep, dy * WheelStep);
}

void DocumentView::Key(const UI::KeyEvent& key) {
    _document.KeyDown(key);
}

} // namespace Engine
