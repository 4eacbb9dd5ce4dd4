/*
 * Reads the player's settings from PlayerPrefs into fields, then announces them through
 * SettingsLoaded. After that the getters answer from memory, while SetTextSize and
 * SetReducedMotion update the field first and the store second. Text sizes pass through Valid on
 * loading and on setting, so the field holds only a listed size.
 */
#include "Code/Services/Settings/SettingsService.h"

#include "Engine/Core/Application.h"
#include "Engine/Core/Debug.h"
#include "Engine/Core/Guarded.h"
#include "Engine/Core/PlayerPrefs.h"

#include <algorithm>
#include <iterator>

namespace Code::Services::Settings {

using Engine::PlayerPrefs;

namespace {
// Matches exactly and does not round: 125 stays 125, but 110 becomes 100.
int Valid(int percent) {
    for (int size : SettingsService::TextSizes)
        if (size == percent)
            return percent;
    return 100;
}
} // namespace

Engine::Task<void> SettingsService::InitializeService() {
    _darkMode = PlayerPrefs::GetInt(DarkModeKey, 0) == 1;
    _helpViewed = PlayerPrefs::GetInt(HelpViewedKey, 0) == 1;
    _textSize = Valid(PlayerPrefs::GetInt(TextSizeKey, 100));
    // Never chosen: what the system asks for, where it says.
    constexpr int Unset = -1;
    // -1 marks a missing key, which must stay distinct from a stored 0: a player who turned
    // reduced motion off keeps it off even when the system asks for it.
    const int motion = PlayerPrefs::GetInt(ReducedMotionKey, Unset);
    _reducedMotion =
        motion == Unset ? Engine::Application::SystemPrefersReducedMotion().value_or(false) : motion == 1;
    // A failing listener never fails the service; it leaves one information line.
    Engine::InvokeGuarded(
        SettingsLoaded, {"error invoking settings loaded.", Engine::ErrorText::None, Engine::LogLevel::Info});
    return Engine::Task<void>::CompletedTask();
}

Engine::Task<void> SettingsService::SetDarkMode(bool darkMode) {
    _darkMode = darkMode;
    return PlayerPrefs::SetIntAsync(DarkModeKey, darkMode ? 1 : 0);
}

void SettingsService::SetTextSize(int percent) {
    _textSize = Valid(percent);
    PlayerPrefs::SetInt(TextSizeKey, _textSize);
}

int SettingsService::NextTextSize(int percent) {
    const auto* end = std::end(TextSizes);
    const auto* at = std::find(std::begin(TextSizes), end, percent);
    // The last size and an unlisted one both lead to the first: 100 gives 125, 150 gives 100, and
    // so does 110.
    return at == end || at + 1 == end ? TextSizes[0] : *(at + 1);
}

void SettingsService::SetReducedMotion(bool reducedMotion) {
    _reducedMotion = reducedMotion;
    PlayerPrefs::SetInt(ReducedMotionKey, reducedMotion ? 1 : 0);
}

Engine::Task<void> SettingsService::SetHelpViewed(bool helpViewed) {
    _helpViewed = helpViewed;
    return PlayerPrefs::SetIntAsync(HelpViewedKey, helpViewed ? 1 : 0);
}

} // namespace Code::Services::Settings
