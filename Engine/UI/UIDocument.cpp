#include "Engine/UI/UIDocument.h"

#include "Engine/Core/Guarded.h"
#include "Engine/UI/Elements/PaintDamage.h"
#include "Engine/UI/Elements/ProgressBar.h"
#include "Engine/UI/Elements/ScrollView.h"
#include "Engine/UI/Elements/StyleResolver.h"
#include "Engine/UI/Elements/TextElement.h"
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

namespace {

// How far a press may travel over a scroll view before it becomes a drag instead of a click.
constexpr float DragThreshold = 8.0f;

VisualElement* HitTest(VisualElement& e, Point p) {
    const ComputedStyle& s = e.ResolvedStyle();
    if (s.Display == DisplayMode::None)
        return nullptr;
    Point local = LocalTransform(e).Inverse().Apply(p);
    bool inside = ContainsLocalPoint(e, local);
    if (s.Overflow == OverflowMode::Hidden && !inside)
        return nullptr;
    for (std::size_t i = e.HierarchyChildCount(); i-- > 0;)
        if (VisualElement* hit = HitTest(e.HierarchyChildAt(i), local))
            return hit;
    if (inside && e.GetPickingMode() == PickingMode::Position && s.Visibility == VisibilityMode::Visible)
        return &e;
    return nullptr;
}

ElementSnapshot Snap(const VisualElement& e, bool chainVisible, float parentOpacity, Point origin) {
    const ComputedStyle& s = e.ResolvedStyle();
    ElementSnapshot snap;
    snap.Type = std::string(e.TypeName());
    snap.Name = e.Name();
    snap.Classes = e.Classes();
    if (auto* text = dynamic_cast<const TextElement*>(&e))
        snap.Text = text->Text();
    if (auto* bar = dynamic_cast<const ProgressBar*>(&e)) {
        snap.Text = bar->Title();
        snap.Value = bar->Value();
    }
    snap.Displayed = s.Display != DisplayMode::None;
    float opacity = parentOpacity * s.Opacity;
    chainVisible = chainVisible && snap.Displayed && opacity > 0.001f;
    snap.Visible = chainVisible && s.Visibility == VisibilityMode::Visible;
    snap.Opacity = s.Opacity;
    snap.Bound = e.Layout().Translated(origin.X, origin.Y);
    Point childOrigin{snap.Bound.X - e.ScrollOffset().X, snap.Bound.Y - e.ScrollOffset().Y};
    for (std::size_t i = 0; i < e.HierarchyChildCount(); ++i)
        snap.Children.push_back(Snap(e.HierarchyChildAt(i), chainVisible, opacity, childOrigin));
    return snap;
}

} // namespace

UIDocument::UIDocument(Size viewport, float pixelScale, std::unique_ptr<FontLibrary> fonts)
    : _fonts(fonts ? std::move(fonts) : std::make_unique<FontLibrary>()), _viewport(viewport),
      _pixelScale(pixelScale) {
    _features.Merge(DefaultStyleSheet()->Features());
    _root = std::make_unique<VisualElement>();
    _root->AddClass("root");
    _root->SetDocumentRecursive(this);
    _root->MarkNeedsMatch(true);
    _root->MarkLayoutDirty();
}

UIDocument::~UIDocument() {
    // Elements first: their destructors still see a live document's fonts and state.
    _root.reset();
}

void UIDocument::AddStyleSheet(std::shared_ptr<const StyleSheet> sheet) {
    if (!sheet || std::find(_styleSheets.begin(), _styleSheets.end(), sheet) != _styleSheets.end())
        return;
    _features.Merge(sheet->Features());
    _styleSheets.push_back(std::move(sheet));
    _root->MarkNeedsMatch(true);
}

void UIDocument::RemoveStyleSheet(const StyleSheet& sheet) {
    auto it =
        std::find_if(_styleSheets.begin(), _styleSheets.end(), [&](auto& s) { return s.get() == &sheet; });
    if (it == _styleSheets.end())
        return;
    _root->MarkNeedsMatch(true); // matched rules point into the sheet
    _styleSheets.erase(it);
}

void UIDocument::SetViewportSize(Size size) {
    if (size == _viewport)
        return;
    _viewport = size;
    _damageAll = true;
    _root->MarkLayoutDirty();
}

