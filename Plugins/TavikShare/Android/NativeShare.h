/*
 * Declares a static bridge to the Java share class, reached through one plugin object built from
 * ClassName.
 */
#pragma once
// Android half of sharing: "gs.tavik.plugins.share.NativeShare".ShareMessage(message, link).
#include "Engine/Android/AndroidJavaObject.h"

#include <string>

namespace Plugins::TavikShare::Android {

class NativeShare {
public:
    static constexpr const char* ClassName = "gs.tavik.plugins.share.NativeShare";
    static void ShareMessage(const std::string& message, const std::string& urlToShare);

private:
    // Inline, so the source files that include this header share one object.
    static inline Engine::Android::AndroidPlugin _androidPlugin{ClassName};
};

} // namespace Plugins::TavikShare::Android
