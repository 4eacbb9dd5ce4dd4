/*
 * Copies an element tree into plain snapshot values, writes those as JSON and searches them by
 * name. Snap recurses from the root, handing down the visibility, accumulated opacity and origin
 * that each child needs. The copy holds no pointers to the elements, so it stays usable after the
 * tree changes.
 */
#include "Engine/UI/Elements/ElementSnapshot.h"

#include "Engine/UI/Elements/ProgressBar.h"
#include "Engine/UI/Elements/TextElement.h"
#include "Engine/UI/Elements/VisualElement.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace Engine::UI {

namespace {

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
    // Tests the product of opacities down the tree, so 0.5 inside 0.5 counts as 0.25. Visibility
    // is left out of what children inherit here; each child's own resolved value decides.
    chainVisible = chainVisible && snap.Displayed && opacity > 0.001f;
    snap.Visible = chainVisible && s.Visibility == VisibilityMode::Visible;
    snap.Opacity = s.Opacity;
    snap.Bound = e.Layout().Translated(origin.X, origin.Y);
    // Children are placed relative to the scrolled content: a box at y 50 scrolled by 20 puts a
    // child with layout y 30 at 60.
    Point childOrigin{snap.Bound.X - e.ScrollOffset().X, snap.Bound.Y - e.ScrollOffset().Y};
    for (std::size_t i = 0; i < e.HierarchyChildCount(); ++i)
        snap.Children.push_back(Snap(e.HierarchyChildAt(i), chainVisible, opacity, childOrigin));
    return snap;
}

} // namespace

ElementSnapshot SnapshotOf(const VisualElement& root) {
    return Snap(root, true, 1.0f, {0, 0});
}

namespace {

// Layout values are floats; two decimals keep the dump readable and stable.
double Rounded(float v) {
    // For example, 12.346 becomes 1234.6, rounds to 1235 and gives 12.35.
    return std::round(static_cast<double>(v) * 100.0) / 100.0;
}

nlohmann::json ToValue(const ElementSnapshot& s) {
    nlohmann::json j;
    j["type"] = s.Type;
    j["name"] = s.Name;
    j["classes"] = s.Classes;
    j["text"] = s.Text;
    j["display"] = s.Displayed ? "flex" : "none";
    j["visible"] = s.Visible;
    j["opacity"] = Rounded(s.Opacity);
    j["rect"] = {{"x", Rounded(s.Bound.X)},
                 {"y", Rounded(s.Bound.Y)},
                 {"width", Rounded(s.Bound.Width)},
                 {"height", Rounded(s.Bound.Height)}};
    // The key is left out, not written as null, for elements without a value.
    if (s.Value)
        j["value"] = Rounded(*s.Value);
    nlohmann::json children = nlohmann::json::array();
    for (const ElementSnapshot& c : s.Children)
        children.push_back(ToValue(c));
    j["children"] = std::move(children);
    return j;
}

} // namespace

std::string ToJson(const ElementSnapshot& snapshot, int indent) {
    return ToValue(snapshot).dump(indent);
}

const ElementSnapshot* FindByName(const ElementSnapshot& snapshot, const std::string& name) {
    if (snapshot.Name == name)
        return &snapshot;
    // Finishes one child's whole subtree before the next, so with duplicate names the first in
    // document order wins.
    for (const ElementSnapshot& c : snapshot.Children)
        if (const ElementSnapshot* found = FindByName(c, name))
            return found;
    return nullptr;
}

} // namespace Engine::UI
