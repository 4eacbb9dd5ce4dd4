#pragma once
// ConsentManager: the consent-management client the game talks to. One per process, like the outside
// SDKs it stands in for; everything runs on the main thread.
//
// - Initialize answers on a later frame: the ready status (whether consent must be collected, and the
//   consents so far) or, when the configuration cannot be read, an error text naming the fault.
//   Consent must be collected when any configured service has no stored answer (a first start, an
//   unreadable answers file, or a configuration that added a service).
// - ShowFirstLayer / ShowSecondLayer draw the dialogs (ConsentDialog) on the attached document; the
//   player's answer is stored (ConsentStore), then handed to the dismiss callback.
// - The US-privacy opt-out is stored with the answers; GetUsPrivacyData is empty until the player answers.
// - Tracking authorisation: where the configuration does not ask for it (platforms without a tracking
//   framework) the status is Authorized at once; otherwise NotDetermined until the player answers the
//   tracking prompt, and the answer is stored.
// - An error thrown by one of the game's callbacks is caught here and logged; it never ends the game.
#include "Engine/UI/UIDocument.h"
#include "Sdk/Consent/ConsentTypes.h"

#include <functional>
#include <optional>
#include <string>

namespace Sdk::Consent {

class ConsentManager {
public:
    using ReadyCallback = std::function<void(const ReadyStatus&)>;
    using ErrorCallback = std::function<void(const std::string&)>;
    using DismissCallback = std::function<void(const UserResponse&)>;
    using TrackingCallback = std::function<void(TrackingAuthorizationStatus)>;

    static void Initialize(ReadyCallback onReady, ErrorCallback onError);
    static bool IsInitialized();
    // Both throw Engine::Error before initialisation or without a document to draw on.
    static void ShowFirstLayer(const BannerSettings& settings, DismissCallback onDismiss);
    static void ShowSecondLayer(const BannerSettings& settings, DismissCallback onDismiss);
    static bool IsDialogOpen();

    static std::optional<UsPrivacyData> GetUsPrivacyData();

    static TrackingAuthorizationStatus GetTrackingAuthorizationStatus();
    // Asks the player when the status is not determined; otherwise answers with the status at once.
    static void RequestTrackingAuthorization(TrackingCallback onAnswer);

    // The look of the dialogs; an open dialog follows at once.
    static void SetAppearance(Appearance appearance);

    // The document the dialogs are drawn on (ConsentDialogHost attaches the game's).
    static void AttachDocument(Engine::UI::UIDocument& document);
    static void DetachDocument(Engine::UI::UIDocument& document);

    // Forgets everything held in memory (a new runtime in the same process, tests).
    static void Reset();
};

} // namespace Sdk::Consent
