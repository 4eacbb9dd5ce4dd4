#include "Engine/Core/PlayerPrefs.h"

#include "Engine/Core/Application.h"
#include "Engine/Core/DamagedFile.h"
#include "Engine/Core/Debug.h"
#include "Engine/Core/Files.h"

#include <cstdint>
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

// Reads the store: one JSON object of 32-bit integers. Anything else is set aside and the game starts
// from the defaults (the terms and settings are asked again); nothing is read from a damaged file.
void Load(const std::string& path, std::map<std::string, std::int32_t>& values) {
    std::string text;
    try {
        text = Files::ReadAllText(path);
    } catch (const std::exception& e) {
        Debug::LogError(std::string("preferences unreadable, using defaults: ") + e.what());
        return;
    }
    std::string problem;
    try {
        auto j = nlohmann::json::parse(text);
        if (!j.is_object())
            problem = "not a JSON object";
        for (auto it = j.begin(); problem.empty() && it != j.end(); ++it) {
            if (!it->is_number_integer() || *it < INT32_MIN || *it > INT32_MAX)
                problem = "the value of " + it.key() + " is not a 32-bit integer";
            else
                values[it.key()] = it->get<std::int32_t>();
        }
    } catch (const std::exception& e) {
        problem = std::string("not JSON (") + e.what() + ")";
    }
    if (!problem.empty()) {
        values.clear();
        DamagedFile::SetAside(path, problem + "; using defaults");
    }
}

std::map<std::string, std::int32_t>& Values() {
    auto& s = S();
    if (!s.Values) {
        s.Values.emplace();
        s.Path = Application::PersistentDataPath() + "/prefs.json";
        if (Files::Exists(s.Path))
            Load(s.Path, *s.Values);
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

namespace {
std::string Serialized() {
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : Values())
        j[k] = v;
    return j.dump();
}
} // namespace

Task<void> PlayerPrefs::SetIntAsync(const std::string& key, std::int32_t value) {
    Values()[key] = value;
    // The whole store as it is now: writes done in the order asked, so the last one holds the last value.
    return Files::WriteAllTextAsync(S().Path, Serialized());
}

void PlayerPrefs::Save() {
    Files::WriteAllText(S().Path, Serialized());
}

void PlayerPrefs::Reload() {
    S().Values.reset();
}

} // namespace Engine
