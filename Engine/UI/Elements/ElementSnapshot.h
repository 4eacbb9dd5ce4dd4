#pragma once

#include "Engine/UI/Base/Geometry.h"

#include <optional>
#include <string>
#include <vector>

namespace Engine::UI {

class VisualElement;

// One element as the automation driver reports it (UIDocument::Snapshot), with its real children.
struct ElementSnapshot {
    std::string Type;
    std::string Name;
    std::vector<std::string> Classes;
    std::string Text;           // label and button text; a progress bar's title
    std::optional<float> Value; // progress bars
    bool Displayed = true;      // its own display is not none
    bool Visible = true;        // displayed with all ancestors, visibility visible, opacity above 0
    float Opacity = 1;          // its own resolved opacity
    Rect Bound;                 // document coordinates, logical pixels
    std::vector<ElementSnapshot> Children;
};

// The tree below root (itself included) as of its last style and layout, in document coordinates.
ElementSnapshot SnapshotOf(const VisualElement& root);

// {"type":..., "name":..., "classes":[...], "text":..., "display":"flex"|"none", "visible":...,
//  "opacity":..., "rect":{"x","y","width","height"}, "value" (progress bars), "children":[...]}.
// indent < 0 writes one line.
std::string ToJson(const ElementSnapshot& snapshot, int indent = -1);

// The first element of the snapshot (depth first, itself included) with that name; null when none.
const ElementSnapshot* FindByName(const ElementSnapshot& snapshot, const std::string& name);

} // namespace Engine::UI
