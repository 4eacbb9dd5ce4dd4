#include "Plugins/TavikShare/Android/NativeShare.h"

namespace Plugins::TavikShare::Android {

const Engine::Android::AndroidJavaObject& NativeShare::AndroidPlugin() {
    if (!_androidPlugin)
        _androidPlugin.emplace(ClassName, Engine::Android::CurrentActivity());
    return *_androidPlugin;
}

void NativeShare::ShareMessage(const std::string& message, const std::string& urlToShare) {
    AndroidPlugin().Call("ShareMessage", message, urlToShare);
}

} // namespace Plugins::TavikShare::Android
