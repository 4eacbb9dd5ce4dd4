#include "Plugins/TavikRuntimeVersion/Android/RuntimeVersion.h"

namespace Plugins::TavikRuntimeVersion::Android {

const Engine::Android::AndroidJavaObject& RuntimeVersion::AndroidPlugin() {
    if (!_androidPlugin)
        _androidPlugin.emplace(ClassName, Engine::Android::CurrentActivity());
    return *_androidPlugin;
}

std::string RuntimeVersion::GetVersionCode() {
    return AndroidPlugin().Call<std::string>("GetVersionCode");
}

} // namespace Plugins::TavikRuntimeVersion::Android
