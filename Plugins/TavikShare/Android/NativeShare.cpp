/*
 * Passes the message and the link, in that order, to the Java method of the same name.
 */
#include "Plugins/TavikShare/Android/NativeShare.h"

namespace Plugins::TavikShare::Android {

void NativeShare::ShareMessage(const std::string& message, const std::string& urlToShare) {
    _androidPlugin.Get().Call("ShareMessage", message, urlToShare);
}

} // namespace Plugins::TavikShare::Android
