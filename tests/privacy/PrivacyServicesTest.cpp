// The terms, consent and tracking boot steps, driven as the boot drives them, with the consent client
// drawing its dialogs on a headless game UI.
#include "Code/Services/ATT/AttService.h"
#include "Code/Services/CMP/CmpService.h"
#include "Code/Services/Platform/PlatformAuthentication.h"
#include "Code/Services/ToSPP/TermsService.h"
#include "Engine/Core/Configuration.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/PlayerPrefs.h"
#include "Engine/UI/Elements/Label.h"
#include "Sdk/Consent/ConsentDialog.h"
#include "Sdk/Consent/ConsentManager.h"
#include "tests/privacy/PrivacyScene.h"
#include "tests/support/LayoutChecks.h"
#include "tests/support/Screenshot.h"
#include "tests/support/SeedData.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

using namespace Code::Services;
using Engine::PlayerPrefs;
using Sdk::Consent::ConsentDialog;
using Tests::PrivacyScene;
using Tests::ConsentTemplates::Attribution;
using Tests::ConsentTemplates::SignIn;

namespace {

using Progress = std::vector<std::pair<float, std::string>>;

// Call this before the step starts: a step that completes at once has made its reports by the time
// InitializeService returns. The listener keeps a reference to the list, so nothing may be
// reported once the list is gone.
template <typename T> Progress* Record(T* service, Progress& into) {
    service->ProgressReported.Add([&into](float p, std::string m) { into.emplace_back(p, std::move(m)); });
    return &into;
}

// Listens to a static event for the length of a test.
class Counter {
public:
    // The destructor takes the listener off again. A static event outlives the test, and a
    // listener left on it would count into a destroyed object.
    explicit Counter(Engine::Event<>& e) : _event(e), _token(e.Add([this] { ++Count; })) {}
    ~Counter() { _event.Remove(_token); }
    int Count = 0;

private:
    Engine::Event<>& _event;
    Engine::ListenerToken _token;
};

// --- terms -------------------------------------------------------------------------------------------

class TermsServiceTest : public ::testing::Test {
protected:
    void SetUp() override { terms = ToSPP::TermsService::Create(); }
    Tests::TestRuntime rt;
    ToSPP::TermsService* terms = nullptr;
    Progress progress;
};

// A starting state of the saved terms version. An empty Stored leaves the key unwritten, which is
// a different case from a saved zero.
struct StoredVersion {
    const char* Name;
    std::optional<int> Stored;
    bool Accepted;
};

class TermsStoredVersionTest : public TermsServiceTest,
                               public ::testing::WithParamInterface<StoredVersion> {};

// The accepted cases finish inside InitializeService with a single report and return early. The
// others raise the event once, stop at 0.5 and go on only after AcceptTerms. The current version
// is 1, so an absent key, 0 and -1 ask the player, while 1 and 2 do not.
TEST_P(TermsStoredVersionTest, OnlyTheCurrentVersionOrLaterCountsAsAccepted) {
    if (GetParam().Stored)
        PlayerPrefs::SetInt(ToSPP::TermsService::VersionKey, *GetParam().Stored);
    // Subscribed before the step starts, because the event is raised before InitializeService
    // returns.
    Counter needs(ToSPP::TermsService::NeedsTermsAcceptance);
    Record(terms, progress);
    auto init = terms->InitializeService();
    if (GetParam().Accepted) {
        EXPECT_TRUE(init.IsCompleted());
        EXPECT_EQ(progress, (Progress{{1.0f, "legal terms completed."}}));
        EXPECT_EQ(needs.Count, 0);
        return;
    }
    EXPECT_EQ(needs.Count, 1);
    rt.Runtime().Advance(1);
    EXPECT_FALSE(init.IsCompleted()); // waits for the player, however long
    EXPECT_EQ(progress, (Progress{{0.5f, "surfacing legal terms."}}));
    terms->AcceptTerms();
    // Gives the waiting boot step a chance to resume after the acceptance.
    rt.Runtime().Step();
    EXPECT_TRUE(init.IsCompleted());
    EXPECT_EQ(progress, (Progress{{0.5f, "surfacing legal terms."},
                                  {0.75f, "terms accepted."},
                                  {1.0f, "legal terms completed."}}));
    EXPECT_EQ(PlayerPrefs::GetInt(ToSPP::TermsService::VersionKey), 1);
}

INSTANTIATE_TEST_SUITE_P(Values, TermsStoredVersionTest,
                         ::testing::Values(StoredVersion{"Absent", std::nullopt, false},
                                           StoredVersion{"Zero", 0, false},
                                           StoredVersion{"Negative", -1, false},
                                           StoredVersion{"Current", 1, true},
                                           StoredVersion{"Later", 2, true}),
                         [](const auto& tested) { return std::string(tested.param.Name); });

TEST_F(TermsServiceTest, AcceptedBeforeTheBootStepCompletesItAtOnceWithoutThePopup) {
    Counter needs(ToSPP::TermsService::NeedsTermsAcceptance);
    // No step is waiting yet, so InitializeService has to find this acceptance later, and it then
    // completes without a runtime step.
    terms->AcceptTerms();
    auto init = terms->InitializeService();
    EXPECT_TRUE(init.IsCompleted());
    EXPECT_EQ(needs.Count, 0);
}

TEST_F(TermsServiceTest, AcceptingTwiceStoresAndAnnouncesTwice) {
    Counter accepted(ToSPP::TermsService::TermsAccepted);
    Record(terms, progress);
    terms->AcceptTerms();
    terms->AcceptTerms();
    EXPECT_EQ(accepted.Count, 2);
    EXPECT_EQ(progress, (Progress{{0.75f, "terms accepted."}, {0.75f, "terms accepted."}}));
    // Reads the preferences again, so the check below sees what was written and not just a value
    // held in memory.
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt(ToSPP::TermsService::VersionKey), 1);
}

