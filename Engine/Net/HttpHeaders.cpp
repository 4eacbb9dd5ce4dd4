/*
 * Keeps header fields in a vector in the order they were added. Set and Add both pass through
 * Check before they touch the list, so a refused field leaves it unchanged, and lookups and
 * removals share NamesEqual.
 */
#include "Engine/Net/HttpHeaders.h"

#include "Engine/Core/Error.h"

#include <algorithm>
#include <cctype>

namespace Engine::Net {

namespace {
void Check(const std::string& name, const std::string& value) {
    auto bad = [](const std::string& s) {
        // The length 3 is given because the NUL would otherwise end the literal and go unchecked.
        return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
    };
    if (name.empty() || bad(name) || name.find(':') != std::string::npos || bad(value))
        throw Error("invalid http header: " + name);
}
} // namespace

bool HttpHeaders::NamesEqual(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

void HttpHeaders::Set(const std::string& name, std::string value) {
    Check(name, value);
    // Drops every spelling of the name; the new field goes to the end, not to the old place.
    Remove(name);
    _fields.emplace_back(name, std::move(value));
}

void HttpHeaders::Add(std::string name, std::string value) {
    Check(name, value);
    _fields.emplace_back(std::move(name), std::move(value));
}

bool HttpHeaders::Remove(const std::string& name) {
    return std::erase_if(_fields, [&](const auto& f) { return NamesEqual(f.first, name); }) > 0;
}

std::optional<std::string> HttpHeaders::Find(const std::string& name) const {
    for (const auto& [n, v] : _fields)
        if (NamesEqual(n, name))
            return v;
    return std::nullopt;
}

} // namespace Engine::Net
