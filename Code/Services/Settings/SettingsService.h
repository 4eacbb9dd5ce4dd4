#pragma once
// SettingsService: the player's local settings (dark mode, help viewed, reduced motion), kept in the
// preference store as 1 or 0 (anything but 1 reads as false), and the text size in percent (100, 125
// or 150; anything else reads as 100). Reduced motion never set follows the system's wish, else off.
#include "Code/Services/ServiceSingleton.h"

namespace Code::Services::Settings {

class SettingsService : public ServiceSingleton<SettingsService> {
public:
    static constexpr const char* DarkModeKey = "tavik.settings.DarkMode";
    static constexpr const char* HelpViewedKey = "tavik.settings.HelpViewed";
    static constexpr const char* TextSizeKey = "tavik.settings.TextSize";
    static constexpr const char* ReducedMotionKey = "tavik.settings.ReducedMotion";
    static constexpr int TextSizes[] = {100, 125, 150};

    SettingsService() : _dependsOn(std::nullopt) {}
    const ServiceTypes& DependsOn() const override { return _dependsOn; }
    Engine::Task<void> InitializeService() override;

    bool IsDarkMode() const { return _darkMode; }
    bool IsHelpViewed() const { return _helpViewed; }
    void SetDarkMode(bool darkMode);
    void SetHelpViewed(bool helpViewed);
    int GetTextSize() const { return _textSize; }
    // Stores one of TextSizes; another value is taken as 100.
    void SetTextSize(int percent);
    // The size after percent in TextSizes, wrapping to the first.
    static int NextTextSize(int percent);
    bool IsReducedMotion() const { return _reducedMotion; }
    void SetReducedMotion(bool reducedMotion);

    // The settings have been read from the store (once per run, during the boot).
    static inline Engine::Event<> SettingsLoaded;

private:
    bool _darkMode = false;
    bool _helpViewed = false;
    int _textSize = 100;
    bool _reducedMotion = false;
    const ServiceTypes _dependsOn;
};

} // namespace Code::Services::Settings
