#pragma once

#include "Engine/UI/Layout/LayoutTypes.h"

namespace Engine::UI {

class VisualElement;

// The flexbox subset of Engine/UI/README.md. Sizes are border boxes (padding and border inside width and
// height). Results go to each element's Layout() relative to its parent. Elements remember their last
// computations (LayoutCache): a subtree that is not dirty and gets the same constraints is not visited
// again.
class FlexLayout {
public:
    // Lays out root at exactly size; returns how many elements laid out their children.
    int Run(VisualElement& root, Size size);

private:
    Size Compute(VisualElement& e, float width, SizeMode widthMode, float height, SizeMode heightMode,
                 float ownerWidth, float ownerHeight, bool perform);
    Size ComputeUncached(VisualElement& e, float width, SizeMode widthMode, float height, SizeMode heightMode,
                         float ownerWidth, float ownerHeight, bool perform);
    Size ComputeText(VisualElement& e, float width, SizeMode widthMode, float height, SizeMode heightMode,
                     float ownerWidth, float ownerHeight, bool perform);
    Size ComputeViewport(VisualElement& e, float width, SizeMode widthMode, float height, SizeMode heightMode,
                         float ownerWidth, float ownerHeight, bool perform);
    Size ComputeFlex(VisualElement& e, float width, SizeMode widthMode, float height, SizeMode heightMode,
                     float ownerWidth, float ownerHeight, bool perform);
    void LayoutAbsolute(VisualElement& e, Size size, float ownerWidth, float ownerHeight);

    int _laidOut = 0;
};

} // namespace Engine::UI