void UIDocument::SetPixelScale(float scale) {
    if (scale == _pixelScale)
        return;
    _pixelScale = scale;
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

PixelRect UIDocument::TargetRect() const {
    return {0, 0, std::max(1, static_cast<int>(std::lround(_viewport.Width * _pixelScale))),
            std::max(1, static_cast<int>(std::lround(_viewport.Height * _pixelScale)))};
}

namespace {
void MarkTreeLayoutDirty(VisualElement& e, const std::function<void(VisualElement&)>& mark) {
    mark(e);
    for (std::size_t i = 0; i < e.HierarchyChildCount(); ++i)
        MarkTreeLayoutDirty(e.HierarchyChildAt(i), mark);
}
} // namespace

void UIDocument::SetTextScale(float scale) {
    if (scale == _textScale || !(scale > 0))
        return;
    _textScale = scale;
    MarkTreeLayoutDirty(*_root, [](VisualElement& e) { e.MarkLayoutDirty(); });
    _repaintNeeded = true;
}

// --- Frame ---------------------------------------------------------------------------------------------

void UIDocument::Update(float deltaSeconds) {
    _stats = {};
    float deltaMs = std::max(0.0f, deltaSeconds) * 1000.0f;
    StepAnimations(_reducedMotion ? std::numeric_limits<float>::infinity() : deltaMs);
    StepPressedLooks(deltaMs);
    ResolvePending();
}

void UIDocument::ResolvePending() {
    if (_resolving)
        return;
    _resolving = true;
    VisualElement& root = *_root;
    if (root._needsMatch || root._subtreeNeedsMatch || root._needsCascade || root._childNeedsStyle)
        _stats.StylesResolved += StyleResolver().Resolve(root, _styleSheets);
    if (root._layoutDirty)
        _stats.ElementsLaidOut += FlexLayout().Run(root, _viewport);
    _resolving = false;
}

void UIDocument::CollectDamage() {
    BoundsPainter bounds(*_fonts, _pixelScale, TargetRect());
    PaintDamage(bounds, *_fonts, _damage).Collect(*_root);
}

void UIDocument::Paint(Painter& painter) {
    ResolvePending();
    CollectDamage(); // kept for the window's target, which this paint does not touch
    painter.Clear(_clearColor);
    TreePainter(painter, *_fonts).Paint(*_root);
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
    if (_damageAll || damaged * 2 > stats.TargetPixels) {
        painter.Clear(_clearColor);
        TreePainter(painter, *_fonts).Paint(*_root);
        stats.Full = true;
        stats.Regions = 1;
        stats.PixelsPainted = stats.TargetPixels;
        stats.Rects.push_back(target);
    } else {
        TreePainter tree(painter, *_fonts);
        for (const PixelRect& r : _damage.Rects()) {
            PixelRect region = r.Intersect(target);
            if (region.IsEmpty())
                continue;
            painter.SetDamageClip(region);
            painter.Clear(_clearColor);
            tree.Paint(*_root);
            ++stats.Regions;
            stats.PixelsPainted += region.Area();
            stats.Rects.push_back(region);
        }
        painter.SetDamageClip(std::nullopt);
    }
    _damage.Clear();
    _damageAll = false;
    _repaintNeeded = false;
    _paintStats = stats;
    return stats;
}

void UIDocument::RegisterAnimation(const std::shared_ptr<ValueAnimation>& animation) {
    if (animation->_registeredIn == this)
        return;
    animation->_registeredIn = this;
    _animations.push_back(animation);
}

void UIDocument::StepAnimations(float deltaMs) {
    if (_animations.empty())
        return;
    std::size_t count = _animations.size();
    std::vector<bool> keep(count, false);
    for (std::size_t i = 0; i < count; ++i) {
        std::shared_ptr<ValueAnimation> a = _animations[i].lock();
        if (!a)
            continue;
        if (!a->_running || !a->_element || a->_element->_document != this) {
            if (a->_registeredIn == this)
                a->_registeredIn = nullptr;
            continue;
        }
        a->Advance(deltaMs); // may start animations (appended) or destroy elements
        ++_stats.AnimationsStepped;
        if (a->_running && a->_element)
            keep[i] = true;
        else if (a->_registeredIn == this)
            a->_registeredIn = nullptr;
    }
    std::vector<std::weak_ptr<ValueAnimation>> next;
    next.reserve(_animations.size());
    for (std::size_t i = 0; i < _animations.size(); ++i)
        if (i >= count || keep[i])
            next.push_back(_animations[i]);
    _animations = std::move(next);
}

// --- Input ---------------------------------------------------------------------------------------------

VisualElement* UIDocument::ElementAt(Point position) {
    ResolvePending();
    return HitTest(*_root, position);
}

UIDocument::CentreHit UIDocument::HitAtCentre(const VisualElement& element) {
    ResolvePending();
    Rect bound = element.WorldBound();
    CentreHit at{{bound.X + bound.Width / 2, bound.Y + bound.Height / 2}};
    at.Hit = HitTest(*_root, at.Centre);
    at.Reaches = at.Hit && (at.Hit == &element || element.IsAncestorOf(*at.Hit));
    return at;
}

ScrollView* UIDocument::ScrollViewAt(VisualElement* element) const {
    for (VisualElement* e = element; e; e = e->_parent)
        if (auto* view = dynamic_cast<ScrollView*>(e))
            return view;
    return nullptr;
}

void UIDocument::SetHover(VisualElement* target) {
    std::vector<VisualElement*> chain;
    for (VisualElement* e = target; e; e = e->_parent)
        chain.push_back(e);
    for (auto& ref : _hoverChain)
        if (VisualElement* e = ref.Get(); e && std::find(chain.begin(), chain.end(), e) == chain.end())
            e->SetPseudoState(PseudoHover, false);
    _hoverChain.clear();
    for (VisualElement* e : chain) {
        e->SetPseudoState(PseudoHover, true);
        _hoverChain.push_back(e->Ref());
    }
}

void UIDocument::SetActive(VisualElement* pressed, bool on) {
    for (VisualElement* e = pressed; e; e = e->_parent)
        e->SetPseudoState(PseudoActive, on);
}

void UIDocument::Dispatch(EventType type, VisualElement* target, Point position, int pointerId) {
    if (!target)
        return;
    std::vector<ElementRef<VisualElement>> path;
    for (VisualElement* e = target; e; e = e->_parent)
        path.push_back(e->Ref());
    ElementRef<VisualElement> targetRef = path.front();
    PointerEvent event;
    event.Type = type;
    event.Position = position;
    event.PointerId = pointerId;
    event.Target = target;
    auto deliver = [&](ElementRef<VisualElement>& ref, Phase phase) {
        VisualElement* e = ref.Get();
        if (!e)
            return false;
        // A failing handler is logged and counts as having handled the event: nothing else acts on it.
        if (!RunGuarded([&] { e->Invoke(event, phase); }))
            return true;
        if (!targetRef)
            event.Target = nullptr; // a callback destroyed it
        return event.IsPropagationStopped();
    };
    for (std::size_t i = path.size(); i-- > 0;)
        if (deliver(path[i], Phase::TrickleDown))
            return;
    for (auto& ref : path)
        if (deliver(ref, Phase::BubbleUp))
            return;
}

void UIDocument::PointerDown(Point position, int pointerId) {
    if (_activePointer >= 0 && pointerId != _activePointer)
        return;
    VisualElement* target = ElementAt(position);
    ClearFocus(); // a finger or mouse takes over from the keyboard
    _activePointer = pointerId;
    _pressPosition = _lastPointer = position;
    _dragging = false;
    _pressed = target ? target->Ref() : ElementRef<VisualElement>();
    ScrollView* view = ScrollViewAt(target);
    _dragScroll = view ? view->Ref() : ElementRef<VisualElement>();
    SetHover(target);
    SetActive(target, true);
    _pointerActive = target != nullptr;
    Dispatch(EventType::PointerDown, target, position, pointerId);
}

void UIDocument::PointerMove(Point position, int pointerId) {
    if (_activePointer >= 0 && pointerId != _activePointer)
        return;
    VisualElement* target = ElementAt(position);
    if (_activePointer >= 0) {
        auto* view = static_cast<ScrollView*>(_dragScroll.Get());
        if (!_dragging && view) {
            float dx = std::fabs(position.X - _pressPosition.X),
                  dy = std::fabs(position.Y - _pressPosition.Y);
            ScrollView::Mode mode = view->GetMode();
            float along = mode == ScrollView::Mode::Vertical     ? dy
                          : mode == ScrollView::Mode::Horizontal ? dx
                                                                 : std::max(dx, dy);
            if (along > DragThreshold) {
                _dragging = true;
                SetActive(_pressed.Get(), false);
                _pointerActive = false;
                ReapplyActive();
            }
        }
        if (_dragging && view) {
            view->ScrollBy(_lastPointer.X - position.X, _lastPointer.Y - position.Y);
        } else if (VisualElement* pressed = _pressed.Get()) {
            bool over = target && (target == pressed || pressed->IsAncestorOf(*target));
            if (over != _pointerActive) {
                SetActive(pressed, over);
                _pointerActive = over;
                ReapplyActive();
            }
        }
    }
    _lastPointer = position;
    SetHover(target);
    Dispatch(EventType::PointerMove, target, position, pointerId);
}

void UIDocument::PointerUp(Point position, int pointerId) {
    if (_activePointer >= 0 && pointerId != _activePointer)
        return;
    VisualElement* target = ElementAt(position);
    ElementRef<VisualElement> pressedRef = _pressed;
    bool pressedHere = _activePointer >= 0;
    bool dragged = _dragging;
    SetActive(pressedRef.Get(), false);
    _pressed.Reset();
    _dragScroll.Reset();
    _dragging = false;
    _pointerActive = false;
    _activePointer = -1;
    ReapplyActive();
    SetHover(target);
    ElementRef<VisualElement> targetRef = target ? target->Ref() : ElementRef<VisualElement>();
    Dispatch(EventType::PointerUp, target, position, pointerId);

    target = targetRef.Get();
    VisualElement* pressed = pressedRef.Get();
    if (!pressedHere || dragged || !target || !pressed || pressed->_document != this)
        return;
    // The click goes to the innermost element that holds both where the press began and where it ended.
    VisualElement* common = pressed;
    while (common && common != target && !common->IsAncestorOf(*target))
        common = common->_parent;
    if (common)
        Dispatch(EventType::Click, common, position, pointerId);
}

void UIDocument::PointerCancel(int pointerId) {
    if (_activePointer != pointerId)
        return;
    SetActive(_pressed.Get(), false);
    _pressed.Reset();
    _dragScroll.Reset();
    _dragging = false;
    _pointerActive = false;
    _activePointer = -1;
    ReapplyActive();
}

void UIDocument::PointerLeave() {
    SetHover(nullptr);
}

void UIDocument::Wheel(Point position, float dx, float dy) {
    if (ScrollView* view = ScrollViewAt(ElementAt(position)))
        view->ScrollBy(dx, dy);
}

void UIDocument::ReapplyActive() {
    if (_pointerActive)
        SetActive(_pressed.Get(), true);
    for (auto& look : _pressedLooks)
        SetActive(look.Element.Get(), true);
}

// --- Keyboard ------------------------------------------------------------------------------------------

void UIDocument::KeyDown(const KeyEvent& key) {
    if (key.Key == "Tab" || key.Key == "Shift+Tab") {
        MoveFocus(key.Key == "Tab");
        return;
    }
    if ((key.Key == "Enter" || key.Key == "Space") && _focused) {
        VisualElement* focused = _focused.Get();
        auto order = FocusOrder();
        if (std::find(order.begin(), order.end(), focused) != order.end()) {
            if (!key.Repeat)
                Press(*focused);
            return;
        }
        ClearFocus(); // covered or gone: the key means what it means without a focus
    }
    auto listeners = _keyListeners; // listeners may add or remove listeners
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) {
        if ((*it)->Removed)
            continue;
        bool taken = true; // a listener that fails took the key: it is logged, and no one else acts on it
        RunGuarded([&] { taken = (*it)->Listener(key); });
        if (taken)
            return;
    }
}

