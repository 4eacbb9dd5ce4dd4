/*
 * Finds var() calls in value texts, checks their form and replaces them. NextVar is the one
 * scanner: Substitute and CheckVariables both loop over it, moving on from the end of the last
 * call and recursing into fallbacks. ComputeCustomProperties resolves an element's declarations
 * against each other and the inherited set, so the stored values hold finished text and
 * SubstituteVariables needs a single lookup per name.
 */
#include "Engine/UI/Style/CustomProperties.h"

#include "Engine/UI/Style/CssChars.h"

#include <algorithm>

namespace Engine::UI {

namespace {

// One var() in a value text: [Begin, End) is the whole call.
struct VarRef {
    std::size_t Begin = 0, End = 0;
    // Name and Fallback are views into the scanned text, which must outlive the reference.
    std::string_view Name;
    std::optional<std::string_view> Fallback;
};

bool StartsVar(std::string_view text, std::size_t at) {
    // The character before must not belong to a name, so "myvar(" does not count as a call.
    return text.compare(at, 4, "var(") == 0 && (at == 0 || !Css::IsIdentChar(text[at - 1]));
}

// The next var() at or after `from`; a malformed one sets error.
std::optional<VarRef> NextVar(std::string_view text, std::size_t from,
                              std::optional<VariableSyntaxError>& error) {
    std::size_t at = from;
    while (at < text.size() && !StartsVar(text, at))
        ++at;
    if (at >= text.size())
        return std::nullopt;
    VarRef ref;
    ref.Begin = at;
    std::size_t i = at + 4;
    while (i < text.size() && Css::IsSpace(text[i]))
        ++i;
    std::size_t nameStart = i;
    if (text.compare(i, 2, "--") == 0)
        i += 2;
    while (i < text.size() && Css::IsIdentChar(text[i]))
        ++i;
    // Three characters are the least a name can have: two dashes and one more, as in "--a".
    if (i - nameStart < 3 || text.compare(nameStart, 2, "--") != 0) {
        error = VariableSyntaxError{"var() takes a custom property name (--name)", nameStart};
        return std::nullopt;
    }
    ref.Name = text.substr(nameStart, i - nameStart);
    while (i < text.size() && Css::IsSpace(text[i]))
        ++i;
    if (i < text.size() && text[i] == ')') {
        ref.End = i + 1;
        return ref;
    }
    if (i >= text.size() || text[i] != ',') {
        error = VariableSyntaxError{"expected ')' or ', fallback' after " + std::string(ref.Name), i};
        return std::nullopt;
    }
    // Everything after the first comma is the fallback, further commas included. In "var(--a,
    // rgb(1, 2, 3))" the depth goes from 1 to 2 and back to 1 at the first ')', so the second one
    // ends the call.
    std::size_t fallbackStart = i + 1;
    int depth = 1;
    for (++i; i < text.size(); ++i) {
        if (text[i] == '(')
            ++depth;
        else if (text[i] == ')' && --depth == 0)
            break;
    }
    if (depth != 0) {
        error = VariableSyntaxError{"missing ')' of var()", at};
        return std::nullopt;
    }
    // An empty fallback, as in "var(--a,)", still counts as present and inserts nothing.
    ref.Fallback = Css::Trim(text.substr(fallbackStart, i - fallbackStart));
    ref.End = i + 1;
    return ref;
}

// Substitutes with `lookup(name)` returning the value or null.
template <class Lookup> std::optional<std::string> Substitute(std::string_view text, const Lookup& lookup) {
    std::string out;
    std::size_t pos = 0;
    std::optional<VariableSyntaxError> error;
    while (auto ref = NextVar(text, pos, error)) {
        out.append(text.substr(pos, ref->Begin - pos));
        if (const std::string* value = lookup(ref->Name)) {
            // The inserted value is not scanned again, so lookup has to return text that is
            // already substituted.
            out += *value;
        } else if (ref->Fallback) {
            auto fallback = Substitute(*ref->Fallback, lookup);
            if (!fallback)
                return std::nullopt;
            out += *fallback;
        } else {
            return std::nullopt;
        }
        pos = ref->End;
    }
    // The loop ends both when no call is left and when one is malformed; the error tells these
    // apart.
    if (error)
        return std::nullopt;
    out.append(text.substr(pos));
    return out;
}

} // namespace

const std::string* CustomProperties::Find(std::string_view name) const {
    if (!_values)
        return nullptr;
    auto it = _values->find(name);
    return it == _values->end() ? nullptr : &it->second;
}

bool CustomProperties::operator==(const CustomProperties& other) const {
    // The same map, or two sets without entries, are equal without comparing contents; a null map
    // equals an empty one.
    if (_values == other._values || (Empty() && other.Empty()))
        return true;
    return _values && other._values && *_values == *other._values;
}

CustomProperties ComputeCustomProperties(const CustomProperties& inherited,
                                         const std::vector<const CustomDeclaration*>& declared) {
    if (declared.empty())
        return inherited;

    // The element's own declarations, the last of each name winning.
    std::map<std::string_view, std::string_view, std::less<>> own;
    // The maps below use views of these names and values as well, so the declarations must stay
    // alive and unchanged during the call.
    for (const CustomDeclaration* d : declared)
        own[d->Name] = d->Value;

    enum class State { Pending, Resolving, Done, Invalid };
    struct Entry {
        State Status = State::Pending;
        bool InCycle = false;
        std::string Value;
    };
    std::map<std::string_view, Entry, std::less<>> entries;
    std::vector<std::string_view> stack;

    auto resolve = [&](auto& self, std::string_view name) -> const std::string* {
        // References into a std::map survive insertions, so the entries added by the recursion do
        // not disturb this one.
        Entry& entry = entries[name];
        if (entry.Status == State::Resolving) {
            // Every property on the way back to this one depends on itself.
            auto from = std::find(stack.begin(), stack.end(), name);
            // With --a: var(--b) and --b: var(--a), the stack holds both when --a is met again,
            // and both are marked. A --c: var(--a, 1) that led here lies below --a on the stack,
            // stays unmarked and gets 1.
            for (auto it = from; it != stack.end(); ++it)
                entries[*it].InCycle = true;
            return nullptr;
        }
        if (entry.Status != State::Pending)
            return entry.Status == State::Done ? &entry.Value : nullptr;
        entry.Status = State::Resolving;
        stack.push_back(name);
        auto lookup = [&](std::string_view ref) -> const std::string* {
            // An own declaration hides the inherited value even when it fails, so --a: var(--a) is
            // a cycle and does not read the parent's --a.
            if (own.contains(ref))
                return self(self, ref);
            return inherited.Find(ref);
        };
        auto value = Substitute(own.find(name)->second, lookup);
        stack.pop_back();
        Entry& done = entries[name];
        // The cycle mark counts even if a fallback produced a value, so a property on a cycle
        // stays unset.
        if (value && !done.InCycle) {
            done.Status = State::Done;
            done.Value = std::move(*value);
            return &done.Value;
        }
        done.Status = State::Invalid;
        return nullptr;
    };

    // Works on a copy, because other elements may share the inherited map.
    auto values = inherited._values ? std::make_shared<CustomProperties::Map>(*inherited._values)
                                    : std::make_shared<CustomProperties::Map>();
    for (const auto& [name, text] : own) {
        if (const std::string* value = resolve(resolve, name))
            (*values)[std::string(name)] = *value;
        else
            values->erase(std::string(name));
    }
    CustomProperties result;
    result._values = std::move(values);
    return result;
}

bool UsesVariables(std::string_view value) {
    // Adding to i rather than subtracting from the size avoids unsigned wraparound for texts
    // shorter than four characters.
    for (std::size_t i = 0; i + 4 <= value.size(); ++i)
        if (StartsVar(value, i))
            return true;
    return false;
}

std::optional<VariableSyntaxError> CheckVariables(std::string_view value) {
    std::optional<VariableSyntaxError> error;
    std::size_t pos = 0;
    while (auto ref = NextVar(value, pos, error)) {
        if (ref->Fallback)
            if (auto inner = CheckVariables(*ref->Fallback)) {
                // The inner offset counts from the start of the fallback, which is a view into
                // value, so the distance between the two is added. In "var(--a, var(b))" the
                // fallback starts at 9 and the inner fault is at 4, giving 13.
                inner->Offset += static_cast<std::size_t>(ref->Fallback->data() - value.data());
                return inner;
            }
        pos = ref->End;
    }
    return error;
}

std::optional<std::string> SubstituteVariables(std::string_view value, const CustomProperties& properties) {
    return Substitute(value, [&](std::string_view name) { return properties.Find(name); });
}

} // namespace Engine::UI
