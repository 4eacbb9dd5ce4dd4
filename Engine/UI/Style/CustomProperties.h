#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::UI {

// `--name: value` as written in a rule, the value trimmed and not yet substituted.
struct CustomDeclaration {
    std::string Name;
    std::string Value;

    bool operator==(const CustomDeclaration&) const = default;
};

// The custom properties of one element, with every var() already substituted. The set is inherited
// as a whole, so elements that declare none share their parent's copy.
class CustomProperties {
public:
    const std::string* Find(std::string_view name) const;
    bool Empty() const { return !_values || _values->empty(); }

    bool operator==(const CustomProperties& other) const;

private:
    using Map = std::map<std::string, std::string, std::less<>>;
    friend CustomProperties ComputeCustomProperties(const CustomProperties&,
                                                    const std::vector<const CustomDeclaration*>&);

    std::shared_ptr<const Map> _values;
};

// The element's set: `inherited` overridden by `declared` (later wins). A var() in a declared value
// sees the element's own set; a cycle, or a name that is not set and has no fallback, leaves the
// property unset here and below.
CustomProperties ComputeCustomProperties(const CustomProperties& inherited,
                                         const std::vector<const CustomDeclaration*>& declared);

// True when a value text contains var(.
bool UsesVariables(std::string_view value);

// Checks the form of every var() in value: var(--name) or var(--name, fallback). Returns the fault
// and its byte offset in value.
struct VariableSyntaxError {
    std::string Message;
    std::size_t Offset = 0;
};
std::optional<VariableSyntaxError> CheckVariables(std::string_view value);

// Replaces every var() in value by the property's value, or its fallback when the property is not set;
// nullopt when neither exists.
std::optional<std::string> SubstituteVariables(std::string_view value, const CustomProperties& properties);

} // namespace Engine::UI
