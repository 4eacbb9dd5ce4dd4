#pragma once
// Android half of the version: "gs.tavik.plugins.versioncode.VersionCode".GetVersionCode() as text.
#include "Engine/Android/AndroidJavaObject.h"

#include <optional>
#include <string>

namespace Plugins::TavikRuntimeVersion::Android {

class RuntimeVersion {
public:
    static constexpr const char* ClassName = "gs.tavik.plugins.versioncode.VersionCode";
    static std::string GetVersionCode();

private:
    static const Engine::Android::AndroidJavaObject& AndroidPlugin();
    static inline std::optional<Engine::Android::AndroidJavaObject> _androidPlugin;
};

} // namespace Plugins::TavikRuntimeVersion::Android
