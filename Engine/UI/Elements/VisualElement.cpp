/*
 * Keeps the tree's ownership and links, and records what each change makes stale. Child operations
 * end in InsertPhysical or RemovePhysical, which set the parent, carry the document through the
 * subtree and mark work. Style and layout marks climb the parent chain so that an update starting
 * at the root can find them, while repaint requests go straight to the document. Without a
 * document the marks are simply kept until the element is attached. Callbacks, manipulators and
 * animations are guarded against elements that vanish or change while in use.
 */
#include "Engine/UI/Elements/VisualElement.h"

#include "Engine/UI/Style/StyleSheet.h"

#include <algorithm>
#include <stdexcept>

namespace Engine::UI {

VisualElement::VisualElement() = default;

VisualElement::VisualElement(std::string name) : _name(std::move(name)) {}

// References, manipulators and animations can outlive the element, so every pointer back to it is
// cut here. The painted area is handed over first, while the document link and paint record still
// stand.
VisualElement::~VisualElement() {
    ForgetPainted();
    if (_anchor)
        _anchor->Element = nullptr;
    for (ElementBehaviour* m : _manipulators)
        m->ForgetTarget();
    // Handles share ownership of an animation; one that survives must find neither element nor
    // owner and be stopped.
    for (auto& a : _animations) {
        a->_element = nullptr;
        a->_owner = nullptr;
        a->_running = false;
    }
}

void VisualElement::SetName(std::string name) {
    if (name == _name)
        return;
    std::string old = std::move(_name);
    _name = std::move(name);
    // Both names matter: rules that matched the old one may have to go, and rules for the new one
    // may now apply. An empty name is ignored by the callee.
    ClassOrNameChanged(old, false);
    ClassOrNameChanged(_name, false);
}

// --- Classes -------------------------------------------------------------------------------------------

void VisualElement::AddClass(std::string_view className) {
    // Keeping the list free of duplicates lets RemoveClass stop after erasing one entry.
    if (className.empty() || HasClass(className))
        return;
    _classes.emplace_back(className);
    ClassOrNameChanged(className, true);
}

void VisualElement::RemoveClass(std::string_view className) {
    auto it = std::find(_classes.begin(), _classes.end(), className);
    if (it == _classes.end())
        return;
    _classes.erase(it);
    ClassOrNameChanged(className, true);
}

void VisualElement::ToggleClass(std::string_view className) {
    EnableClass(className, !HasClass(className));
}

void VisualElement::EnableClass(std::string_view className, bool enable) {
    if (enable)
        AddClass(className);
    else
        RemoveClass(className);
}

bool VisualElement::HasClass(std::string_view className) const {
    return std::find(_classes.begin(), _classes.end(), className) != _classes.end();
}

void VisualElement::ClearClasses() {
    // Taken out before reporting, so the list is already empty when the changes are announced and
    // the strings stay alive for it.
    auto old = std::move(_classes);
    _classes.clear();
    for (const std::string& c : old)
        ClassOrNameChanged(c, true);
}

void VisualElement::ClassOrNameChanged(std::string_view key, bool isClass) {
    // Outside a document nothing is resolved; attaching re-resolves the whole subtree anyway.
    if (!_document || key.empty())
        return;
    const SelectorFeatures& f = _document->SelectorsTested();
    std::string k(key);
    // A key tested on ancestors can change the match of any descendant, so it is checked first and
    // covers the element too. A key tested only on the element itself re-matches just that
    // element, and one no selector tests costs nothing.
    if (isClass ? f.AncestorClasses.contains(k) : f.AncestorIds.contains(k))
        MarkNeedsMatch(true);
    else if (isClass ? f.Classes.contains(k) : f.Ids.contains(k))
        MarkNeedsMatch(false);
}

void VisualElement::SetPseudoState(std::uint8_t state, bool on) {
    std::uint8_t next = on ? (_pseudoStates | state) : (_pseudoStates & ~state);
    // Only the bits that flip count: with state 01, switching on 11 gives next 11 and changed 10,
    // so selectors testing just the first bit cause no work.
    std::uint8_t changed = next ^ _pseudoStates;
    if (!changed)
        return;
    _pseudoStates = next;
    if (!_document)
        return;
    const SelectorFeatures& f = _document->SelectorsTested();
    if (changed & f.AncestorStates)
        MarkNeedsMatch(true);
    else if (changed & f.States)
        MarkNeedsMatch(false);
}

// --- Children ------------------------------------------------------------------------------------------

VisualElement& VisualElement::Insert(std::size_t index, std::unique_ptr<VisualElement> child) {
    return ContentContainer().InsertPhysical(index, std::move(child));
}

std::unique_ptr<VisualElement> VisualElement::Remove(VisualElement& child) {
    VisualElement& container = ContentContainer();
    for (std::size_t i = 0; i < container._children.size(); ++i)
        if (container._children[i].get() == &child)
            return container.RemovePhysical(i);
    return nullptr;
}

std::unique_ptr<VisualElement> VisualElement::RemoveAt(std::size_t index) {
    VisualElement& container = ContentContainer();
    // Checked here because RemovePhysical uses the index as given.
    if (index >= container._children.size())
        throw std::out_of_range("child index out of range");
    return container.RemovePhysical(index);
}

void VisualElement::Clear() {
    VisualElement& container = ContentContainer();
    // Taken out first, destroyed after, so destructors never see a half-cleared container.
    std::vector<std::unique_ptr<VisualElement>> removed;
    // Taken from the back so that no remaining child has to move.
    while (!container._children.empty())
        removed.push_back(container.RemovePhysical(container._children.size() - 1));
}

bool VisualElement::Contains(const VisualElement& child) const {
    // In a composite element an inner part outside the content container is not counted, even
    // though it is in the real tree.
    return child._parent == &ContentContainer();
}

std::size_t VisualElement::ChildCount() const {
    return ContentContainer()._children.size();
}

VisualElement& VisualElement::ChildAt(std::size_t index) const {
    return *ContentContainer()._children.at(index);
}

std::unique_ptr<VisualElement> VisualElement::RemoveFromHierarchy() {
    if (!_parent)
        return nullptr;
    // Searches the real parent's list instead of its content container, so inner parts of
    // composite elements can be taken out as well.
    auto& siblings = _parent->_children;
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return _parent->RemovePhysical(i);
    return nullptr;
}

// Strict: an element is not its own ancestor, which is why InsertPhysical tests for itself
// separately.
bool VisualElement::IsAncestorOf(const VisualElement& element) const {
    for (const VisualElement* p = element._parent; p; p = p->_parent)
        if (p == this)
            return true;
    return false;
}

VisualElement& VisualElement::AddToHierarchy(std::unique_ptr<VisualElement> child) {
    return InsertPhysical(_children.size(), std::move(child));
}

VisualElement& VisualElement::InsertPhysical(std::size_t index, std::unique_ptr<VisualElement> child) {
    if (!child)
        throw std::invalid_argument("cannot add a null element");
    // A cycle would make elements own each other and the walks up the parents endless. Both checks
    // run before anything changes, so a throw leaves this element's children as they were.
    if (child.get() == this || child->IsAncestorOf(*this))
        throw std::invalid_argument("cannot add an element to its own subtree");
    // An index past the end appends.
    index = std::min(index, _children.size());
    // Taken before the move, after which child is null.
    VisualElement& ref = *child;
    ref._parent = this;
    _children.insert(_children.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
    if (_document)
        ref.SetDocumentRecursive(_document);
    // Parent and document must be set by now: the marks climb through the one and the repaint
    // request goes to the other.
    ref.MarkNeedsMatch(true);
    ref.MarkLayoutDirty();
    return ref;
}

// The index must be valid. The caller receives ownership, and dropping the result destroys the
// subtree.
std::unique_ptr<VisualElement> VisualElement::RemovePhysical(std::size_t index) {
    std::unique_ptr<VisualElement> child = std::move(_children[index]);
    _children.erase(_children.begin() + static_cast<std::ptrdiff_t>(index));
    child->_parent = nullptr;
    // Still attached at this point, so the subtree can report the pixels it painted before it
    // loses the document.
    if (child->_document)
        child->SetDocumentRecursive(nullptr);
    // The remaining children may move into the gap; this also requests the repaint.
    MarkLayoutDirty();
    return child;
}

// Needs the old document, so it has to run before _document changes. Clearing the record keeps the
// same area from being reported twice.
void VisualElement::ForgetPainted() {
    if (_document && _painted.Valid)
        _document->AddDamage(_painted.Bound);
    _painted = {};
    _paintDirty = true;
}

void VisualElement::SetDocumentRecursive(ElementHost* document) {
    if (document != _document)
        ForgetPainted();
    if (!document) {
        // Hover and press belong to a document; a removed element keeps neither.
        _pseudoStates = PseudoNone;
    } else {
        // Without its features in the document's set, class, name and state changes that only this
        // sheet tests would go unnoticed.
        for (auto& sheet : _styleSheets)
            document->SelectorsTested().Merge(sheet->Features());
        // Animations started while detached were only stored by Animate; they are registered now.
        for (auto& a : _animations)
            document->RegisterAnimation(a);
    }
    _document = document;
    for (auto& child : _children)
        child->SetDocumentRecursive(document);
}

// --- Style ---------------------------------------------------------------------------------------------

void VisualElement::AddStyleSheet(std::shared_ptr<const StyleSheet> sheet) {
    if (!sheet || std::find(_styleSheets.begin(), _styleSheets.end(), sheet) != _styleSheets.end())
        return;
    // A detached element skips this, and SetDocumentRecursive merges the sheet on attaching.
    if (_document)
        _document->SelectorsTested().Merge(sheet->Features());
    _styleSheets.push_back(std::move(sheet));
    MarkNeedsMatch(true);
}

// The features merged into the document are not withdrawn here; leftovers can cause needless
// matching but no missed change.
void VisualElement::RemoveStyleSheet(const StyleSheet& sheet) {
    auto it =
        std::find_if(_styleSheets.begin(), _styleSheets.end(), [&](auto& s) { return s.get() == &sheet; });
    if (it == _styleSheets.end())
        return;
    // Matched rules point into the sheet: re-match before it can go.
    MarkNeedsMatch(true);
    _styleSheets.erase(it);
}

// Passing false does not cancel a subtree match that is already pending.
void VisualElement::MarkNeedsMatch(bool subtree) {
    _needsMatch = true;
    if (subtree)
        _subtreeNeedsMatch = true;
    PropagateStyleWork();
}

void VisualElement::MarkNeedsCascade() {
    _needsCascade = true;
    PropagateStyleWork();
}

// Stops at the first flagged ancestor, since those above it were flagged along with it. This holds
// only while every flagged element below the root has a flagged parent, so flags must not be
// cleared on an ancestor alone.
void VisualElement::PropagateStyleWork() {
    for (VisualElement* p = _parent; p && !p->_childNeedsStyle; p = p->_parent)
        p->_childNeedsStyle = true;
}

// Cleared values fall back to rules or inheritance, which only a cascade can find.
void VisualElement::OnInlineCleared() {
    MarkNeedsCascade();
}

void VisualElement::OnInlineChanged(StyleProperty property, const StyleValue* value) {
    // The shortcut needs a plain value on an attached element with no style work pending. A
    // removed value or a keyword has to be looked up again, and an inherited property also
    // concerns the descendants.
    if (!_document || _needsMatch || _needsCascade || !value || value->Keyword != StyleValue::Kind::Value ||
        IsInherited(property)) {
        MarkNeedsCascade();
        return;
    }
    // The inline value wins over every rule, so a set value can go straight into the resolved style:
    // fades and spinners change opacity and rotation every frame without a cascade.
    StyleValue before = GetProperty(_computed, property);
    ApplyDeclaration(_computed, {property, *value}, _parent ? &_parent->_computed : nullptr);
    // Writing the value it already has causes neither layout nor repaint.
    if (GetProperty(_computed, property) == before)
        return;
    if (AffectsLayout(property))
        MarkLayoutDirty();
    MarkRepaint();
}

// --- Layout --------------------------------------------------------------------------------------------

void VisualElement::MarkLayoutDirty() {
    _layoutDirty = true;
    _layoutCache.Clear();
    // The climb starts at the parent whatever this element's own flag was: a new element is dirty
    // from the start, yet its new ancestors are not. A dirty ancestor ends it, because its cache
    // and those above were cleared when it was marked.
    for (VisualElement* p = _parent; p && !p->_layoutDirty; p = p->_parent) {
        p->_layoutDirty = true;
        p->_layoutCache.Clear();
    }
    MarkRepaint();
}

void VisualElement::MarkRepaint() {
    _paintDirty = true;
    if (_document)
        _document->RequestRepaint();
}

// Each ancestor adds its position and subtracts its scroll: X 10 in a root at X 100 scrolled by 30
// gives 80. The element's own scroll moves only its children and is left out.
Rect VisualElement::WorldBound() const {
    Rect r = _layout;
    for (const VisualElement* p = _parent; p; p = p->_parent) {
        r.X += p->_layout.X - p->_scrollOffset.X;
        r.Y += p->_layout.Y - p->_scrollOffset.Y;
    }
    return r;
}

bool VisualElement::IsDisplayed() const {
    for (const VisualElement* e = this; e; e = e->_parent)
        if (e->_computed.Display == DisplayMode::None)
            return false;
    return true;
}

Size VisualElement::MeasureContent(float, SizeMode, float, SizeMode) {
    return {};
}

void VisualElement::PaintContent(PaintContext&) const {}

void VisualElement::PaintOverlay(PaintContext&) const {}

void VisualElement::SetScrollAxes(bool vertical, bool horizontal) {
    _scrollAxes = static_cast<std::uint8_t>((vertical ? 1 : 0) | (horizontal ? 2 : 0));
    MarkLayoutDirty();
}

void VisualElement::SetScrollOffset(Point offset) {
    if (offset == _scrollOffset)
        return;
    // Scrolling moves the children through LocalTransform and WorldBound, so their layout stays
    // valid and a repaint is enough. The offset is stored as given, without limiting it to the
    // content.
    _scrollOffset = offset;
    MarkRepaint();
}

// --- Events --------------------------------------------------------------------------------------------

CallbackToken VisualElement::RegisterCallback(EventType type, std::function<void(PointerEvent&)> callback,
                                              Phase phase) {
    CallbackToken token = Engine::Detail::NextListenerToken();
    // The function is shared so that copies in Invoke's snapshot keep it alive while it runs, even
    // if it unregisters itself.
    _callbacks.push_back(
        {token, type, phase, std::make_shared<std::function<void(PointerEvent&)>>(std::move(callback))});
    return token;
}

bool VisualElement::UnregisterCallback(CallbackToken token) {
    auto it = std::find_if(_callbacks.begin(), _callbacks.end(), [&](auto& c) { return c.Token == token; });
    if (it == _callbacks.end())
        return false;
    _callbacks.erase(it);
    return true;
}

bool VisualElement::HasCallbacks(EventType type, Phase phase) const {
    return std::any_of(_callbacks.begin(), _callbacks.end(),
                       [&](auto& c) { return c.Type == type && c.CallbackPhase == phase; });
}

void VisualElement::Invoke(PointerEvent& event, Phase phase) {
    // Callbacks may add or remove others, which would invalidate a loop over _callbacks. Those
    // added during the event are not called for it in this phase.
    std::vector<RegisteredCallback> snapshot;
    for (auto& c : _callbacks)
        if (c.Type == event.Type && c.CallbackPhase == phase)
            snapshot.push_back(c);
    if (snapshot.empty())
        return;
    auto anchor = Ref().Anchor(); // a callback may destroy this element
    event.CurrentTarget = this;
    event.CurrentPhase = phase;
    for (auto& c : snapshot) {
        // Has to come before any use of members, because the previous callback may have destroyed
        // this element; the local anchor survives it.
        if (!anchor->Element)
            return;
        // A callback removed by an earlier one in the same round is skipped.
        bool registered =
            std::any_of(_callbacks.begin(), _callbacks.end(), [&](auto& r) { return r.Token == c.Token; });
        if (registered)
            (*c.Callback)(event);
    }
}

void VisualElement::AddManipulator(ElementBehaviour& manipulator) {
    if (manipulator.AttachedTo() == this)
        return;
    // Leaving the old element first keeps a manipulator in one list at a time, so a destructor
    // never makes it forget a target it has since moved to.
    if (auto* previous = manipulator.AttachedTo())
        previous->RemoveManipulator(manipulator);
    _manipulators.push_back(&manipulator);
    manipulator.Attach(*this);
}

void VisualElement::RemoveManipulator(ElementBehaviour& manipulator) {
    if (manipulator.AttachedTo() != this)
        return;
    // Off the list before Detach, so the element no longer refers to it while it detaches.
    std::erase(_manipulators, &manipulator);
    manipulator.Detach();
}

// --- Animations ----------------------------------------------------------------------------------------

AnimationHandle VisualElement::Animate(float from, float to, int durationMs,
                                       ValueAnimation::StepCallback onStep) {
    // AnimationOwner is a private base, so the conversion is made here; make_shared has no access
    // to it.
    auto animation = std::make_shared<ValueAnimation>(*this, static_cast<AnimationOwner&>(*this), from, to,
                                                      durationMs, std::move(onStep));
    _animations.push_back(animation);
    if (_document)
        _document->RegisterAnimation(animation);
    return AnimationHandle(animation);
}

void VisualElement::ReleaseAnimation(const ValueAnimation& animation) {
    auto it =
        std::find_if(_animations.begin(), _animations.end(), [&](auto& a) { return a.get() == &animation; });
    // Nothing to release when StopAnimations has already emptied the list.
    if (it == _animations.end())
        return;
    auto keepAlive = *it; // the caller may hold no other reference
    _animations.erase(it);
}

AnimationHandle VisualElement::AnimateOpacity(float from, float to, int durationMs) {
    return Animate(from, to, durationMs, [](VisualElement& e, float v) { e.Style().SetOpacity(v); });
}

void VisualElement::StopAnimations() {
    // Handles may still hold these animations, so each is marked as stopped instead of merely
    // dropped. Their link to the element stays, unlike in the destructor.
    auto animations = std::move(_animations);
    _animations.clear();
    for (auto& a : animations)
        a->_running = false;
}

ElementRef<VisualElement> VisualElement::Ref() {
    // Created on first use and shared by all references, so the destructor reaches every one of
    // them by clearing a single pointer.
    if (!_anchor)
        _anchor = std::make_shared<Detail::ElementAnchor>(Detail::ElementAnchor{this});
    return ElementRef<VisualElement>(_anchor);
}

} // namespace Engine::UI
