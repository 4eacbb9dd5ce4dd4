#pragma once

#include "Engine/UI/Elements/VisualElement.h"

#include <cstdint>

namespace Engine::UI {

// What the document that hosts a tree may do to its elements beyond their public face: adopt the root,
// ask for the whole tree to be matched or laid out again, see whether work is pending, set the pointer's
// pseudo-states and deliver events. Used only by UIDocument and the parts it owns.
class DocumentAccess {
public:
    static void Adopt(VisualElement& root, ElementHost& host) {
        root.SetDocumentRecursive(&host);
        root.MarkNeedsMatch(true);
        root.MarkLayoutDirty();
    }
    // Rules changed: every element of the tree is matched again.
    static void RematchTree(VisualElement& root) { root.MarkNeedsMatch(true); }
    static void MarkLayoutDirty(VisualElement& e) { e.MarkLayoutDirty(); }
    static bool StylePending(const VisualElement& root) {
        return root._needsMatch || root._subtreeNeedsMatch || root._needsCascade || root._childNeedsStyle;
    }
    static bool LayoutPending(const VisualElement& root) { return root._layoutDirty; }

    static void SetPseudoState(VisualElement& e, std::uint8_t state, bool on) { e.SetPseudoState(state, on); }
    static void Deliver(VisualElement& e, PointerEvent& event, Phase phase) { e.Invoke(event, phase); }
    // Whether a manipulator (a click, for instance) listens on it.
    static bool HasManipulators(const VisualElement& e) { return !e._manipulators.empty(); }
};

} // namespace Engine::UI
