#include "Engine/UI/Elements/ElementSnapshot.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace Engine::UI {

namespace {

// Layout values are floats; two decimals keep the dump readable and stable.
double Rounded(float v) {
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
    for (const ElementSnapshot& c : snapshot.Children)
        if (const ElementSnapshot* found = FindByName(c, name))
            return found;
    return nullptr;
}

} // namespace Engine::UI
