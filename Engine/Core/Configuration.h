#pragma once
// Configuration profiles: JSON files "<name>.json" in the configuration folder (built from
// Assets/config). One profile is chosen at start-up ("production" when none is named) and read by
// dotted key ("backend.domain"). Deployment values live there, not in code.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

class Configuration {
public:
    // Loads profile name from the configuration folder; throws Error if missing or malformed.
    static void Load(const std::string& profile);
    static void LoadFromText(const std::string& profile, const std::string& json);
    static const std::string& ProfileName();
    static bool IsLoaded();

    // The string at a dotted key; throws Error naming the key and profile when absent.
    static std::string GetString(const std::string& key);
    static std::optional<std::string> FindString(const std::string& key);
    static std::vector<std::string> GetStringList(const std::string& key);
    // Any value at a dotted key as JSON text (lists and objects of settings that their reader parses).
    static std::optional<std::string> FindJson(const std::string& key);

    static std::string ConfigDirectory(); // $TESSARY_CONFIG_DIR, else the build's folder
    static std::string AssetsDirectory(); // $TESSARY_ASSETS_DIR, else the source tree's Assets/
    static constexpr const char* DefaultProfile = "production";
};

} // namespace Engine
