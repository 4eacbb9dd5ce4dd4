#pragma once
// DocumentView: a UI document as a window shows it. The document keeps the game's logical size; the
// view fits it into the window (ViewportFit), paints it at the window's pixel density with one painter
// for the renderer, so rendered text and shape masks are kept from frame to frame, and turns the
// window's pointer, wheel and key input into the document's. The document is painted into a texture
// the view keeps, so a frame repaints only what changed there; the window gets a copy of it.
#include "Engine/Runtime/ViewportFit.h"
#include "Engine/UI/Input/KeyEvent.h"
#include "Engine/UI/UIDocument.h"

#include <memory>

struct SDL_Renderer;
struct SDL_Texture;

namespace Engine {

namespace UI {
class SdlPainter;
}

enum class PointerAction { Down, Move, Up };

class DocumentView {
public:
    DocumentView(UI::UIDocument& document, UI::Size logicalSize);
    ~DocumentView();
    DocumentView(const DocumentView&) = delete;
    DocumentView& operator=(const DocumentView&) = delete;

    // The window's size in window units and its drawable size in device pixels.
    void Resize(UI::Size window, UI::Size drawable);
    const ViewportFit& Fit() const { return _fit; }

    // Steps the document; true when it must be painted again.
    bool Frame(float deltaSeconds);
    // Paints the whole target: the document in its fitted rectangle, the rest in its clear colour. The
    // document's own pixels are painted again only where they changed (a resize, a new renderer or a lost
    // texture paint all of them). The renderer must outlive the view (the painter's textures belong to it).
    void Paint(SDL_Renderer* renderer);
    // The renderer reset its targets or its device: the next Paint makes its textures again and paints all.
    void TargetLost();
    // The painter of the last Paint (null before the first).
    const UI::SdlPainter* Painter() const { return _painter.get(); }
    // What the last Paint painted of the document.
    const UI::UIDocument::PaintStats& LastPaintStats() const { return _document.LastPaintStats(); }

    // Input at window coordinates.
    void Pointer(PointerAction action, UI::Point window);
    void PointerLeave();
    // Wheel notches: dy > 0 scrolls the content under the pointer down.
    void Wheel(UI::Point window, float dx, float dy);
    void Key(const UI::KeyEvent& key);

    // Logical pixels a wheel notch scrolls.
    static constexpr float WheelStep = 40;

private:
    UI::UIDocument& _document;
    UI::Size _logicalSize;
    ViewportFit _fit;
    struct TextureDeleter {
        void operator()(SDL_Texture* texture) const;
    };

    // The kept texture at the fitted size, made anew when it is missing or the size changed.
    bool EnsureTarget(SDL_Renderer* renderer);

    SDL_Renderer* _renderer = nullptr; // the painter's
    std::unique_ptr<UI::SdlPainter> _painter;
    std::unique_ptr<SDL_Texture, TextureDeleter> _target;
    int _targetWidth = 0, _targetHeight = 0;
};

} // namespace Engine
