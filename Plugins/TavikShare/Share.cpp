/*
 * Forwards a share unchanged to NativeShare, and reports clipboard copying for each platform name
 * other than "Android".
 */
#include "Plugins/TavikShare/Share.h"

#include "Engine/Core/Application.h"
#include "Plugins/TavikShare/Android/NativeShare.h"

namespace Plugins::TavikShare {

void Share::ShareMessage(const std::string& message, const std::string& urlToShare) {
    Android::NativeShare::ShareMessage(message, urlToShare);
}

bool Share::CopiesToClipboard() {
    return Engine::Application::Platform() != "Android";
}

} // namespace Plugins::TavikShare
