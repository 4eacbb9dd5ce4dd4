/*
 * Keeps one configuration profile as a parsed JSON tree in a single process-wide state and answers
 * lookups by dotted key. The lookups and ProfileName load the default profile when nothing is
 * loaded yet, so a caller that wants another one loads it before its first read. A lookup walks
 * the tree through Find, then checks the type of the node it reached.
 */
#include "Engine/Core/Configuration.h"

#include "Engine/Core/BuildInfo.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/Files.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

namespace Engine {

namespace {
struct State {
    std::string Profile;
    nlohmann::json Values;
    bool Loaded = false;
};
State& S() {
    static State s;
    return s;
}

// Enters one object level per dot-separated part: "backend.domain" looks up "backend", then
// "domain" inside it. A missing part or a non-object on the way gives null. The result points into
// the state's tree, so don't keep it across a load.
const nlohmann::json* Find(const std::string& key) {
    const nlohmann::json* node = &S().Values;
    size_t start = 0;
    while (start <= key.size()) {
        size_t dot = key.find('.', start);
        std::string part = key.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!node->is_object() || !node->contains(part))
            return nullptr;
        node = &(*node)[part];
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return node;
}

void EnsureLoaded() {
    if (!S().Loaded)
        Configuration::Load(Configuration::DefaultProfile);
}
} // namespace

void Configuration::Load(const std::string& profile) {
    // With no dots or slashes in the name, the path built below stays inside the configuration
    // folder.
    for (char c : profile)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'))
            throw Error("invalid configuration profile name: " + profile);
    std::string path = ConfigDirectory() + "/" + profile + ".json";
    if (!Files::Exists(path))
        throw Error("configuration profile not found: " + path);
    LoadFromText(profile, Files::ReadAllText(path));
}

void Configuration::LoadFromText(const std::string& profile, const std::string& json) {
    try {
        // parse throws before the assignment, so malformed text leaves the previous values and
        // profile name in place.
        S().Values = nlohmann::json::parse(json);
    } catch (const std::exception&) {
        ThrowWrapped("configuration profile is malformed: " + profile);
    }
    S().Profile = profile;
    S().Loaded = true;
}

const std::string& Configuration::ProfileName() {
    EnsureLoaded();
    return S().Profile;
}

bool Configuration::IsLoaded() {
    return S().Loaded;
}

std::optional<std::string> Configuration::FindString(const std::string& key) {
    EnsureLoaded();
    auto* node = Find(key);
    // A value of another type, such as a number, counts as missing.
    if (!node || !node->is_string())
        return std::nullopt;
    return node->get<std::string>();
}

std::string Configuration::GetString(const std::string& key) {
    auto value = FindString(key);
    if (!value)
        throw Error("configuration value missing: " + key + " (profile " + S().Profile + ")");
    return *value;
}

std::vector<std::string> Configuration::GetStringList(const std::string& key) {
    EnsureLoaded();
    std::vector<std::string> out;
    // Elements that aren't strings are skipped; a missing key gives an empty list.
    if (auto* node = Find(key); node && node->is_array())
        for (auto& v : *node)
            if (v.is_string())
                out.push_back(v.get<std::string>());
    return out;
}

std::optional<std::string> Configuration::FindJson(const std::string& key) {
    EnsureLoaded();
    auto* node = Find(key);
    if (!node)
        return std::nullopt;
    // A string comes back with its JSON quotes, and a JSON null as the text "null", not as
    // nullopt.
    return node->dump();
}

std::string Configuration::ConfigDirectory() {
    // A variable set to an empty string counts as unset.
    if (const char* dir = std::getenv("TESSARY_CONFIG_DIR"); dir && *dir)
        return dir;
    return TESSARY_CONFIG_DIR;
}

std::string Configuration::AssetsDirectory() {
    if (const char* dir = std::getenv("TESSARY_ASSETS_DIR"); dir && *dir)
        return dir;
    return TESSARY_ASSETS_DIR;
}

} // namespace Engine
