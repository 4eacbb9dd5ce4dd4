#pragma once
// SettingsService: the player's local settings (dark mode, help viewed), kept in the preference store
// as 1 or 0; anything but 1 reads as false.
#include "Code/Services/ServiceSingleton.h"

namespace Code::Services::Settings {

class SettingsService : public ServiceSingleton<SettingsService> {
public:
    static constexpr const char* DarkModeKey = "tavik.settings.DarkMode";
    static constexpr const char* HelpViewedKey = "tavik.settings.HelpViewed";

    SettingsService() : _dependsOn(std::nullopt) {}
    const ServiceTypes& DependsOn() const override { return _dependsOn; }
    Engine::Task<void> InitializeService() override;

    bool IsDarkMode() const { return _darkMode; }
    bool IsHelpViewed() const { return _helpViewed; }
    // The setting counts at once; the task completes once it is saved (on the file worker).
    Engine::Task<void> SetDarkMode(bool darkMode);
    Engine::Task<void> SetHelpViewed(bool helpViewed);

    // The settings have been read from the store (once per run, during the boot).
    static inline Engine::Event<> SettingsLoaded;

private:
    bool _darkMode = false;
    bool _helpViewed = false;
    const ServiceTypes _dependsOn;
};

} // namespace Code::Services::Settings
