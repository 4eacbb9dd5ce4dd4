/*
 * Looks up style properties in the shared table, by direct index from the enum and by linear
 * search from the name.
 */
#include "Engine/UI/Style/StyleProperty.h"

#include "Engine/UI/Style/PropertyTable.h"

namespace Engine::UI {

using Detail::Info;
using Detail::Properties;

std::string_view PropertyName(StyleProperty p) {
    return Info(p).Name;
}

// The match is exact, and shorthand names such as margin give nullopt.
std::optional<StyleProperty> PropertyFromName(std::string_view cssName) {
    for (std::size_t i = 0; i < Properties.size(); ++i)
        if (Properties[i].Name == cssName)
            return static_cast<StyleProperty>(i);
    return std::nullopt;
}

bool IsInherited(StyleProperty p) {
    return Info(p).Inherited;
}

} // namespace Engine::UI
