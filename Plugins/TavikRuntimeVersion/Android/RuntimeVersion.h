#pragma once
// Android half of the version: "gs.tavik.plugins.versioncode.VersionCode".GetVersionCode() as text.
#include "Engine/Android/AndroidJavaObject.h"

#include <string>

namespace Plugins::TavikRuntimeVersion::Android {

class RuntimeVersion {
public:
    static constexpr const char* ClassName = "gs.tavik.plugins.versioncode.VersionCode";
    static std::string GetVersionCode();

private:
    static inline Engine::Android::AndroidPlugin _androidPlugin{ClassName};
};

} // namespace Plugins::TavikRuntimeVersion::Android