// Pins the order inside AcceptTerms: the version is stored before the acceptance is announced.
// When a listener throws, the version is therefore already 1, the caller gets the wrapped message
// and the waiting boot step still completes.
TEST_F(TermsServiceTest, AFailingAcceptedListenerKeepsTheAcceptanceAndReachesTheCaller) {
    auto init = terms->InitializeService();
    std::vector<std::string> errors;
    auto e = ServiceBase::Error.Add([&](std::string m) { errors.push_back(m); });
    auto bad = ToSPP::TermsService::TermsAccepted.Add([] { throw Engine::Error("popup gone"); });
    try {
        terms->AcceptTerms();
        // Reached only if nothing was thrown. Without it, a silent AcceptTerms would skip the
        // message check and the test could pass.
        ADD_FAILURE() << "AcceptTerms did not throw";
    } catch (const Engine::Error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "error invoking terms accepted event: Engine::Error: popup gone");
    }
    // Both listeners must go before the test ends: these events are static, the error listener
    // writes to a local vector, and the throwing one would break later tests in the same process.
    ToSPP::TermsService::TermsAccepted.Remove(bad);
    ServiceBase::Error.Remove(e);
    EXPECT_EQ(errors, std::vector<std::string>{"error in service."});
    EXPECT_EQ(PlayerPrefs::GetInt(ToSPP::TermsService::VersionKey), 1);
    rt.Runtime().Step();
    EXPECT_TRUE(init.IsCompleted());
    EXPECT_FALSE(init.IsFaulted());
}

TEST_F(TermsServiceTest, AFailingNeedsListenerFailsTheBootStep) {
    std::vector<std::string> errors;
    auto e = ServiceBase::Error.Add([&](std::string m) { errors.push_back(m); });
    auto bad = ToSPP::TermsService::NeedsTermsAcceptance.Add([] { throw Engine::Error("no popup"); });
    // The exception does not escape from this call. It is kept in the returned task, which is why
    // the checks below look at the task.
    auto init = terms->InitializeService();
    ToSPP::TermsService::NeedsTermsAcceptance.Remove(bad);
    ServiceBase::Error.Remove(e);
    ASSERT_TRUE(init.IsFaulted());
    EXPECT_EQ(errors, std::vector<std::string>{"error in service."});
    EXPECT_NE(Engine::DescribeError(init.Exception())
                  .find("error invoking terms acceptance: Engine::Error: no popup"),
              std::string::npos);
}

// --- consent -----------------------------------------------------------------------------------------

const Progress Applied{{0.5f, "applying privacy settings."},
                       {0.5f, "privacy settings applied."},
                       {1.0f, "privacy framework loaded."}};

class CmpServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        cmp = CMP::CmpService::Create();
        // Recording starts before a test runs the step, so the first report at 0.1 is caught.
        Record(cmp, progress);
    }
    // Returns the consent lines in the order they were logged. Calling rfind with position 0
    // matches only at the start of a line, so a line that mentions the prefix further on is left
    // out.
    std::vector<std::string> ConsentLines() {
        std::vector<std::string> out;
        for (auto& l : ui.rt.Log().Lines())
            if (l.rfind("consent: ", 0) == 0)
                out.push_back(l);
        return out;
    }
    PrivacyScene ui;
    CMP::CmpService* cmp = nullptr;
    Progress progress;
};

TEST_F(CmpServiceTest, StoredAnswersApplyWithoutADialog) {
    // Has to come before InitializeService, since the stored answers are what keeps the banner
    // away.
    Tests::SeedPrivacyAnswers(ui.rt.DataPath());
    Counter changed(cmp->ConsentsChanged);
    auto init = cmp->InitializeService();
    // Even with stored answers the step does not finish within the call. It needs the frames that
    // follow.
    EXPECT_FALSE(init.IsCompleted());
    ui.Advance(0.1);
    ASSERT_TRUE(init.IsCompleted());
    Progress expected{{0.1f, "loading consent platform."}};
    // The Applied reports come straight after the first one. The 0.25 report is missing because it
    // belongs to the path that asks the player.
    expected.insert(expected.end(), Applied.begin(), Applied.end());
    EXPECT_EQ(progress, expected);
    EXPECT_FALSE(Sdk::Consent::ConsentManager::IsDialogOpen());
    EXPECT_EQ(changed.Count, 1);
    EXPECT_EQ(ConsentLines(),
              (std::vector<std::string>{"consent: hK3mP9-xA True", "consent: Rt_7wQ2nB True"}));
    EXPECT_TRUE(cmp->HasConsent(SignIn));
    EXPECT_TRUE(cmp->HasConsent(Attribution));
    EXPECT_FALSE(cmp->OptedDoNotSell());
}

TEST_F(CmpServiceTest, AFirstStartWaitsForTheBannerAndAppliesTheAnswer) {
    auto init = cmp->InitializeService();
    // A full second passes to show that the step waits for an answer and not for a timeout.
    ui.Advance(1);
    EXPECT_FALSE(init.IsCompleted());
    EXPECT_EQ(progress,
              (Progress{{0.1f, "loading consent platform."}, {0.25f, "requesting privacy settings."}}));
    // Denying everything is an answer too: the step ends with the same reports as for stored
    // consent, and only the queries below come out differently.
    ui.Tap(ConsentDialog::DenyAllButton);
    ui.Frame();
    ASSERT_TRUE(init.IsCompleted());
    Progress expected{{0.1f, "loading consent platform."}, {0.25f, "requesting privacy settings."}};
    expected.insert(expected.end(), Applied.begin(), Applied.end());
    EXPECT_EQ(progress, expected);
    EXPECT_FALSE(cmp->HasConsent(SignIn));
    EXPECT_TRUE(cmp->OptedDoNotSell());
}

// The parameter is true for the dark theme and false for the light one.
class ConsentFocusRing : public CmpServiceTest, public ::testing::WithParamInterface<bool> {};

// Every button of the banner and of its detailed choices, walked by Tab in the theme's colours.
TEST_P(ConsentFocusRing, StandsOutAroundEveryButtonOfTheConsentLayers) {
    auto init = cmp->InitializeService();
    ui.Advance(1);
    auto& document = ui.Document;
    // Presses Tab until the focus is back on the first element seen, checking the ring around each
    // one on the way. With three buttons the fourth press lands on the first again and ends the
    // loop. The limit of 30 presses ends the walk even if the focus never comes back.
    auto walk = [&](const std::string& layer) {
        auto* root = document.Root().Q(ConsentDialog::LayerName);
        // A failed assertion leaves only this lambda, so the walk through the choices still runs
        // after a failure in the banner.
        ASSERT_NE(root, nullptr) << layer;
        root->EnableClass("dark", GetParam());
        std::vector<std::string> seen;
        for (int i = 0; i < 30; ++i) {
            document.KeyDown(Engine::UI::KeyEvent{"Tab"});
            ui.Frame();
            auto* e = document.Focused();
            ASSERT_NE(e, nullptr) << layer;
            if (!seen.empty() && e->Name() == seen.front())
                break;
            seen.push_back(e->Name());
            if (e->Name() == ConsentDialog::AcceptAllButton) // the filled button, for looking at
                Tests::Screenshot(document, "focus-consent-primary", GetParam());
            auto ring = Tests::CheckFocusRing(document, *e);
            EXPECT_EQ(ring.Fault, "") << layer << " " << e->Name();
            EXPECT_GE(ring.Ratio, 3.0) << layer << " " << e->Name();
            std::cout << "ring: " << (GetParam() ? "dark" : "light") << " | " << layer << " | " << e->Name()
                      << " | " << ring.Ratio << "\n";
        }
        // Focus stuck on a single element ends the loop at the second press with one name
        // recorded, and this check turns that into a failure.
        EXPECT_GE(seen.size(), 2u) << layer;
    };
    walk("banner");
    ui.Tap(ConsentDialog::MoreOptionsButton);
    ui.Advance(1);
    walk("choices");
}

