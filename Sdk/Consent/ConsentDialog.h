#pragma once
// ConsentDialog: the consent client's dialogs, drawn by the engine UI in a layer of their own, the last
// child of the document's root, so they lie above the game's whole tree and take every tap while open.
// First layer: a banner naming the services, "Accept all", "Deny all", "More options". Second layer:
// one toggle per service (name and purpose), one for the US-privacy opt-out, "Save" and a close button.
// Tracking prompt: "Allow" or "Don't allow". Element names are fixed for automation (see below).
#include "Engine/UI/Elements/ElementRef.h"
#include "Engine/UI/Elements/VisualElement.h"
#include "Engine/UI/Templates/VisualTreeAsset.h"
#include "Engine/UI/UIDocument.h"
#include "Sdk/Consent/ConsentConfiguration.h"
#include "Sdk/Consent/ConsentStore.h"
#include "Sdk/Consent/ConsentTypes.h"

#include <functional>
#include <map>
#include <string>

namespace Sdk::Consent {

class ConsentDialog {
public:
    static constexpr const char* LayerName = "ConsentLayer";
    static constexpr const char* BannerName = "ConsentBanner";
    static constexpr const char* AcceptAllButton = "ConsentAcceptAllButton";
    static constexpr const char* DenyAllButton = "ConsentDenyAllButton";
    static constexpr const char* MoreOptionsButton = "ConsentMoreOptionsButton";
    static constexpr const char* SettingsName = "ConsentSettings";
    static constexpr const char* TogglePrefix = "ConsentToggle-"; // + template id
    static constexpr const char* DoNotSellToggle = "ConsentDoNotSellToggle";
    static constexpr const char* SaveButton = "ConsentSaveButton";
    static constexpr const char* CloseButton = "ConsentCloseButton";
    static constexpr const char* TrackingPromptName = "TrackingPrompt";
    static constexpr const char* TrackingAllowButton = "TrackingAllowButton";
    static constexpr const char* TrackingDenyButton = "TrackingDenyButton";
    static constexpr const char* ToggleOnClass = "consent-toggle--on";

    // The player's choice, as the dialog collected it.
    struct Choice {
        UserInteraction Interaction = UserInteraction::NoInteraction;
        std::map<std::string, bool> Services;
        bool OptedOut = false;
    };

    ConsentDialog(Engine::UI::UIDocument& document, Engine::UI::UIAssets& assets);
    ~ConsentDialog();
    ConsentDialog(const ConsentDialog&) = delete;
    ConsentDialog& operator=(const ConsentDialog&) = delete;

    // Each replaces what the dialog shows; onChosen runs once, after the layer has left the tree.
    void ShowFirstLayer(const ConsentConfiguration& config, const StoredAnswers& current,
                        const BannerSettings& settings, std::function<void(Choice)> onChosen);
    void ShowSecondLayer(const ConsentConfiguration& config, const StoredAnswers& current,
                         const BannerSettings& settings, std::function<void(Choice)> onChosen);
    void ShowTrackingPrompt(const std::string& message,
                            std::function<void(TrackingAuthorizationStatus)> onAnswer);

    void SetAppearance(Appearance appearance);
    bool IsOpen() const { return _layer.Get() != nullptr; }

private:
    struct Showing {
        ConsentConfiguration Config;
        StoredAnswers Current;
        BannerSettings Settings;
        std::function<void(Choice)> OnChosen;
    };

    Engine::UI::VisualElement& OpenLayer(const char* templateName);
    void BuildFirstLayer();
    void BuildSecondLayer(bool fromBanner);
    void Choose(Choice choice);
    void CloseLayer();
    Choice AllServices(UserInteraction interaction, bool granted) const;
    Engine::UI::VisualElement& AddToggleRow(Engine::UI::VisualElement& list, const std::string& toggleName,
                                            const std::string& name, const std::string& purpose, bool on);

    Engine::UI::UIDocument& _document;
    Engine::UI::UIAssets& _assets;
    Engine::UI::ElementRef<> _layer;
    Appearance _appearance = Appearance::Light;
    Showing _showing;
};

} // namespace Sdk::Consent
