#pragma once
// HttpHeaders: an ordered list of header fields. Names compare without regard to letter case; Set
// replaces every field of that name, Add appends another. A name or value with a line break or NUL is
// refused (Engine::Error), so no outside text can add header lines of its own.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Engine::Net {

class HttpHeaders {
public:
    void Set(const std::string& name, std::string value);
    void Add(std::string name, std::string value);
    bool Remove(const std::string& name);
    // The first field of that name.
    std::optional<std::string> Find(const std::string& name) const;
    bool Contains(const std::string& name) const { return Find(name).has_value(); }
    void Clear() { _fields.clear(); }

    const std::vector<std::pair<std::string, std::string>>& Fields() const { return _fields; }
    size_t Size() const { return _fields.size(); }

    static bool NamesEqual(const std::string& a, const std::string& b);

private:
    std::vector<std::pair<std::string, std::string>> _fields;
};

} // namespace Engine::Net