INSTANTIATE_TEST_SUITE_P(Themes, ConsentFocusRing, ::testing::Values(false, true),
                         [](const auto& tested) { return tested.param ? "dark" : "light"; });

TEST_F(CmpServiceTest, PrivacySettingsReplaceTheRecordsAndAnnounceAgain) {
    Tests::SeedPrivacyAnswers(ui.rt.DataPath());
    auto init = cmp->InitializeService();
    ui.Advance(0.1);
    ASSERT_TRUE(init.IsCompleted());
    int changed = 0;
    // The order of these two listeners matters: the event stops at the first one that throws, so
    // the counting listener behind it is not reached.
    auto bad = cmp->ConsentsChanged.Add([] { throw Engine::Error("listener broke"); });
    auto good = cmp->ConsentsChanged.Add([&] { ++changed; });
    cmp->ShowPrivacySettings();
    // The seeded answers allow both services, so one tap switches this one off and leaves sign-in
    // as it was.
    ui.Tap(std::string(ConsentDialog::TogglePrefix) + Attribution);
    ui.Tap(ConsentDialog::SaveButton);
    cmp->ConsentsChanged.Remove(bad);
    cmp->ConsentsChanged.Remove(good);
    EXPECT_TRUE(cmp->HasConsent(SignIn));
    EXPECT_FALSE(cmp->HasConsent(Attribution));
    // Sign-in is logged before attribution, so the last line is the new attribution record.
    EXPECT_EQ(ConsentLines().back(), "consent: Rt_7wQ2nB False");
    // A failing listener is logged with its message; the records are applied all the same.
    EXPECT_TRUE(ui.rt.Log().Contains("error invoking consents changed: listener broke"));
    EXPECT_EQ(changed, 0); // the failing listener came first
}

TEST_F(CmpServiceTest, QueriesBeforeInitialisationLogAndAnswerFalse) {
    EXPECT_FALSE(cmp->HasConsent(SignIn));
    EXPECT_EQ(ui.rt.Log().Lines(Engine::LogLevel::Error), std::vector<std::string>{"CMP not initialized"});
    Tests::SeedPrivacyAnswers(ui.rt.DataPath());
    auto init = cmp->InitializeService();
    ui.Advance(0.1);
    ASSERT_TRUE(init.IsCompleted());
    // Counted after initialisation, so only the query below could add a line. An unknown id is
    // answered with false silently, unlike a query made too early, which logs an error.
    const auto linesBefore = ui.rt.Log().Lines().size();
    EXPECT_FALSE(cmp->HasConsent("Unknown_1"));
    EXPECT_EQ(ui.rt.Log().Lines().size(), linesBefore);
}

TEST(CmpServiceErrorTest, AConfigurationErrorShowsTheErrorScreenAndHoldsTheBoot) {
    // Builds its own scene because the CmpServiceTest fixture uses the default profile, and the
    // unusable template id has to be in the configuration before the step starts.
    PrivacyScene ui(
        Tests::ProfileWithConsent(R"({"services":[{"templateId":"bad","name":"A","purpose":"p"}]})"));
    auto* cmp = CMP::CmpService::Create();
    std::vector<std::string> errors;
    auto e = ServiceBase::Error.Add([&](std::string m) { errors.push_back(m); });
    auto init = cmp->InitializeService();
    ui.Advance(1);
    ServiceBase::Error.Remove(e);
    EXPECT_FALSE(init.IsCompleted());
    EXPECT_EQ(errors, std::vector<std::string>{"error in service."});
    EXPECT_TRUE(ui.ErrorScreen->IsDrawn());
    // One and the same line must name both the failed step and the offending id, so that the log
    // alone leads to the wrong entry.
    bool named = false;
    for (auto& l : ui.rt.Log().Lines(Engine::LogLevel::Error))
        named |=
            l.find("error initializing cmp: ") != std::string::npos && l.find("\"bad\"") != std::string::npos;
    EXPECT_TRUE(named);
}

