#pragma once

#include "Engine/UI/Animation/ValueAnimation.h"
#include "Engine/UI/Base/Geometry.h"
#include "Engine/UI/Base/LayoutTypes.h"
#include "Engine/UI/Elements/ElementBehaviour.h"
#include "Engine/UI/Elements/ElementHost.h"
#include "Engine/UI/Elements/ElementRef.h"
#include "Engine/UI/Elements/InlineStyle.h"
#include "Engine/UI/Input/UIEvent.h"
#include "Engine/UI/Style/ComputedStyle.h"
#include "Engine/UI/Style/StyleSheet.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::UI {

struct PaintContext;

// A node of the retained UI tree: a flex box with a name, style classes, an inline style, children it
// owns, pointer callbacks and value animations. Elements are created with std::make_unique, handed to
// a parent with Add (which takes ownership) and destroyed with their parent or when removed.
//
// Everything here runs on the main thread. Changes take effect at the next UIDocument::Update; the
// resolved style and the layout rectangles are those of the last update.
class VisualElement : private AnimationOwner, private InlineStyleOwner {
public:
    VisualElement();
    explicit VisualElement(std::string name);
    virtual ~VisualElement();
    VisualElement(const VisualElement&) = delete;
    VisualElement& operator=(const VisualElement&) = delete;

    // --- Identity --------------------------------------------------------------------------------------
    // The name type selectors and templates use: "VisualElement", "Label", "Button", ...
    virtual std::string_view TypeName() const { return "VisualElement"; }
    const std::string& Name() const { return _name; }
    void SetName(std::string name);

    // --- Style classes ---------------------------------------------------------------------------------
    const std::vector<std::string>& Classes() const { return _classes; }
    void AddClass(std::string_view className); // adding a class it has changes nothing
    void RemoveClass(std::string_view className);
    void ToggleClass(std::string_view className);
    void EnableClass(std::string_view className, bool enable);
    bool HasClass(std::string_view className) const;
    void ClearClasses();

    // --- Children ----------------------------------------------------------------------------------------
    // These work on the content container (ContentContainer()): the element itself, except for composite
    // elements such as ScrollView, whose children live in an inner container.
    template <class T> T& Add(std::unique_ptr<T> child);
    VisualElement& Insert(std::size_t index, std::unique_ptr<VisualElement> child);
    // Takes child out of the content container and hands it back; null when it is not a child there.
    std::unique_ptr<VisualElement> Remove(VisualElement& child);
    std::unique_ptr<VisualElement> RemoveAt(std::size_t index);
    // Removes and destroys every child of the content container.
    void Clear();
    // True when child is a direct child of the content container.
    bool Contains(const VisualElement& child) const;
    std::size_t ChildCount() const;
    VisualElement& ChildAt(std::size_t index) const;
    virtual VisualElement& ContentContainer() { return *this; }
    const VisualElement& ContentContainer() const {
        return const_cast<VisualElement*>(this)->ContentContainer();
    }

    // --- Hierarchy (the real tree, including the inner parts of composite elements) -----------------------
    VisualElement* Parent() const { return _parent; }
    std::size_t HierarchyChildCount() const { return _children.size(); }
    VisualElement& HierarchyChildAt(std::size_t index) const { return *_children.at(index); }
    // Takes this element out of its parent; null when it has none.
    std::unique_ptr<VisualElement> RemoveFromHierarchy();
    bool IsAncestorOf(const VisualElement& element) const;

    // --- Lookup ------------------------------------------------------------------------------------------
    // The first element, in depth-first order starting with this one, of type T whose name and class match
    // (an empty name or class matches any). Null when there is none.
    template <class T = VisualElement> T* Q(std::string_view name = {}, std::string_view className = {});
    template <class T = VisualElement>
    std::vector<T*> QueryAll(std::string_view name = {}, std::string_view className = {});
    template <class T = VisualElement>
    const T* Q(std::string_view name = {}, std::string_view className = {}) const {
        return const_cast<VisualElement*>(this)->Q<T>(name, className);
    }

    // --- Style -------------------------------------------------------------------------------------------
    InlineStyle& Style() { return _inline; }
    const InlineStyle& Style() const { return _inline; }
    // The style after stylesheets, inheritance and the inline style (as of the last update).
    const ComputedStyle& ResolvedStyle() const { return _computed; }
    // Stylesheets that apply to this element and its descendants.
    void AddStyleSheet(std::shared_ptr<const StyleSheet> sheet);
    void RemoveStyleSheet(const StyleSheet& sheet);
    const std::vector<std::shared_ptr<const StyleSheet>>& StyleSheets() const { return _styleSheets; }

