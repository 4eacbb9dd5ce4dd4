#pragma once
// Android half of haptics: "gs.tavik.plugins.haptic.HapticFeedback".ApplyHapticFeedback(int).
#include "Engine/Android/AndroidJavaObject.h"
#include "Plugins/TavikHaptic/Android/FeedbackType.h"

#include <optional>

namespace Plugins::TavikHaptic::Android {

class HapticFeedback {
public:
    static constexpr const char* ClassName = "gs.tavik.plugins.haptic.HapticFeedback";
    static void ApplyHapticFeedback(FeedbackType feedbackType);

private:
    static const Engine::Android::AndroidJavaObject& AndroidPlugin();
    static inline std::optional<Engine::Android::AndroidJavaObject> _androidPlugin;
};

} // namespace Plugins::TavikHaptic::Android
