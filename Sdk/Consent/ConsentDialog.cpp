/*
 * Builds the consent screens from UI templates and hands the player's choice to a callback.
 * ShowFirstLayer and ShowSecondLayer store their arguments in _showing, from which the Build
 * methods draw, so the player can move between banner and settings without the caller. OpenLayer
 * replaces the layer on screen, so at most one is open. The final buttons end in Choose, which
 * closes the layer before it runs the callback; the tracking prompt follows the same order with a
 * callback of its own.
 */
#include "Sdk/Consent/ConsentDialog.h"

#include "Engine/Core/Error.h"
#include "Engine/UI/Elements/Button.h"
#include "Engine/UI/Elements/Label.h"

namespace Sdk::Consent {

using Engine::UI::Button;
using Engine::UI::Label;
using Engine::UI::VisualElement;

namespace {
constexpr int FadeMilliseconds = 150;
constexpr const char* DarkClass = "dark";

// Finds a named element or throws, so a template that lacks a needed part fails while the layer is
// built and not at a tap.
template <class T = VisualElement> T& Require(VisualElement& in, const std::string& name) {
    auto* e = in.Q<T>(name);
    if (!e)
        throw Engine::Error("consent dialog template lacks " + name);
    return *e;
}

const char* LayoutClass(FirstLayerLayout layout) {
    switch (layout) {
    case FirstLayerLayout::PopupBottom:
        return "consent-layer--bottom";
    case FirstLayerLayout::Full:
        return "consent-layer--full";
    case FirstLayerLayout::PopupCenter:
        break;
    }
    return "consent-layer--center";
}

// "a", "a and b", "a, b and c"
std::string JoinNames(const std::vector<ConsentServiceSettings>& services) {
    std::string out;
    for (std::size_t i = 0; i < services.size(); ++i) {
        // The last name gets " and ", the ones between get a comma: with three services, i = 1
        // adds ", " and i = 2 adds " and ".
        if (i > 0)
            out += i + 1 == services.size() ? " and " : ", ";
        out += services[i].Name;
    }
    return out;
}
} // namespace

ConsentDialog::ConsentDialog(Engine::UI::UIDocument& document, Engine::UI::UIAssets& assets)
    : _document(document), _assets(assets) {}

// Takes the layer out of the document, which outlives the dialog; the pending callback is not run.
ConsentDialog::~ConsentDialog() {
    CloseLayer();
}

void ConsentDialog::SetAppearance(Appearance appearance) {
    _appearance = appearance;
    // Restyles a layer that is already open; OpenLayer applies the stored value to later ones.
    if (auto* layer = _layer.Get())
        layer->EnableClass(DarkClass, appearance == Appearance::Dark);
}

// Closes the current layer, then moves the ConsentLayer element out of a fresh template copy to
// the end of the document's root. The old layer is gone even if the new template turns out to lack
// that element and this throws.
VisualElement& ConsentDialog::OpenLayer(const char* templateName) {
    CloseLayer();
    auto copy = _assets.LoadTemplate(templateName)->CloneTree();
    auto* layer = copy->Q(LayerName);
    if (!layer)
        throw Engine::Error(std::string("consent dialog template has no ") + LayerName + ": " + templateName);
    auto& added = _document.Root().Add(layer->RemoveFromHierarchy());
    added.EnableClass(DarkClass, _appearance == Appearance::Dark);
    added.AnimateOpacity(0, 1, FadeMilliseconds);
    _layer = added.Ref();
    return added;
}

void ConsentDialog::CloseLayer() {
    // A layer that something else has already detached has no parent and needs no removal.
    if (auto* layer = _layer.Get(); layer && layer->Parent())
        auto removed = layer->Parent()->Remove(*layer);
    _layer.Reset();
}

void ConsentDialog::ShowFirstLayer(const ConsentConfiguration& config, const StoredAnswers& current,
                                   const BannerSettings& settings, std::function<void(Choice)> onChosen) {
    // Config, answers and settings are copied, so the open dialog works on a snapshot and does not
    // depend on the caller's objects.
    _showing = Showing{config, current, settings, std::move(onChosen)};
    BuildFirstLayer();
}

void ConsentDialog::ShowSecondLayer(const ConsentConfiguration& config, const StoredAnswers& current,
                                    const BannerSettings& settings, std::function<void(Choice)> onChosen) {
    _showing = Showing{config, current, settings, std::move(onChosen)};
    BuildSecondLayer(false);
}

void ConsentDialog::BuildFirstLayer() {
    auto& layer = OpenLayer("FirstLayer.ui.xml");
    layer.AddClass(LayoutClass(_showing.Settings.Layout));
    Require<Label>(layer, "ConsentBannerText")
        .SetText("Tessary uses " + JoinNames(_showing.Config.Services) +
                 ". Accept them all, deny them all, or choose one by one.");
    auto& names = Require(layer, "ConsentServiceNames");
    for (const auto& service : _showing.Config.Services) {
        auto& chip = names.Add(std::make_unique<Label>(service.Name));
        chip.AddClass("consent-chip");
    }
    Require<Button>(layer, AcceptAllButton).Clicked.Add([this] {
        Choose(AllServices(UserInteraction::AcceptAll, true));
    });
    Require<Button>(layer, DenyAllButton).Clicked.Add([this] {
        Choose(AllServices(UserInteraction::DenyAll, false));
    });
    // Passing true makes the close button of the settings lead back to this banner.
    Require<Button>(layer, MoreOptionsButton).Clicked.Add([this] { BuildSecondLayer(true); });
}

// Draws one row per service from the answers in _showing.Current; a service without an answer
// starts switched off. Toggled but unsaved rows live only in the layer, so going back to the
// banner and opening the settings again shows the stored answers.
void ConsentDialog::BuildSecondLayer(bool fromBanner) {
    auto& layer = OpenLayer("SecondLayer.ui.xml");
    auto& list = Require(layer, "ConsentServiceList");
    for (const auto& service : _showing.Config.Services) {
        auto it = _showing.Current.Services.find(service.TemplateId);
        AddToggleRow(list, TogglePrefix + service.TemplateId, service.Name, service.Purpose,
                     it != _showing.Current.Services.end() && it->second);
    }
    AddToggleRow(list, DoNotSellToggle, "Do not sell or share my personal information",
                 "Applies where US privacy law gives you this right.",
                 _showing.Current.OptedOut.value_or(false))
        .AddClass("consent-service--us-privacy");

    auto& close = Require<Button>(layer, CloseButton);
    // Hidden but still in the tree, so the handler below can be attached either way.
    if (!_showing.Settings.SecondLayerShowCloseButton)
        close.Style().SetDisplay(Engine::UI::DisplayMode::None);
    close.Clicked.Add([this, fromBanner] {
        // From the banner, closing goes back to it: an answer is still owed.
        if (fromBanner) {
            // Replaces the layer that holds this button and its handler, so nothing captured may
            // be read afterwards.
            BuildFirstLayer();
            return;
        }
        // Closing without saving sends the earlier answers again, marked NoInteraction. Services
        // without an answer go out as false, and ConsentManager stores them like other answers.
        Choice unchanged{UserInteraction::NoInteraction, {}, _showing.Current.OptedOut.value_or(false)};
        for (const auto& service : _showing.Config.Services) {
            auto it = _showing.Current.Services.find(service.TemplateId);
            unchanged.Services[service.TemplateId] = it != _showing.Current.Services.end() && it->second;
        }
        Choose(std::move(unchanged));
    });
    Require<Button>(layer, SaveButton).Clicked.Add([this] {
        // The toggles' state is kept only as a class on the elements, so it must be read before
        // Choose closes the layer.
        auto* shown = _layer.Get();
        Choice choice{UserInteraction::Granular, {}, false};
        for (const auto& service : _showing.Config.Services)
            choice.Services[service.TemplateId] =
                Require(*shown, TogglePrefix + service.TemplateId).HasClass(ToggleOnClass);
        choice.OptedOut = Require(*shown, DoNotSellToggle).HasClass(ToggleOnClass);
        Choose(std::move(choice));
    });
}

// Adds one row from the row template and returns it for extra styling. The toggle is renamed to
// toggleName, for example "ConsentToggle-" plus the template id, because the rows come from the
// same template and Save finds each toggle by its name.
VisualElement& ConsentDialog::AddToggleRow(VisualElement& list, const std::string& toggleName,
                                           const std::string& name, const std::string& purpose, bool on) {
    auto copy = _assets.LoadTemplate("ServiceRow.ui.xml")->CloneTree();
    auto* rowInCopy = copy->Q("ConsentService");
    if (!rowInCopy)
        throw Engine::Error("consent service row template has no ConsentService");
    auto& row = list.Add(rowInCopy->RemoveFromHierarchy());
    Require<Label>(row, "ConsentServiceName").SetText(name);
    Require<Label>(row, "ConsentServicePurpose").SetText(purpose);
    auto& toggle = Require<Button>(row, "ConsentToggle");
    toggle.SetName(toggleName);
    toggle.EnableClass(ToggleOnClass, on);
    // The handler is held by the toggle itself, which is why it can capture the toggle by
    // reference.
    toggle.Clicked.Add([&toggle] { toggle.ToggleClass(ToggleOnClass); });
    return row;
}

// Shows the prompt and reports Authorized or Denied. Both buttons get their own copy of the answer
// lambda, and _showing is left alone because this prompt does not use it.
void ConsentDialog::ShowTrackingPrompt(const std::string& message,
                                       std::function<void(TrackingAuthorizationStatus)> onAnswer) {
    auto& layer = OpenLayer("TrackingPrompt.ui.xml");
    Require<Label>(layer, "TrackingPromptText").SetText(message);
    auto answer = [this, onAnswer = std::move(onAnswer)](TrackingAuthorizationStatus status) {
        auto callback = onAnswer; // the layer, and this lambda with it, goes first
        CloseLayer();
        callback(status);
    };
    Require<Button>(layer, TrackingAllowButton).Clicked.Add([answer] {
        answer(TrackingAuthorizationStatus::Authorized);
    });
    Require<Button>(layer, TrackingDenyButton).Clicked.Add([answer] {
        answer(TrackingAuthorizationStatus::Denied);
    });
}

ConsentDialog::Choice ConsentDialog::AllServices(UserInteraction interaction, bool granted) const {
    // The opt-out is the opposite of the grant: denying all sets OptedOut to true, accepting all
    // sets it to false.
    Choice choice{interaction, {}, !granted};
    for (const auto& service : _showing.Config.Services)
        choice.Services[service.TemplateId] = granted;
    return choice;
}

// Ends the dialog with a choice. The callback is moved to a local first, so it runs once and can
// itself open another dialog, whose new OnChosen is not cleared here.
void ConsentDialog::Choose(Choice choice) {
    auto onChosen = std::move(_showing.OnChosen);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    _showing.OnChosen = nullptr;
    CloseLayer();
    if (onChosen)
        onChosen(std::move(choice));
}

} // namespace Sdk::Consent
