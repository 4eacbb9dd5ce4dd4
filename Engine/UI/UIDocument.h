#pragma once

#include "Engine/UI/Base/DamageRegion.h"
#include "Engine/UI/Base/Geometry.h"
#include "Engine/UI/Document/AnimationClock.h"
#include "Engine/UI/Document/EventPath.h"
#include "Engine/UI/Document/KeyRouter.h"
#include "Engine/UI/Document/PointerRouter.h"
#include "Engine/UI/Document/StyleSheetSet.h"
#include "Engine/UI/Elements/ElementSnapshot.h"
#include "Engine/UI/Elements/VisualElement.h"
#include "Engine/UI/Input/KeyEvent.h"
#include "Engine/UI/Paint/FontLibrary.h"
#include "Engine/UI/Style/StyleSheet.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine::UI {

class Painter;

// The entry point of the UI: owns the root element, the document-wide stylesheets, the fonts and the
// viewport, and turns frames and pointer input into style resolution, layout, events and painting.
//
// A runtime drives it once per frame, on the main thread:
//   1. pointer input:  PointerDown / PointerMove / PointerUp (logical pixels), Wheel, PointerLeave;
//   2. game logic (which may change the tree, start animations, ...);
//   3. Update(deltaSeconds): steps the animations, then re-resolves styles and layout where dirty;
//   4. if NeedsRepaint(): Paint(painter), then present.
// Nothing is resolved, laid out or painted again while nothing changes.
//
// The document owns the parts that do the work: its stylesheets (StyleSheetSet), the animation clock,
// the pointer's state machine (PointerRouter) and the key routing with the focus (KeyRouter).
class UIDocument final : public ElementHost {
public:
    // viewport: logical size; pixelScale: device pixels per logical pixel of the target painters use.
    explicit UIDocument(Size viewport = {390, 844}, float pixelScale = 1.0f,
                        std::unique_ptr<FontLibrary> fonts = nullptr);
    // Final, so the host's protected non-virtual destructor is never reached through a base.
    ~UIDocument();
    UIDocument(const UIDocument&) = delete;
    UIDocument& operator=(const UIDocument&) = delete;

    // --- Tree, styles and fonts ----------------------------------------------------------------------------
    // The root fills the viewport; type "VisualElement", class "root". Its children are the app's UI.
    VisualElement& Root() { return *_root; }
    // Document-wide stylesheets, after the built-in defaults and before element-scoped sheets.
    void AddStyleSheet(std::shared_ptr<const StyleSheet> sheet);
    void RemoveStyleSheet(const StyleSheet& sheet);
    FontLibrary& Fonts() override { return *_fonts; }

    // --- Viewport ------------------------------------------------------------------------------------------
    void SetViewportSize(Size size);
    Size ViewportSize() const { return _viewport; }
    void SetPixelScale(float scale);
    float PixelScale() const { return _pixelScale; }
    // What Paint fills the target with before painting the tree.
    void SetClearColor(Color color);
    Color ClearColor() const { return _clearColor; }

    // --- Player preferences --------------------------------------------------------------------------------
    // Every font size times scale (1 = as the stylesheets say); the whole tree is laid out again.
    void SetTextScale(float scale);
    float TextScale() const override { return _textScale; }
    // Reduced motion: every value animation (fades, glides) ends at its first step, so it lands at once
    // while its completion, and anything timed beside it, still comes in the same order.
    void SetReducedMotion(bool reduced) { _reducedMotion = reduced; }
    bool ReducedMotion() const { return _reducedMotion; }

    // --- Frame ---------------------------------------------------------------------------------------------
    void Update(float deltaSeconds);
    // True when something visible changed since the last Paint.
    bool NeedsRepaint() const { return _repaintNeeded; }
    // For targets that lost their content (a window exposed again): the next frame paints.
    void RequestRepaint() override { _repaintNeeded = true; }
    // Resolves what is pending, clears the target and paints the whole tree.
    void Paint(Painter& painter);
    // For the one target that keeps its pixels between frames (a window's): paints again only the pixels
    // whose paint changed since the last PaintChanges, each damaged rectangle cleared and the tree painted
    // clipped to it, so the result equals a full Paint. The first call, a new viewport size, pixel scale
    // or clear colour, and damage over most of the target paint everything.
    struct PaintStats {
        bool Full = false;
        int Regions = 0; // rectangles painted
        long long PixelsPainted = 0;
        long long TargetPixels = 0;
        std::vector<PixelRect> Rects; // what was painted, in target pixels (the whole target when Full)
    };
    PaintStats PaintChanges(Painter& painter);
    // Makes the next PaintChanges paint everything (its target lost its pixels).
    void InvalidateAll();
    // The device size the document paints at: its viewport times the pixel scale.
    PixelRect TargetRect() const;
    // Resolves pending styles and layout now; input, ElementAt, Snapshot and ScrollTo call it themselves.
    void ResolvePending() override;

