/*
 * Keeps the consent client's state in one process-wide State and offers it through static methods.
 * Initialize loads configuration and stored answers a frame later and reports through one of its
 * callbacks; the dialog can be shown only after that, and only while a document is attached. A
 * choice made in the dialog returns through the function built by Answering, which updates the
 * answers, starts a save and then calls the game. Delayed work carries the Generation it began
 * under and does nothing once Reset has raised it.
 */
#include "Sdk/Consent/ConsentManager.h"

#include "Engine/Core/Configuration.h"
#include "Engine/Core/Debug.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/Scheduler.h"
#include "Engine/Core/Time.h"
#include "Sdk/Consent/ConsentConfiguration.h"
#include "Sdk/Consent/ConsentDialog.h"
#include "Sdk/Consent/ConsentStore.h"

#include <filesystem>
#include <memory>

namespace Sdk::Consent {

namespace {

struct State {
    std::optional<ConsentConfiguration> Config;
    StoredAnswers Answers;
    bool Initialized = false;
    unsigned Generation = 0; // a Reset makes pending work of the old run void
    Engine::UI::UIDocument* Document = nullptr;
    std::unique_ptr<Engine::UI::UIAssets> Assets;
    // Declared after Assets, so it is destroyed first; the dialog holds a reference to them.
    std::unique_ptr<ConsentDialog> Dialog;
    Appearance Look = Appearance::Light;
};

State& S() {
    static State s;
    return s;
}

// The game's callbacks must never take the client, or the game, down with them.
template <typename F, typename... A> void CallGame(const char* which, const F& callback, A&&... args) {
    // The game may pass an empty callback.
    if (!callback)
        return;
    try {
        callback(std::forward<A>(args)...);
    } catch (const std::exception& e) {
        Engine::Debug::LogError(std::string("consent: error in the game's ") + which +
                                " callback: " + Engine::DescribeError(e));
    } catch (...) {
        Engine::Debug::LogError(std::string("consent: error in the game's ") + which + " callback.");
    }
}

ConsentStore Store() {
    return ConsentStore(ConsentStore::DefaultFolder());
}

// Reads the profile on first use and caches it, so this can throw even before Initialize. The
// reference lasts until Config is reset.
const ConsentConfiguration& Config() {
    if (!S().Config)
        S().Config = ConsentConfiguration::FromProfile();
    return *S().Config;
}

// Lists the configured services in profile order. One without a stored answer is reported as not
// granted, and stored answers for services no longer configured are left out.
std::vector<ServiceConsent> CurrentConsents() {
    std::vector<ServiceConsent> consents;
    for (const auto& service : Config().Services) {
        auto it = S().Answers.Services.find(service.TemplateId);
        consents.push_back(
            {service.TemplateId, service.Name, it != S().Answers.Services.end() && it->second});
    }
    return consents;
}

// A stored "no" counts as an answer, hence the test for the key and not its value.
bool EveryServiceAnswered() {
    for (const auto& service : Config().Services)
        if (!S().Answers.Services.count(service.TemplateId))
            return false;
    return true;
}

// The answers as they are now, written on the file worker; nobody waits for it, so it reports its own
// failure.
Engine::Task<void> SaveAnswers(StoredAnswers answers) {
    try {
        // The answers were taken by value, so they live in the coroutine while the write runs and
        // later changes do not reach it.
        co_await Store().SaveAsync(answers);
    } catch (const std::exception& e) {
        // The answer still holds for this run; it is asked for again at the next start.
        Engine::Debug::LogError("consent: answers not saved: " + Engine::DescribeError(e));
    }
}

void Save() {
    SaveAnswers(S().Answers);
}

// Creates the dialog on first use and again after a document change, since it is bound to one
// document by reference. Throws before initialisation or without a document.
ConsentDialog& Dialog() {
    if (!S().Initialized)
        throw Engine::Error("consent: the dialog was asked for before initialisation.");
    if (!S().Document)
        throw Engine::Error("consent: no document to draw the dialog on.");
    if (!S().Dialog) {
        // Replaces older assets; no dialog refers to them here, because S().Dialog is empty.
        S().Assets = std::make_unique<Engine::UI::UIAssets>(
            std::filesystem::path(Engine::Configuration::AssetsDirectory()) / "UI" / "Consent");
        S().Dialog = std::make_unique<ConsentDialog>(*S().Document, *S().Assets);
        S().Dialog->SetAppearance(S().Look);
    }
    return *S().Dialog;
}

// Wraps the game's callback for the dialog. The answers are stored and the save started before the
// game is called, so a game callback that asks for consent state sees the new answers.
std::function<void(ConsentDialog::Choice)> Answering(ConsentManager::DismissCallback onDismiss) {
    return [onDismiss = std::move(onDismiss), generation = S().Generation](ConsentDialog::Choice choice) {
        if (generation != S().Generation)
            return;
        // Services no longer configured are dropped with this answer.
        S().Answers.Services = choice.Services;
        S().Answers.OptedOut = choice.OptedOut;
        Save();
        CallGame("dismiss", onDismiss, UserResponse{choice.Interaction, CurrentConsents()});
    };
}

void CompleteInitialize(const ConsentManager::ReadyCallback& onReady,
                        const ConsentManager::ErrorCallback& onError) {
    ReadyStatus status;
    try {
        // An earlier call may have cached a configuration; clearing it makes Config() read the
        // profile again.
        S().Config.reset();
        Config();
        S().Answers = Store().Load();
        S().Initialized = true;
        // The first value is true while a configured service lacks an answer: with services A and
        // B and an answer for A alone, it is true.
        status = {!EveryServiceAnswered(), CurrentConsents()};
    } catch (const std::exception& e) {
        // A configuration that was read before the failure is not kept.
        S().Config.reset();
        CallGame("error", onError, std::string(e.what()));
        return;
    }
    CallGame("ready", onReady, status);
}

} // namespace

// Only schedules the work, so the callbacks run after this call has returned. A Reset before the
// timer runs cancels it, and then neither callback is called.
void ConsentManager::Initialize(ReadyCallback onReady, ErrorCallback onError) {
    // A timer due now runs in the timer step of the next frame, never within this call.
    Engine::Scheduler::AddTimer(
        Engine::Time::MonotonicSeconds(),
        [onReady = std::move(onReady), onError = std::move(onError), generation = S().Generation] {
            if (generation == S().Generation)
                CompleteInitialize(onReady, onError);
        });
}

bool ConsentManager::IsInitialized() {
    return S().Initialized;
}

void ConsentManager::ShowFirstLayer(const BannerSettings& settings, DismissCallback onDismiss) {
    Dialog().ShowFirstLayer(Config(), S().Answers, settings, Answering(std::move(onDismiss)));
}

void ConsentManager::ShowSecondLayer(const BannerSettings& settings, DismissCallback onDismiss) {
    Dialog().ShowSecondLayer(Config(), S().Answers, settings, Answering(std::move(onDismiss)));
}

bool ConsentManager::IsDialogOpen() {
    return S().Dialog && S().Dialog->IsOpen();
}

std::optional<UsPrivacyData> ConsentManager::GetUsPrivacyData() {
    // No value means that the question is still unanswered, which differs from an answer of false.
    if (!S().Initialized || !S().Answers.OptedOut)
        return std::nullopt;
    return UsPrivacyData{*S().Answers.OptedOut};
}

TrackingAuthorizationStatus ConsentManager::GetTrackingAuthorizationStatus() {
    // A profile that does not ask for authorisation counts as authorised, whatever is stored.
    if (!Config().AskTrackingAuthorization)
        return TrackingAuthorizationStatus::Authorized;
    return S().Answers.Tracking.value_or(TrackingAuthorizationStatus::NotDetermined);
}

// With an answer known or none needed, the callback runs within this call and no prompt appears;
// otherwise it runs after the player taps a button.
void ConsentManager::RequestTrackingAuthorization(TrackingCallback onAnswer) {
    auto status = GetTrackingAuthorizationStatus();
    if (status != TrackingAuthorizationStatus::NotDetermined) {
        CallGame("tracking", onAnswer, status);
        return;
    }
    Dialog().ShowTrackingPrompt(
        Config().TrackingMessage,
        [onAnswer = std::move(onAnswer), generation = S().Generation](TrackingAuthorizationStatus answer) {
            if (generation != S().Generation)
                return;
            S().Answers.Tracking = answer;
            Save();
            CallGame("tracking", onAnswer, answer);
        });
}

void ConsentManager::SetAppearance(Appearance appearance) {
    // Remembered so that a dialog created later starts with this look.
    S().Look = appearance;
    if (S().Dialog)
        S().Dialog->SetAppearance(appearance);
}

void ConsentManager::AttachDocument(Engine::UI::UIDocument& document) {
    if (S().Document == &document)
        return;
    // The old dialog refers to the old document, so it goes first; Dialog() builds a new one when
    // needed.
    S().Dialog.reset();
    S().Document = &document;
}

void ConsentManager::DetachDocument(Engine::UI::UIDocument& document) {
    // If a new host has attached its document before the old host is destroyed, the old one's late
    // call must not detach the new document.
    if (S().Document != &document)
        return;
    S().Dialog.reset();
    S().Document = nullptr;
}

// Returns to the state before Initialize. The document is forgotten too, so one must be attached
// again before a dialog can be shown.
void ConsentManager::Reset() {
    // Read before the state is replaced, since State{} sets Generation back to 0 and work from an
    // earlier run could then match it.
    const unsigned next = S().Generation + 1;
    // The assignment below replaces members in declaration order, Assets before Dialog, so the
    // dialog that refers to them must go first.
    S().Dialog.reset();
    S() = State{};
    S().Generation = next;
}

} // namespace Sdk::Consent
