#include "Engine/Core/PlayerPrefs.h"

#include "Engine/Core/Application.h"
#include "Engine/Core/Debug.h"
#include "Engine/Core/Files.h"

#include <nlohmann/json.hpp>
#include <optional>

namespace Engine {

namespace {
struct Store {
    std::optional<std::map<std::string, std::int32_t>> Values;
    std::string Path;
};
Store& S() {
    static Store s;
    return s;
}

std::map<std::string, std::int32_t>& Values() {
    auto& s = S();
    if (!s.Values) {
        s.Values.emplace();
        s.Path = Application::PersistentDataPath() + "/prefs.json";
        if (Files::Exists(s.Path)) {
            try {
                auto j = nlohmann::json::parse(Files::ReadAllText(s.Path));
                for (auto& [k, v] : j.items())
                    if (v.is_number_integer())
                        (*s.Values)[k] = v.get<std::int32_t>();
            } catch (const std::exception& e) {
                // A damaged store must not stop the game; start from defaults and say so.
                Debug::LogError(std::string("preferences unreadable, using defaults: ") + e.what());
            }
        }
    }
    return *s.Values;
}
} // namespace

std::int32_t PlayerPrefs::GetInt(const std::string& key, std::int32_t defaultValue) {
    auto& v = Values();
    auto it = v.find(key);
    return it == v.end() ? defaultValue : it->second;
}

void PlayerPrefs::SetInt(const std::string& key, std::int32_t value) {
    auto& values = Values();
    auto before = values.find(key) == values.end() ? std::nullopt : std::optional(values[key]);
    values[key] = value;
    try {
        Save();
    } catch (...) {
        // Nothing counts unless it was written: the value read back stays the one on disk.
        if (before)
            values[key] = *before;
        else
            values.erase(key);
        throw;
    }
}

bool PlayerPrefs::HasKey(const std::string& key) {
    return Values().count(key) > 0;
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    Values().erase(key);
    Save();
}

void PlayerPrefs::Save() {
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : Values())
        j[k] = v;
    Files::WriteAllText(S().Path, j.dump());
}

void PlayerPrefs::Reload() {
    S().Values.reset();
}

} // namespace Engine
