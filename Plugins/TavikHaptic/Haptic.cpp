/*
 * Turns each feedback strength into a single HapticFeedback::ApplyHapticFeedback call with a fixed
 * FeedbackType and keeps no state; heavy and rigid share REJECT, so the two make the same request
 * to the platform.
 */
#include "Plugins/TavikHaptic/Haptic.h"

#include "Plugins/TavikHaptic/Android/HapticFeedback.h"

namespace Plugins::TavikHaptic {

using Android::FeedbackType;
using Android::HapticFeedback;

void Haptic::LightFeedback() {
    HapticFeedback::ApplyHapticFeedback(FeedbackType::CONTEXT_CLICK);
}
void Haptic::MediumFeedback() {
    HapticFeedback::ApplyHapticFeedback(FeedbackType::KEYBOARD_TAP);
}
void Haptic::HeavyFeedback() {
    HapticFeedback::ApplyHapticFeedback(FeedbackType::REJECT);
}
void Haptic::RigidFeedback() {
    HapticFeedback::ApplyHapticFeedback(FeedbackType::REJECT);
}
void Haptic::SoftFeedback() {
    HapticFeedback::ApplyHapticFeedback(FeedbackType::CONFIRM);
}

} // namespace Plugins::TavikHaptic