int UIDocument::AddKeyListener(std::function<bool(const KeyEvent&)> listener) {
    auto entry = std::make_shared<KeyListener>();
    entry->Token = _nextKeyListener++;
    entry->Listener = std::move(listener);
    _keyListeners.push_back(std::move(entry));
    return _keyListeners.back()->Token;
}

void UIDocument::RemoveKeyListener(int token) {
    std::erase_if(_keyListeners, [&](const std::shared_ptr<KeyListener>& e) {
        if (e->Token != token)
            return false;
        e->Removed = true;
        return true;
    });
}

std::vector<VisualElement*> UIDocument::FocusOrder() {
    ResolvePending();
    std::vector<VisualElement*> found;
    std::function<void(VisualElement&)> walk = [&](VisualElement& e) {
        if (e._computed.Display == DisplayMode::None || e._computed.Opacity <= 0)
            return;
        bool tappable = e.TypeName() == "Button" || !e._manipulators.empty();
        if (tappable && e._pickingMode == PickingMode::Position &&
            e._computed.Visibility == VisibilityMode::Visible && HitAtCentre(e).Reaches)
            found.push_back(&e);
        for (auto& child : e._children)
            walk(*child);
    };
    walk(*_root);
    // Reading order: rows from the top (a box whose centre lies within a row's first box joins that row),
    // each from the left.
    std::vector<std::pair<VisualElement*, Rect>> boxes;
    for (auto* e : found)
        boxes.emplace_back(e, e->WorldBound());
    std::stable_sort(boxes.begin(), boxes.end(), [](auto& a, auto& b) { return a.second.Y < b.second.Y; });
    std::vector<VisualElement*> order;
    for (std::size_t i = 0; i < boxes.size();) {
        const Rect& first = boxes[i].second;
        std::size_t end = i + 1;
        while (end < boxes.size()) {
            float centre = boxes[end].second.Y + boxes[end].second.Height / 2;
            if (centre > first.Bottom())
                break;
            ++end;
        }
        std::stable_sort(boxes.begin() + static_cast<std::ptrdiff_t>(i),
                         boxes.begin() + static_cast<std::ptrdiff_t>(end),
                         [](auto& a, auto& b) { return a.second.X < b.second.X; });
        for (std::size_t k = i; k < end; ++k)
            order.push_back(boxes[k].first);
        i = end;
    }
    return order;
}