// The game's assets copied to a temporary folder without one of its files, and used in place of the
// shipped ones while the test runs.
class AssetsWithout {
public:
    // Create this before the PrivacyScene, which loads its templates while it is being
    // constructed. The file is removed from the copy only, so the shipped assets stay whole for
    // other tests.
    explicit AssetsWithout(const std::string& file) : _dir(Tests::MakeTempDir("tessary-assets")) {
        std::filesystem::copy(Engine::Configuration::AssetsDirectory(), _dir,
                              std::filesystem::copy_options::recursive);
        // A path that does not exist is skipped without an error, so the name must match the asset
        // exactly or the copy stays complete.
        std::filesystem::remove(std::filesystem::path(_dir) / file);
        ::setenv("TESSARY_ASSETS_DIR", _dir.c_str(), 1);
    }
    ~AssetsWithout() {
        ::unsetenv("TESSARY_ASSETS_DIR");
        // Comes after the variable is cleared, so the game is never pointed at a folder that has
        // been deleted.
        std::filesystem::remove_all(_dir);
    }

private:
    std::string _dir;
};

TEST(CmpServiceErrorTest, AConsentLayerThatCannotBeDrawnFailsTheBootStepOnTheErrorScreen) {
    // Declared ahead of the scene, so it is destroyed after it and the folder outlasts everything
    // that may read from it.
    AssetsWithout assets("UI/Consent/FirstLayer.ui.xml");
    PrivacyScene ui;
    auto* cmp = CMP::CmpService::Create();
    auto init = cmp->InitializeService();
    ui.Advance(1);
    ASSERT_TRUE(init.IsFaulted()) << "the boot would wait for a dialog nobody can see";
    // ErrorMessage gives only the outer message, which can be compared whole. The name of the
    // missing file is looked for in DescribeError, which includes the cause.
    EXPECT_EQ(Engine::ErrorMessage(init.Exception()), "error showing the consent dialog.");
    EXPECT_NE(Engine::DescribeError(init.Exception()).find("FirstLayer.ui.xml"), std::string::npos);
    EXPECT_TRUE(ui.ErrorScreen->IsDrawn());
    auto* text = ui.Document.Root().Q<Engine::UI::Label>(Code::UI::Error::ErrorText);
    ASSERT_NE(text, nullptr);
    EXPECT_NE(text->Text().find("Reinstall Tessary"), std::string::npos) << "starting again cannot help";
}

// When Opens is false, the screen is expected to show its error line in place of the choices.
struct ChoicesCase {
    const char* Name;
    const char* Missing; // an asset taken away, or null
    bool Opens;
};

class ConsentRequiredScreenTest : public ::testing::TestWithParam<ChoicesCase> {};

TEST_P(ConsentRequiredScreenTest, ItsButtonOpensThePrivacyChoicesOrSaysWhatWillHelp) {
    // Stays empty when nothing is missing, so that case runs on the shipped assets without a copy.
    // It comes before the scene because the variable must be set by the time templates are loaded.
    std::optional<AssetsWithout> assets;
    if (GetParam().Missing)
        assets.emplace(GetParam().Missing);
    PrivacyScene ui;
    // With the answers stored, the step finishes without the first layer, so the missing second
    // layer is first needed when the button is tapped.
    Tests::SeedPrivacyAnswers(ui.rt.DataPath());
    auto* cmp = CMP::CmpService::Create();
    auto init = cmp->InitializeService();
    ui.Advance(0.1);
    ASSERT_TRUE(init.IsCompleted());
    // Raised by hand, since no sign-in runs in this test to ask for the screen.
    Platform::PlatformAuthentication::SignInConsentNeeded.Invoke();
    ui.Advance(0.3);
    ASSERT_TRUE(ui.ConsentRequired->IsDrawn());

    ui.Tap(Code::UI::Modals::ConsentRequiredScreen::OpenPrivacyChoicesButton);
    EXPECT_EQ(ui.IsShown(ConsentDialog::SaveButton), GetParam().Opens);
    // Find returns null for an element that is not displayed, so a null here means the error line
    // is still hidden.
    auto* line = ui.Find(Code::UI::Modals::ConsentRequiredScreen::ErrorLabel);
    if (GetParam().Opens) {
        EXPECT_EQ(line, nullptr);
        return;
    }
    ASSERT_NE(line, nullptr);
    // The cast is unchecked and relies on the template declaring this element as a label.
    EXPECT_EQ(static_cast<Engine::UI::Label*>(line)->Text(),
              Code::UI::Modals::ConsentRequiredScreen::CannotShowChoicesText);
}

