#include "Plugins/TavikHaptic/Android/HapticFeedback.h"

namespace Plugins::TavikHaptic::Android {

const Engine::Android::AndroidJavaObject& HapticFeedback::AndroidPlugin() {
    if (!_androidPlugin)
        _androidPlugin.emplace(ClassName, Engine::Android::CurrentActivity());
    return *_androidPlugin;
}

void HapticFeedback::ApplyHapticFeedback(FeedbackType feedbackType) {
    AndroidPlugin().Call("ApplyHapticFeedback", static_cast<std::int32_t>(feedbackType));
}

} // namespace Plugins::TavikHaptic::Android