    // --- Pointer input (logical pixels) -------------------------------------------------------------------
    // One pointer at a time makes clicks; down and up on the same element (or inside a common ancestor)
    // click the innermost element containing both. Dragging a scroll view past a few pixels scrolls it
    // instead of clicking.
    void PointerDown(Point position, int pointerId = 0);
    void PointerMove(Point position, int pointerId = 0);
    void PointerUp(Point position, int pointerId = 0);
    // The gesture ended without a click (the system took the pointer).
    void PointerCancel(int pointerId = 0);
    // The pointer left the surface, or a touch was lifted: nothing is hovered.
    void PointerLeave();
    // Mouse wheel over position: scrolls the innermost scroll view there (dy > 0 scrolls down).
    void Wheel(Point position, float dx, float dy);

    // The element that pointer input at position goes to: the topmost displayed element containing it
    // whose picking mode is Position and which is visible (opacity does not matter). Null when none.
    VisualElement* ElementAt(Point position);
    // Where a tap at the centre of element's world rectangle lands, resolved first: the centre, the
    // element there (ElementAt), and whether that is element or inside it, so that nothing covers it.
    using CentreHit = Engine::UI::CentreHit;
    CentreHit HitAtCentre(const VisualElement& element);

    // --- Keyboard ------------------------------------------------------------------------------------------
    // A key press. "Tab" and "Shift+Tab" move the focus; "Enter" and "Space" press the focused element
    // while it can still be tapped; anything else, and those two without a focus, go to the key
    // listeners, newest first, until one returns true (it took the key).
    // An error escaping a listener, as one escaping a pointer or click callback, is logged ("unhandled
    // error: …") and ends that input's delivery; the game goes on.
    void KeyDown(const KeyEvent& key);
    // Focus: the element the keyboard acts on, marked with FocusedClass. The order is that of reading,
    // over what a tap could reach now (top to bottom by rows, then left to right), so only the screen on
    // top takes part. A pointer press ends the focus.
    static constexpr const char* FocusedClass = KeyRouter::FocusedClass;
    VisualElement* Focused() const { return _keys.Focused(); }
    // Moves the focus to the next (or previous) tappable element, wrapping around; returns it, or null
    // when nothing can be tapped.
    VisualElement* MoveFocus(bool forward) { return _keys.MoveFocus(forward); }
    void ClearFocus() { _keys.ClearFocus(); }
    // Buttons and elements with a click manipulator that a tap could reach now, in reading order.
    std::vector<VisualElement*> FocusOrder() { return _keys.FocusOrder(); }
    // Returns the token for RemoveKeyListener (never 0). A listener may add or remove listeners while it
    // runs: one removed before its turn is not asked, one added is asked from the next key on.
    int AddKeyListener(std::function<bool(const KeyEvent&)> listener) {
        return _keys.AddListener(std::move(listener));
    }
    void RemoveKeyListener(int token) { _keys.RemoveListener(token); }
    // Presses element as a tap at its centre would: its click callbacks, through the same dispatch, and
    // its :active look for PressedLookMs of frame time, so the player sees which button the key pressed.
    // Nothing happens where a tap could not reach it (not displayed in this document, or covered there
    // by another element, such as a popup's background).
    void Press(VisualElement& element);
    static constexpr float PressedLookMs = 100;

    // --- Automation ----------------------------------------------------------------------------------------
    // The whole tree (resolved first): type, name, classes, text, display, opacity, world rectangle.
    ElementSnapshot Snapshot();

    // --- Counters ------------------------------------------------------------------------------------------
    struct UpdateStats {
        int StylesResolved = 0;  // elements whose style was computed again
        int ElementsLaidOut = 0; // elements whose children were laid out again
        int AnimationsStepped = 0;
    };
    // What the last Update (or ResolvePending) did.
    const UpdateStats& LastStats() const { return _stats; }
    // What the last PaintChanges painted.
    const PaintStats& LastPaintStats() const { return _paintStats; }

private:
    void RegisterAnimation(const std::shared_ptr<ValueAnimation>& animation) override {
        _animations.Register(animation);
    }
    SelectorFeatures& SelectorsTested() override { return _styleSheets.Features(); }
    void AddDamage(const PixelRect& rect) override { _damage.Add(rect); }
    // Walks the tree for changed paint: the damage grows, every element's record is brought up to date.
    void CollectDamage();
    // Paints the whole tree into painter (clipped to its damage clip, if any).
    void PaintTree(Painter& painter);

    std::unique_ptr<FontLibrary> _fonts;
    std::unique_ptr<VisualElement> _root;
    StyleSheetSet _styleSheets;
    Size _viewport;
    float _pixelScale;
    Color _clearColor = Color::White();
    bool _repaintNeeded = true;
    bool _resolving = false;
    float _textScale = 1.0f;
    bool _reducedMotion = false;
    UpdateStats _stats;
    DamageRegion _damage;   // since the last PaintChanges
    bool _damageAll = true; // the next PaintChanges paints everything
    PaintStats _paintStats;

    AnimationClock _animations{*this};
    PointerRouter _pointer{*this};
    KeyRouter _keys;
};

// Brings the document up to date, paints it offscreen at its viewport size and pixel scale and writes
// a PNG (the automation driver's screenshots). Throws std::runtime_error on failure.
void SaveScreenshot(UIDocument& document, const std::filesystem::path& path);

} // namespace Engine::UI
