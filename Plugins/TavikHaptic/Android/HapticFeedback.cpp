/*
 * Forwards a feedback type to the Java plug-in as a plain 32-bit integer, the type its method
 * takes.
 */
#include "Plugins/TavikHaptic/Android/HapticFeedback.h"

namespace Plugins::TavikHaptic::Android {

void HapticFeedback::ApplyHapticFeedback(FeedbackType feedbackType) {
    _androidPlugin.Get().Call("ApplyHapticFeedback", static_cast<std::int32_t>(feedbackType));
}

} // namespace Plugins::TavikHaptic::Android
