#pragma once
// Haptic feedback in five strengths, each one fixed platform feedback type.
namespace Plugins::TavikHaptic {

class Haptic {
public:
    static void LightFeedback();  // CONTEXT_CLICK
    static void MediumFeedback(); // KEYBOARD_TAP
    static void HeavyFeedback();  // REJECT
    static void RigidFeedback();  // REJECT
    static void SoftFeedback();   // CONFIRM
};

} // namespace Plugins::TavikHaptic