VisualElement* UIDocument::MoveFocus(bool forward) {
    auto order = FocusOrder();
    VisualElement* current = _focused.Get();
    if (current)
        current->RemoveClass(FocusedClass);
    if (order.empty()) {
        _focused.Reset();
        return nullptr;
    }
    auto at = std::find(order.begin(), order.end(), current);
    std::size_t next;
    if (at == order.end())
        next = forward ? 0 : order.size() - 1;
    else {
        auto index = static_cast<std::size_t>(at - order.begin());
        next = forward ? (index + 1) % order.size() : (index + order.size() - 1) % order.size();
    }
    VisualElement* target = order[next];
    target->AddClass(FocusedClass);
    _focused = target->Ref();
    if (ScrollView* view = ScrollViewAt(target->_parent))
        view->ScrollTo(*target);
    return target;
}

void UIDocument::ClearFocus() {
    if (auto* e = _focused.Get())
        e->RemoveClass(FocusedClass);
    _focused.Reset();
}

void UIDocument::Press(VisualElement& element) {
    if (element._document != this)
        return;
    ResolvePending();
    if (!element.IsDisplayed())
        return;
    CentreHit at = HitAtCentre(element);
    if (!at.Reaches)
        return;
    auto look = std::find_if(_pressedLooks.begin(), _pressedLooks.end(),
                             [&](const PressedLook& l) { return l.Element.Get() == &element; });
    if (look != _pressedLooks.end()) {
        look->RemainingMs = PressedLookMs;
    } else {
        PressedLook added{element.Ref(), {}, PressedLookMs};
        for (VisualElement* e = &element; e; e = e->_parent)
            added.Chain.push_back(e->Ref());
        _pressedLooks.push_back(std::move(added));
    }
    SetActive(&element, true);
    Dispatch(EventType::Click, &element, at.Centre, 0);
}

void UIDocument::StepPressedLooks(float deltaMs) {
    if (_pressedLooks.empty())
        return;
    std::vector<PressedLook> ended;
    std::erase_if(_pressedLooks, [&](PressedLook& look) {
        look.RemainingMs -= deltaMs;
        if (look.Element && look.RemainingMs > 0)
            return false;
        ended.push_back(std::move(look));
        return true;
    });
    for (auto& look : ended)
        for (auto& ref : look.Chain)
            if (VisualElement* e = ref.Get())
                e->SetPseudoState(PseudoActive, false);
    if (!ended.empty())
        ReapplyActive();
}

ElementSnapshot UIDocument::Snapshot() {
    ResolvePending();
    return Snap(*_root, true, 1.0f, {0, 0});
}

void SaveScreenshot(UIDocument& document, const std::filesystem::path& path) {
    document.Update(0);
    OffscreenCanvas canvas(document.ViewportSize(), document.PixelScale(), document.Fonts());
    document.Paint(canvas.GetPainter());
    canvas.SavePng(path);
}

} // namespace Engine::UI
