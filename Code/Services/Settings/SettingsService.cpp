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

Engine::Task<void> SettingsService::SetDarkMode(bool darkMode) {
    _darkMode = darkMode;
    return PlayerPrefs::SetIntAsync(DarkModeKey, darkMode ? 1 : 0);
}

Engine::Task<void> SettingsService::SetHelpViewed(bool helpViewed) {
    _helpViewed = helpViewed;
    return PlayerPrefs::SetIntAsync(HelpViewedKey, helpViewed ? 1 : 0);
}

} // namespace Code::Services::Settings
