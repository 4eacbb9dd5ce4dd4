#include "Engine/Runtime/DocumentView.h"

#include "Engine/UI/Paint/SdlPainter.h"

#include <SDL.h>
#include <algorithm>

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

void DocumentView::TextureDeleter::operator()(SDL_Texture* texture) const {
    SDL_DestroyTexture(texture);
}

void DocumentView::TargetLost() {
    // Textures made before the reset may be gone as well: the painter makes its own again.
    _target.reset();
    _painter.reset();
    _document.InvalidateAll();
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
    if (!_painter || renderer != _renderer) {
        _target.reset();
        _painter.reset();
        _painter = std::make_unique<UI::SdlPainter>(renderer, _document.Fonts(), _fit.Scale);
        _renderer = renderer;
    }
    _painter->SetPixelScale(_fit.Scale);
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
