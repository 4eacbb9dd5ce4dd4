#pragma once
// The records the consent client hands to the game: per-service consents, the ready status of
// initialisation, the player's response to a dialog, banner settings, US-privacy data and the
// tracking-authorisation status.
#include <optional>
#include <string>
#include <vector>

namespace Sdk::Consent {

// One data-processing service and whether the player lets it run.
struct ServiceConsent {
    std::string TemplateId;
    std::string Name;
    bool Status = false;
};

// What initialisation found: whether the dialog must be shown, and the consents known so far (every
// configured service, refused unless the player granted it).
struct ReadyStatus {
    bool ShouldCollectConsent = true;
    std::vector<ServiceConsent> Consents;
};

enum class UserInteraction { AcceptAll, DenyAll, Granular, NoInteraction };

// The player's answer when a dialog is dismissed.
struct UserResponse {
    UserInteraction Interaction = UserInteraction::NoInteraction;
    std::vector<ServiceConsent> Consents;
};

enum class FirstLayerLayout { PopupCenter, PopupBottom, Full };

// How the dialogs look and behave. The system back button and status bar only matter where the platform
// has them.
struct BannerSettings {
    bool DisableSystemBackButton = false;
    std::string StatusBarColor;
    FirstLayerLayout Layout = FirstLayerLayout::PopupCenter;
    bool SecondLayerShowCloseButton = true;
    std::string VariantName;
};

// US-privacy data: whether the player opted out of the sale or sharing of personal information.
struct UsPrivacyData {
    bool OptedOut = false;
};

// Values in the platform's order.
enum class TrackingAuthorizationStatus { Authorized = 0, Denied = 1, NotDetermined = 2, Restricted = 3 };

enum class Appearance { Light, Dark };

} // namespace Sdk::Consent