INSTANTIATE_TEST_SUITE_P(Assets, ConsentRequiredScreenTest,
                         ::testing::Values(ChoicesCase{"Shipped", nullptr, true},
                                           ChoicesCase{"SecondLayerMissing", "UI/Consent/SecondLayer.ui.xml",
                                                       false}),
                         [](const auto& tested) { return std::string(tested.param.Name); });

// --- tracking ----------------------------------------------------------------------------------------

TEST(AttServiceTest, WithoutATrackingFrameworkTheCheckAuthorisesAtOnce) {
    PrivacyScene ui;
    Tests::SeedPrivacyAnswers(ui.rt.DataPath());
    auto* att = ATT::AttService::Create();
    Progress progress;
    Record(att, progress);
    EXPECT_FALSE(att->IsAuthorized());
    auto init = att->InitializeService();
    // Checked without running a frame: with no prompt to wait for, the step completes inside the
    // call, and the 0.5 report of the popup does not appear below.
    EXPECT_TRUE(init.IsCompleted());
    EXPECT_TRUE(att->IsAuthorized());
    EXPECT_EQ(progress, (Progress{{0.1f, "checking ATT status."}, {1.0f, "ATT framework loaded."}}));
}

// Button is the name of the element to tap. Authorized is expected twice, from the service at once
// and from the consent client after it has been started again.
struct PromptAnswer {
    const char* Name;
    const char* Button;
    bool Authorized;
};

class AttPromptTest : public ::testing::TestWithParam<PromptAnswer> {};

TEST_P(AttPromptTest, ThePromptsAnswerSettlesIt) {
    const std::string profile = Tests::ProfileWithConsent(
        R"({"askTrackingAuthorization":true,"services":[{"templateId":"hK3mP9-xA","name":"Player sign-in","purpose":"p"}]})");
    {
        PrivacyScene ui(profile);
        Tests::SeedPrivacyAnswers(ui.rt.DataPath());
        bool ready = false;
        // Takes the place of the consent boot step, which is not run here. The client has to be
        // ready before the tracking step asks it for the status.
        Sdk::Consent::ConsentManager::Initialize([&](const auto&) { ready = true; }, nullptr);
        ui.Frame();
        ASSERT_TRUE(ready);
        auto* att = ATT::AttService::Create();
        Progress progress;
        Record(att, progress);
        auto init = att->InitializeService();
        ui.Advance(0.5);
        // Half a second without an answer leaves the step open, so the completion further down can
        // only come from the tap.
        EXPECT_FALSE(init.IsCompleted());
        ASSERT_TRUE(ui.IsShown(ConsentDialog::TrackingPromptName));
        ui.Tap(GetParam().Button);
        ui.Frame();
        ASSERT_TRUE(init.IsCompleted());
        EXPECT_EQ(att->IsAuthorized(), GetParam().Authorized);
        EXPECT_EQ(progress, (Progress{{0.1f, "checking ATT status."},
                                      {0.5f, "surfacing ATT popup."},
                                      {1.0f, "ATT framework loaded."}}));
        // Asked once: the next start's check knows the answer.
        Sdk::Consent::ConsentManager::Reset();
        // Starting the client again on the same data folder acts as the next start. The status it
        // gives without a prompt must come from the stored answer.
        Sdk::Consent::ConsentManager::Initialize(nullptr, nullptr);
        ui.Frame();
        EXPECT_EQ(Sdk::Consent::ConsentManager::GetTrackingAuthorizationStatus(),
                  GetParam().Authorized ? Sdk::Consent::TrackingAuthorizationStatus::Authorized
                                        : Sdk::Consent::TrackingAuthorizationStatus::Denied);
    }
}

// The names end up in the test names, where GoogleTest accepts only letters, digits and
// underscores, hence DontAllow without an apostrophe.
INSTANTIATE_TEST_SUITE_P(Answers, AttPromptTest,
                         ::testing::Values(PromptAnswer{"Allow", ConsentDialog::TrackingAllowButton, true},
                                           PromptAnswer{"DontAllow", ConsentDialog::TrackingDenyButton,
                                                        false}),
                         [](const auto& tested) { return std::string(tested.param.Name); });

} // namespace
