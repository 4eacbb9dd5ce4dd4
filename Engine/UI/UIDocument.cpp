/*
 * Collects changes as pending work and does that work on demand. Setters mark layout or painting
 * as due, ResolvePending brings styles and then layout up to date, and the paint and hit-test
 * calls resolve before they read the tree. Pointer calls find the element under the position and
 * pass it to _pointer; keys go to _keys, which comes back through Press. _repaintNeeded tells the
 * caller that a paint is due, while _damage and _damageAll tell PaintChanges how much of its
 * target to redo.
 */
#include "Engine/UI/UIDocument.h"

#include "Engine/UI/Elements/DocumentAccess.h"
#include "Engine/UI/Elements/PaintDamage.h"
#include "Engine/UI/Elements/ScrollView.h"
#include "Engine/UI/Elements/StyleResolver.h"
#include "Engine/UI/Elements/TreePainter.h"
#include "Engine/UI/Layout/FlexLayout.h"
#include "Engine/UI/Paint/BoundsPainter.h"
#include "Engine/UI/Paint/OffscreenCanvas.h"
#include "Engine/UI/Paint/Painter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace Engine::UI {

UIDocument::UIDocument(Size viewport, float pixelScale, std::unique_ptr<FontLibrary> fonts)
    : _fonts(fonts ? std::move(fonts) : std::make_unique<FontLibrary>()),
      _root(std::make_unique<VisualElement>()), _viewport(viewport), _pixelScale(pixelScale),
      _keys(*_root, *this, [this](VisualElement& e) { Press(e); }) {
    _root->AddClass("root");
    DocumentAccess::Adopt(*_root, *this);
}

// Left to the implicit member destruction, the key router, pointer router and animation clock
// would be gone before the elements, because they are declared after _root.
UIDocument::~UIDocument() {
    // Elements first: their destructors still see a live document's fonts and state.
    _root.reset();
}

void UIDocument::AddStyleSheet(std::shared_ptr<const StyleSheet> sheet) {
    if (_styleSheets.Add(std::move(sheet)))
        DocumentAccess::RematchTree(*_root);
}

void UIDocument::RemoveStyleSheet(const StyleSheet& sheet) {
    if (_styleSheets.Remove(sheet))
        DocumentAccess::RematchTree(*_root); // matched rules pointed into the sheet
}

void UIDocument::SetViewportSize(Size size) {
    if (size == _viewport)
        return;
    _viewport = size;
    // The target rectangle follows the viewport, so damage collected for the old size cannot
    // describe what to repaint.
    _damageAll = true;
    DocumentAccess::MarkLayoutDirty(*_root);
}

void UIDocument::SetPixelScale(float scale) {
    if (scale == _pixelScale)
        return;
    _pixelScale = scale;
    // Layout runs in logical pixels and never sees the scale, so only the device pixels have to be
    // painted again.
    _damageAll = true;
    _repaintNeeded = true;
}

void UIDocument::SetClearColor(Color color) {
    if (color == _clearColor)
        return;
    _clearColor = color;
    _damageAll = true;
    _repaintNeeded = true;
}

void UIDocument::InvalidateAll() {
    _damageAll = true;
    _repaintNeeded = true;
}

// Rounds to the nearest device pixel and keeps each side at least 1. A viewport of 390 x 844 at
// scale 1.25 gives 487.5 x 1055, so 488 x 1055.
PixelRect UIDocument::TargetRect() const {
    return {0, 0, std::max(1, static_cast<int>(std::lround(_viewport.Width * _pixelScale))),
            std::max(1, static_cast<int>(std::lround(_viewport.Height * _pixelScale)))};
}

namespace {
// Marks every element below e as well, since a new text scale changes font sizes anywhere in the
// tree, not just at the root.
void MarkTreeLayoutDirty(VisualElement& e) {
    DocumentAccess::MarkLayoutDirty(e);
    for (std::size_t i = 0; i < e.HierarchyChildCount(); ++i)
        MarkTreeLayoutDirty(e.HierarchyChildAt(i));
}
} // namespace

void UIDocument::SetTextScale(float scale) {
    // Written as !(scale > 0) so that NaN is refused along with zero and negative scales.
    if (scale == _textScale || !(scale > 0))
        return;
    _textScale = scale;
    MarkTreeLayoutDirty(*_root);
    _repaintNeeded = true;
}

// --- Frame ---------------------------------------------------------------------------------------------

void UIDocument::Update(float deltaSeconds) {
    // Counting starts afresh here; ResolvePending calls made between two updates add to the same
    // counters.
    _stats = {};
    float deltaMs = std::max(0.0f, deltaSeconds) * 1000.0f;
    // Animations step before ResolvePending, so the styles and layout they dirty are brought up to
    // date in this same frame.
    _stats.AnimationsStepped +=
        _animations.Step(_reducedMotion ? std::numeric_limits<float>::infinity() : deltaMs);
    // Gets the real frame time even under reduced motion, so a pressed look still lasts its full
    // duration.
    _pointer.StepPressedLooks(deltaMs);
    ResolvePending();
}

void UIDocument::ResolvePending() {
    // A nested call, made while resolving is already under way, returns at once instead of
    // starting a second pass over a half-resolved tree.
    if (_resolving)
        return;
    _resolving = true;
    VisualElement& root = *_root;
    // Styles go first because layout depends on them; layout that they leave pending is picked up
    // by the check below.
    if (DocumentAccess::StylePending(root))
        _stats.StylesResolved += StyleResolver().Resolve(root, _styleSheets.Sheets());
    if (DocumentAccess::LayoutPending(root))
        _stats.ElementsLaidOut += FlexLayout().Run(root, _viewport);
    _resolving = false;
}

