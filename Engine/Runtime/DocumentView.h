#pragma once
// DocumentView: a UI document as a window shows it. The document keeps the game's logical size; the
// view fits it into the window (ViewportFit), paints it at the window's pixel density with one painter
// for the renderer, so rendered text and shape masks are kept from frame to frame, and turns the
// window's pointer, wheel and key input into the document's. A frame repaints only what changed, into
// pixels kept between frames: the window's own surface where it has one (PaintInPlace: only the changed
// rectangles then go to the screen), else a texture the view keeps and copies to the window (Paint).
#include "Engine/Runtime/ViewportFit.h"
#include "Engine/UI/Input/KeyEvent.h"
#include "Engine/UI/UIDocument.h"

#include <memory>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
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
    // For a window whose own surface keeps its pixels between frames: paints the changes straight into the
    // surface (the bars around the game too when everything is painted) and returns the rectangles of it
    // that changed, in its pixels, for the window to push to the screen. A new surface, or one of a new
    // size, is painted whole. Throws Error when SDL can't draw into it.
    std::vector<UI::PixelRect> PaintInPlace(SDL_Surface* window);
    // The renderer reset its targets or its device, or the window's surface was made anew: the next Paint
    // or PaintInPlace makes its textures again and paints all.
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
    struct SdlDeleter {
        void operator()(SDL_Texture* texture) const;
        void operator()(SDL_Surface* surface) const;
        void operator()(SDL_Renderer* renderer) const;
    };

    // The painter for a renderer, made anew (its textures with it) when the renderer is another.
    void UsePainter(SDL_Renderer* renderer);
    // The kept texture at the fitted size, made anew when it is missing or the size changed.
    bool EnsureTarget(SDL_Renderer* renderer);
    // The software renderer over the fitted part of a window's surface, made anew for a new surface or fit.
    void EnsureInPlace(SDL_Surface* window);
    void DropTargets();

    // In-place painting: a surface over the game's part of the window's pixels and a renderer into it.
    SDL_Surface* _window = nullptr; // the window's, not owned
    int _windowWidth = 0, _windowHeight = 0;
    UI::PixelRect _gameRect; // where _gamePixels lie in the window's
    std::unique_ptr<SDL_Surface, SdlDeleter> _gamePixels;
    std::unique_ptr<SDL_Renderer, SdlDeleter> _inPlaceRenderer;

    SDL_Renderer* _renderer = nullptr; // the painter's
    std::unique_ptr<UI::SdlPainter> _painter;
    std::unique_ptr<SDL_Texture, SdlDeleter> _target;
    int _targetWidth = 0, _targetHeight = 0;
};

} // namespace Engine
