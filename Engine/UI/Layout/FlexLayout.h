#pragma once

#include "Engine/UI/Base/LayoutTypes.h"

#include <cstddef>
#include <vector>

namespace Engine::UI {

class VisualElement;

// The flexbox subset of Engine/UI/README.md. Sizes are border boxes (padding and border inside width and
// height). Results go to each element's Layout() relative to its parent. Elements remember their last
// computations (LayoutCache): a subtree that is not dirty and gets the same constraints is not visited
// again.
//
// Sizing an element either measures it (perform false: only its size, children untouched) or lays it
// out (perform true: its children get their final boxes too).
class FlexLayout {
public:
    // Lays out root at exactly size; returns how many elements laid out their children.
    int Run(VisualElement& root, Size size);

private:
    struct FlexContainer;

    Size Compute(VisualElement& e, const Constraints& c, bool perform);
    Size ComputeUncached(VisualElement& e, const Constraints& c, bool perform);
    Size ComputeText(VisualElement& e, const Constraints& c, bool perform);
    Size ComputeViewport(VisualElement& e, const Constraints& c, bool perform);
    Size ComputeFlex(VisualElement& e, const Constraints& c, bool perform);

    // The steps of ComputeFlex, in order.
    void MeasureItems(FlexContainer& f);
    void MeasureCross(FlexContainer& f);
    void PositionItems(FlexContainer& f);

    // CSS's automatic minimum size of a flex item along the main axis (min-width or min-height auto).
    void ApplyAutomaticMinimums(FlexContainer& f);
    float AutomaticMinimum(const FlexContainer& f, std::size_t item);
    // Min-content border-box sizes; width is the border-box width the height is taken at (NaN: unbroken).
    // ownSize: a width or height the element is given is its size (a contribution to its parent's);
    // otherwise only its content counts (its own automatic minimum).
    float MinContentWidth(VisualElement& e, float ownerWidth, float ownerHeight, bool ownSize);
    float MinContentHeight(VisualElement& e, float width, float ownerWidth, float ownerHeight, bool ownSize);

    void LayoutAbsolute(VisualElement& e, Size size, float ownerWidth, float ownerHeight);

    int _laidOut = 0;
};

} // namespace Engine::UI