    // Whether the element itself takes pointer input (its children decide for themselves).
    PickingMode GetPickingMode() const { return _pickingMode; }
    void SetPickingMode(PickingMode mode) { _pickingMode = mode; }

    // :hover (the pointer is over it or a descendant) and :active (pressed, with the pointer still over it).
    std::uint8_t PseudoStates() const { return _pseudoStates; }
    bool IsHovered() const { return (_pseudoStates & PseudoHover) != 0; }
    bool IsActive() const { return (_pseudoStates & PseudoActive) != 0; }

    // --- Layout results ----------------------------------------------------------------------------------
    // Border box relative to the parent's border box (as of the last update).
    const Rect& Layout() const { return _layout; }
    // Border box in document coordinates, with scrolling applied and rotation ignored.
    Rect WorldBound() const;
    // Whether the element and all its ancestors are displayed (display is not none).
    bool IsDisplayed() const;
    // How far the children are scrolled (non-zero only for the viewport of a ScrollView).
    Point ScrollOffset() const { return _scrollOffset; }

    // --- Events ------------------------------------------------------------------------------------------
    CallbackToken RegisterCallback(EventType type, std::function<void(PointerEvent&)> callback,
                                   Phase phase = Phase::BubbleUp);
    bool UnregisterCallback(CallbackToken token);
    // Attaches a manipulator (moving it from the element it was on); the element does not own it.
    void AddManipulator(ElementBehaviour& manipulator);
    void RemoveManipulator(ElementBehaviour& manipulator);

    // --- Animations --------------------------------------------------------------------------------------
    AnimationHandle Animate(float from, float to, int durationMs, ValueAnimation::StepCallback onStep);
    // A fade: writes each value into the inline opacity.
    AnimationHandle AnimateOpacity(float from, float to, int durationMs);
    void StopAnimations();

    // --- Document and references -------------------------------------------------------------------------
    ElementHost* Document() const { return _document; }
    ElementRef<VisualElement> Ref();

protected:
    // For composite elements: adds an inner part to the real tree, bypassing ContentContainer.
    VisualElement& AddToHierarchy(std::unique_ptr<VisualElement> child);

    // Elements with their own content (text) are measured by it when they have no displayed children.
    virtual bool HasIntrinsicContent() const { return false; }
    // Size of the content box for the given content-box constraints.
    virtual Size MeasureContent(float width, SizeMode widthMode, float height, SizeMode heightMode);
    // The content's min-content sizes, for automatic minimum sizes: the narrowest width it takes without
    // overflowing (its longest unbreakable run), and its height at a content width. They leave what
    // MeasureContent last computed untouched.
    virtual float MinContentWidth() { return 0; }
    virtual float ContentHeightAt(float width) {
        return MeasureContent(width, SizeMode::Exactly, 0, SizeMode::Undefined).Height;
    }
    // Called after the element got its final size in a layout pass.
    virtual void AfterLayout() {}
    // Called when a layout pass gives content of its own its final content width.
    virtual void PlaceContent(float) {}
    // Painted after the background and border and before the children, in local coordinates.
    virtual void PaintContent(PaintContext& context) const;
    // Painted after the children.
    virtual void PaintOverlay(PaintContext& context) const;

    // Call when something the layout depends on changes (text, for instance), or only painting does.
    void MarkLayoutDirty();
    void MarkRepaint();

    // Makes a scroll viewport: children are laid out unconstrained along the scrolled axes and shifted
    // by the scroll offset.
    void SetScrollAxes(bool vertical, bool horizontal);
    void SetScrollOffset(Point offset);

private:
    // The inline style and the cascade own parts of the element's style state; layout, painting and the
    // document reach it through narrow doors of their own.
    friend class StyleResolver;
    friend class LayoutAccess;
    friend class PaintAccess;
    friend class DocumentAccess;

    struct RegisteredCallback {
        CallbackToken Token;
        EventType Type;
        Phase CallbackPhase;
        std::shared_ptr<std::function<void(PointerEvent&)>> Callback;
    };

