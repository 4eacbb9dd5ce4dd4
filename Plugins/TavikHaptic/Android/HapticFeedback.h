/*
 * Offers haptics as one static call that goes through a single plug-in handle bound to the Java
 * class name.
 */
#pragma once
// Android half of haptics: "gs.tavik.plugins.haptic.HapticFeedback".ApplyHapticFeedback(int).
#include "Engine/Android/AndroidJavaObject.h"
#include "Plugins/TavikHaptic/Android/FeedbackType.h"

namespace Plugins::TavikHaptic::Android {

class HapticFeedback {
public:
    static constexpr const char* ClassName = "gs.tavik.plugins.haptic.HapticFeedback";
    static void ApplyHapticFeedback(FeedbackType feedbackType);

private:
    // Inline, so all files that include this header share one handle.
    static inline Engine::Android::AndroidPlugin _androidPlugin{ClassName};
};

} // namespace Plugins::TavikHaptic::Android
