#include "Code/Services/Settings/SettingsService.h"

#include "Engine/Core/Debug.h"
#include "Engine/Core/PlayerPrefs.h"

namespace Code::Services::Settings {

using Engine::PlayerPrefs;

Engine::Task<void> SettingsService::InitializeService() {
    _darkMode = PlayerPrefs::GetInt(DarkModeKey, 0) == 1;
    _helpViewed = PlayerPrefs::GetInt(HelpViewedKey, 0) == 1;
    try {
        SettingsLoaded.Invoke();
    } catch (...) {
        Engine::Debug::Log("error invoking settings loaded.");
    }
    return Engine::Task<void>::CompletedTask();
}

void SettingsService::SetDarkMode(bool darkMode) {
    _darkMode = darkMode;
    PlayerPrefs::SetInt(DarkModeKey, darkMode ? 1 : 0);
}

void SettingsService::SetHelpViewed(bool helpViewed) {
    _helpViewed = helpViewed;
    PlayerPrefs::SetInt(HelpViewedKey, helpViewed ? 1 : 0);
}

} // namespace Code::Services::Settings
