/*
 * Gives haptic effects the 32-bit values that HapticFeedback passes on unchanged, so editing a
 * number changes what the Java side receives.
 */
#pragma once
// The platform's haptic feedback constants, with their platform values.
#include <cstdint>

namespace Plugins::TavikHaptic::Android {

enum class FeedbackType : std::int32_t {
    LONG_PRESS = 0,
    VIRTUAL_KEY = 1,
    KEYBOARD_TAP = 3,
    CLOCK_TICK = 4,
    CALENDAR_DATE = 5,
    CONTEXT_CLICK = 6,
    // Equal to KEYBOARD_TAP, so one switch cannot have a case for both.
    KEYBOARD_PRESS = 3,
    KEYBOARD_RELEASE = 7,
    VIRTUAL_KEY_RELEASE = 8,
    TEXT_HANDLE_MOVE = 9,
    ENTRY_BUMP = 10,
    DRAG_CROSSING = 11,
    GESTURE_START = 12,
    GESTURE_END = 13,
    EDGE_SQUEEZE = 14,
    EDGE_RELEASE = 15,
    CONFIRM = 16,
    REJECT = 17,
};

} // namespace Plugins::TavikHaptic::Android