    template <class T, class F> static T* FindFirst(VisualElement& e, F& predicate);
    template <class T, class F> static void FindAll(VisualElement& e, F& predicate, std::vector<T*>& out);

    VisualElement& InsertPhysical(std::size_t index, std::unique_ptr<VisualElement> child);
    std::unique_ptr<VisualElement> RemovePhysical(std::size_t index);
    void SetDocumentRecursive(ElementHost* document);
    // Hands the pixels it painted last to its document, which must paint them again without it.
    void ForgetPainted();
    void ReleaseAnimation(const ValueAnimation& animation) override;
    void ClassOrNameChanged(std::string_view key, bool isClass);
    void SetPseudoState(std::uint8_t state, bool on);
    void MarkNeedsMatch(bool subtree);
    void MarkNeedsCascade();
    void PropagateStyleWork();
    void OnInlineChanged(StyleProperty property, const StyleValue* value) override;
    void OnInlineCleared() override;
    void Invoke(PointerEvent& event, Phase phase);
    bool HasCallbacks(EventType type, Phase phase) const;

    // Tree
    std::string _name;
    std::vector<std::string> _classes;
    VisualElement* _parent = nullptr;
    std::vector<std::unique_ptr<VisualElement>> _children;
    ElementHost* _document = nullptr;
    std::shared_ptr<Detail::ElementAnchor> _anchor;

    // Style
    InlineStyle _inline {*this};
    ComputedStyle _computed;
    std::vector<const StyleRule*> _matchedRules; // cascade order, lowest first
    std::vector<std::shared_ptr<const StyleSheet>> _styleSheets;
    PickingMode _pickingMode = PickingMode::Position;
    std::uint8_t _pseudoStates = PseudoNone;
    bool _needsMatch = true;
    bool _subtreeNeedsMatch = true;
    bool _needsCascade = true;
    bool _childNeedsStyle = false;

    // Layout
    Rect _layout;
    bool _layoutDirty = true;
    LayoutCache _layoutCache;
    std::uint8_t _scrollAxes = 0; // 1 vertical, 2 horizontal
    Point _scrollOffset;

    // Paint: what it painted last (kept by PaintDamage), and whether its own paint changed since.
    struct PaintRecord {
        PixelRect Bound; // device pixels
        Transform2D World;
        PixelRect Clip;
        Size BoxSize;
        float Opacity = 0;
        bool Visible = false;
        bool Valid = false;
    };
    PaintRecord _painted;
    bool _paintDirty = true;

    // Input and animation
    std::vector<RegisteredCallback> _callbacks;
    std::vector<ElementBehaviour*> _manipulators;
    std::vector<std::shared_ptr<ValueAnimation>> _animations;
};

// A reference to any element type: MakeRef(label) is an ElementRef<Label>.
template <class T> ElementRef<T> MakeRef(T& element) {
    return ElementRef<T>(element.Ref().Anchor());
}

template <class T> T& VisualElement::Add(std::unique_ptr<T> child) {
    T* added = child.get();
    VisualElement& container = ContentContainer();
    container.InsertPhysical(container._children.size(), std::move(child)); // throws on null
    return *added;
}

template <class T, class F> T* VisualElement::FindFirst(VisualElement& e, F& predicate) {
    if (predicate(e))
        if (T* t = dynamic_cast<T*>(&e))
            return t;
    for (auto& child : e._children)
        if (T* found = FindFirst<T>(*child, predicate))
            return found;
    return nullptr;
}

template <class T, class F>
void VisualElement::FindAll(VisualElement& e, F& predicate, std::vector<T*>& out) {
    if (predicate(e))
        if (T* t = dynamic_cast<T*>(&e))
            out.push_back(t);
    for (auto& child : e._children)
        FindAll<T>(*child, predicate, out);
}

template <class T> T* VisualElement::Q(std::string_view name, std::string_view className) {
    auto matches = [&](VisualElement& e) {
        return (name.empty() || e._name == name) && (className.empty() || e.HasClass(className));
    };
    return FindFirst<T>(*this, matches);
}

template <class T>
std::vector<T*> VisualElement::QueryAll(std::string_view name, std::string_view className) {
    auto matches = [&](VisualElement& e) {
        return (name.empty() || e._name == name) && (className.empty() || e.HasClass(className));
    };
    std::vector<T*> out;
    FindAll<T>(*this, matches, out);
    return out;
}

} // namespace Engine::UI