// Expects resolved styles and layout, so both callers run ResolvePending first. It adds to _damage
// and does not clear it.
void UIDocument::CollectDamage() {
    BoundsPainter bounds(*_fonts, _pixelScale, TargetRect());
    PaintDamage(bounds, *_fonts, _damage).Collect(*_root);
}

void UIDocument::PaintTree(Painter& painter) {
    painter.Clear(_clearColor);
    TreePainter(painter, *_fonts).Paint(*_root);
}

void UIDocument::Paint(Painter& painter) {
    ResolvePending();
    CollectDamage(); // kept for the window's target, which this paint does not touch
    PaintTree(painter);
    _repaintNeeded = false;
}

UIDocument::PaintStats UIDocument::PaintChanges(Painter& painter) {
    ResolvePending();
    CollectDamage();
    PixelRect target = TargetRect();
    PaintStats stats;
    stats.TargetPixels = target.Area();
    // Past about half the target, one full paint costs less than many clipped ones.
    long long damaged = 0;
    for (const PixelRect& r : _damage.Rects())
        damaged += r.Intersect(target).Area();
    // With a 390 x 844 target of 329160 pixels, 164580 damaged pixels still paint by region and
    // one more paints everything.
    if (_damageAll || damaged * 2 > stats.TargetPixels) {
        PaintTree(painter);
        stats.Full = true;
        stats.Regions = 1;
        stats.PixelsPainted = stats.TargetPixels;
        stats.Rects.push_back(target);
    } else {
        for (const PixelRect& r : _damage.Rects()) {
            PixelRect region = r.Intersect(target);
            // Damage wholly outside the target leaves nothing to paint and is not counted as a
            // region.
            if (region.IsEmpty())
                continue;
            // The whole tree is painted once per region, so the cost grows with the number of
            // rectangles.
            painter.SetDamageClip(region);
            PaintTree(painter);
            ++stats.Regions;
            stats.PixelsPainted += region.Area();
            stats.Rects.push_back(region);
        }
        // Lifts the clip, or later painting with this painter would stay confined to the last
        // region.
        painter.SetDamageClip(std::nullopt);
    }
    // Cleared only now, because the loops above read these rectangles.
    _damage.Clear();
    _damageAll = false;
    _repaintNeeded = false;
    _paintStats = stats;
    return stats;
}

// --- Input ---------------------------------------------------------------------------------------------

VisualElement* UIDocument::ElementAt(Point position) {
    ResolvePending();
    return HitTest(*_root, position);
}

UIDocument::CentreHit UIDocument::HitAtCentre(const VisualElement& element) {
    ResolvePending();
    // Qualified to reach the free function; the plain name would find this member instead.
    return Engine::UI::HitAtCentre(*_root, element);
}

void UIDocument::PointerDown(Point position, int pointerId) {
    // Checked first, so a pointer that is not accepted neither resolves the tree nor takes the
    // focus away.
    if (!_pointer.Accepts(pointerId))
        return;
    // Looked up before ClearFocus, so the hit is judged on the tree as the press found it.
    VisualElement* target = ElementAt(position);
    ClearFocus(); // a finger or mouse takes over from the keyboard
    _pointer.Down(position, pointerId, target);
}

void UIDocument::PointerMove(Point position, int pointerId) {
    if (!_pointer.Accepts(pointerId))
        return;
    _pointer.Move(position, pointerId, ElementAt(position));
}

void UIDocument::PointerUp(Point position, int pointerId) {
    if (!_pointer.Accepts(pointerId))
        return;
    _pointer.Up(position, pointerId, ElementAt(position));
}

void UIDocument::PointerCancel(int pointerId) {
    _pointer.Cancel(pointerId);
}

void UIDocument::PointerLeave() {
    _pointer.Leave();
}

void UIDocument::Wheel(Point position, float dx, float dy) {
    if (ScrollView* view = EnclosingScrollView(ElementAt(position)))
        view->ScrollBy(dx, dy);
}

// --- Keyboard ------------------------------------------------------------------------------------------

void UIDocument::KeyDown(const KeyEvent& key) {
    _keys.KeyDown(key);
}

void UIDocument::Press(VisualElement& element) {
    if (element.Document() != this)
        return;
    // Whether the element is displayed, and where its centre lies, is known only once styles and
    // layout are current.
    ResolvePending();
    if (!element.IsDisplayed())
        return;
    CentreHit at = HitAtCentre(element);
    if (!at.Reaches)
        return;
    // Shown before the click is dispatched, because a click callback may change the tree or even
    // destroy the element.
    _pointer.ShowPressed(element, PressedLookMs);
    Dispatch(EventType::Click, &element, at.Centre, 0);
}

ElementSnapshot UIDocument::Snapshot() {
    ResolvePending();
    return SnapshotOf(*_root);
}

void SaveScreenshot(UIDocument& document, const std::filesystem::path& path) {
    // Zero seconds resolves styles and layout without moving animations on, except under reduced
    // motion, where they end at this step.
    document.Update(0);
    OffscreenCanvas canvas(document.ViewportSize(), document.PixelScale(), document.Fonts());
    document.Paint(canvas.GetPainter());
    canvas.SavePng(path);
}

} // namespace Engine::UI
