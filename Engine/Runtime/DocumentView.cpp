#include "Engine/Runtime/DocumentView.h"

#include "Engine/UI/Paint/SdlPainter.h"

#include <SDL.h>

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

void DocumentView::Paint(SDL_Renderer* renderer) {
    if (!_painter || renderer != _renderer) {
        _painter.reset();
        _painter = std::make_unique<UI::SdlPainter>(renderer, _document.Fonts(), _fit.Scale);
        _renderer = renderer;
    }
    _painter->SetPixelScale(_fit.Scale);
    SDL_RenderSetScale(renderer, 1, 1); // the painter scales itself, so text renders at full density
    // Drawing is relative to the game's rectangle and clipped to it; the clear fills the whole target.
    SDL_Rect viewport{_fit.X, _fit.Y, _fit.Width, _fit.Height};
    SDL_RenderSetViewport(renderer, &viewport);
    _document.Paint(*_painter);
    SDL_RenderSetViewport(renderer, nullptr);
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
