/*
 * Checks how the UI manager layers, fades and orders its modals, popups, loading overlay and error
 * screen. The tests request screens through the manager or raise events of the game and its
 * services, then move simulated time forward and look at the drawn elements, the popup stack and
 * the counters kept by the test screens. A look 0.05 s after a request falls within a fade, while
 * 0.3 s or more lets it settle. The order of request, wait and tap is therefore part of what is
 * tested, and changing a wait can change the case.
 */
#include "Code/Game/GameManager.h"
#include "Code/Services/Boot.h"
#include "Code/Services/Platform/PlatformAuthentication.h"
#include "Code/Services/Puzzle/PuzzleService.h"
#include "Code/Services/ServiceBase.h"
#include "Code/Services/Settings/SettingsService.h"
#include "Code/Services/ToSPP/TermsService.h"
#include "Code/UI/ErrorAdvice.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/Debug.h"
#include "Engine/Core/Files.h"
#include "Engine/Runtime/UIHost.h"
#include "Engine/UI/Elements/Label.h"
#include "Plugins/Desktop/DesktopPlugins.h"
#include "tests/ui/UITestScene.h"

#include <gtest/gtest.h>

using namespace Tests;
using Code::UI::Library::Popups::PopupParameters;

namespace {

class UIManagerTest : public ::testing::Test {
protected:
    UITestScene ui;
    Code::UI::UIManager& manager() { return *ui.Manager; }
};

// Draws and destroys the modal directly, without the manager's queueing, and samples its opacity
// frame by frame to see the direction of both fades.
TEST_F(UIManagerTest, DrawThenDestroyRunsEachHookOnceAndFadesInThenOut) {
    std::vector<float> opacities;
    ui.Modal->Draw(manager(), ui.Container(Code::UI::UIManager::ModalContainer));
    auto* root = ui.Modal->Instance();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetPickingMode(), Engine::UI::PickingMode::Ignore);
    EXPECT_TRUE(root->HasClass("fullscreen"));
    for (int i = 0; i < 12; ++i) {
        ui.Frame();
        opacities.push_back(root->ResolvedStyle().Opacity);
    }
    // Turns a limit into an equality: a first opacity of 0.2 gives 0 and passes, 0.7 gives 1 and
    // fails. The fade must start low, but its exact first step is left open.
    EXPECT_FLOAT_EQ(opacities.front() < 0.5f ? 0.0f : 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(opacities.back(), 1.0f);
    // Equal neighbours count as sorted, so the frames after the fade has reached 1 do no harm.
    EXPECT_TRUE(std::is_sorted(opacities.begin(), opacities.end()));

    auto destroyed = ui.Modal->Destroy();
    opacities.clear();
    // The instance becomes null once the fade ends, so it is tested before each read, and the
    // opacity is taken before the frame that may remove it. The limit of 8 keeps a fade that never
    // ends from hanging the test.
    for (int i = 0; i < 8 && ui.Modal->Instance(); ++i) {
        opacities.push_back(ui.Modal->Instance()->ResolvedStyle().Opacity);
        ui.Frame();
    }
    ui.Advance(0.2);
    EXPECT_TRUE(destroyed.IsCompleted());
    // Read from back to front the values must rise, which means the opacity never went up during
    // the fade-out.
    EXPECT_TRUE(std::is_sorted(opacities.rbegin(), opacities.rend()));
    EXPECT_LT(opacities.back(), 0.5f);
    EXPECT_EQ(ui.Modal->Added, 1);
    EXPECT_EQ(ui.Modal->Removed, 1);
    EXPECT_EQ(ui.Modal->Instance(), nullptr);
    EXPECT_EQ(ui.Container(Code::UI::UIManager::ModalContainer).ChildCount(), 0u);

    auto again = ui.Modal->Destroy(); // not drawn: nothing happens
    EXPECT_TRUE(again.IsCompleted());
    EXPECT_EQ(ui.Modal->Removed, 1);
}

TEST_F(UIManagerTest, PopupBackgroundSettlesAtEightyFivePercent) {
    auto shown = manager().ShowPopup("SamplePopup", std::make_shared<PopupParameters>());
    ui.Advance(0.3);
    ASSERT_NE(ui.Popup->Background(), nullptr);
    // Background and popup fade to different ends: the first stops at 0.85 so the screen beneath
    // still shows faintly, the second becomes opaque.
    EXPECT_FLOAT_EQ(ui.Popup->Background()->ResolvedStyle().Opacity, 0.85f);
    EXPECT_FLOAT_EQ(ui.Popup->Instance()->ResolvedStyle().Opacity, 1.0f);
    // The popup's root is a sibling drawn above its background, not a child of it.
    auto& layer = ui.Container(Code::UI::UIManager::PopupContainer);
    ASSERT_EQ(layer.ChildCount(), 2u);
    EXPECT_EQ(&layer.ChildAt(0), ui.Popup->Background());
    EXPECT_EQ(&layer.ChildAt(1), ui.Popup->Instance());
}

TEST_F(UIManagerTest, DoubleCloseRaisesPopupClosedOnce) {
    auto shown = manager().ShowPopup("SamplePopup", std::make_shared<PopupParameters>());
    ui.Advance(0.3);
    int closed = 0;
    // Added after the popup is shown, so the counter sees just what the two taps cause.
    ui.Popup->PopupClosed.Add([&] { ++closed; });
    ui.TapCentreOf("Close");
    ui.Frame();
    ui.TapCentreOf("Close"); // still fading: a second tap
    ui.Advance(0.5);
    // Both the event and the removal are counted, since a second close could repeat either one
    // during the fade.
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(ui.Popup->Removed, 1);
    EXPECT_TRUE(manager().PopupStack().empty());
    EXPECT_EQ(ui.Container(Code::UI::UIManager::PopupContainer).ChildCount(), 0u);
}

TEST_F(UIManagerTest, CoveredPopupComesBackWithItsFirstParameters) {
    // The two values differ so that the check after the close can tell whose parameters came back.
    auto first = manager().ShowPopup("SamplePopup", std::make_shared<CountingParameters>(7));
    ui.Advance(0.3);
    auto second = manager().ShowPopup("SecondPopup", std::make_shared<CountingParameters>(9));
    ui.Advance(0.5);
    // Covering a popup takes it off the screen but leaves it on the stack, which is why two
    // entries remain with one drawn.
    EXPECT_FALSE(ui.Popup->IsDrawn());
    EXPECT_TRUE(ui.SecondPopup->IsDrawn());
    ASSERT_EQ(manager().PopupStack().size(), 2u);

    // The first popup is not drawn now, so this tap closes the second and must uncover the first.
    ui.TapCentreOf("Close");
    ui.Advance(0.5);
    ASSERT_EQ(manager().PopupStack().size(), 1u);
    EXPECT_TRUE(ui.Popup->IsDrawn());
    // The cast also checks the type: had the popup been redrawn with plain PopupParameters, the
    // result would be null.
    auto* params = dynamic_cast<CountingParameters*>(ui.Popup->GetPopupParameters().get());
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->Value, 7);

    // Cleared just before the last close, so haptics from the earlier steps don't count.
    Plugins::Desktop::DesktopPlugins::ClearRecords();
    ui.TapCentreOf("Close"); // the last popup: the layer empties, no haptic
    ui.Advance(0.5);
    EXPECT_TRUE(manager().PopupStack().empty());
    EXPECT_TRUE(Plugins::Desktop::DesktopPlugins::HapticFeedbacks().empty());
}

TEST_F(UIManagerTest, ClosablePopupClosesFromBackgroundAndCloseButtonButNotFromItsControls) {
    auto shown = manager().ShowPopup("SamplePopup", std::make_shared<PopupParameters>());
    ui.Advance(0.3);
    ui.TapCentreOf("ActionButton");
    ui.Advance(0.5);
    EXPECT_EQ(ui.Popup->Actions, 1);
    EXPECT_TRUE(ui.Popup->IsDrawn());
    // The card is not the background: a tap on it must not fall through and close the popup.
    ui.TapCentreOf("Card");
    ui.Advance(0.5);
    EXPECT_TRUE(ui.Popup->IsDrawn());

    ui.TapAt(195, 800); // beside the card: the dimmed background
    ui.Advance(0.5);
    EXPECT_FALSE(ui.Popup->IsDrawn());

    // Null parameters are accepted too. The same popup object is shown again, so the counters
    // below cover both showings.
    auto again = manager().ShowPopup("SamplePopup", nullptr);
    ui.Advance(0.3);
    ui.TapCentreOf("Close");
    ui.Advance(0.5);
    EXPECT_FALSE(ui.Popup->IsDrawn());
    EXPECT_EQ(ui.Popup->Added, 2);
    EXPECT_EQ(ui.Popup->Removed, 2);
}

// Requests are counted, not merely switched on and off: two shows and one hide leave 1 and the
// overlay stays, and the second hide brings the count to 0 and removes it.
TEST_F(UIManagerTest, LoadingStaysUntilEveryRequestIsDone) {
    auto a = manager().ShowLoading();
    auto b = manager().ShowLoading();
    ui.Advance(0.3);
    auto c = manager().HideLoading();
    ui.Advance(0.3);
    EXPECT_TRUE(ui.LoadingScreen->IsDrawn());
    EXPECT_EQ(manager().RequestedLoadingCount(), 1);
    auto d = manager().HideLoading();
    ui.Advance(0.3);
    EXPECT_FALSE(ui.LoadingScreen->IsDrawn());
    EXPECT_EQ(ui.Container(Code::UI::UIManager::LoadingContainer).ChildCount(), 0u);
}

TEST_F(UIManagerTest, LoadingOverlayBlocksTapsBeneathItAlsoWhileFadingOut) {
    auto shown = manager().ShowPopup("SamplePopup", std::make_shared<PopupParameters>());
    ui.Advance(0.3);
    auto loading = manager().ShowLoading();
    ui.Advance(0.3);
    // The first of three taps that must be swallowed: here the overlay is fully shown, then one
    // frame into its fade-out, then about 0.05 s later.
    ui.TapCentreOf("ActionButton");
    auto hide = manager().HideLoading();
    ui.Frame();
    ui.TapCentreOf("ActionButton"); // during the fade-out
    ui.Advance(0.05);
    ui.TapCentreOf("ActionButton");
    EXPECT_EQ(ui.Popup->Actions, 0);
    ui.Advance(0.3);
    // The same tap again after the fade. It proves that the button was reachable all along and
    // that the zero above came from the overlay.
    ui.TapCentreOf("ActionButton");
    EXPECT_EQ(ui.Popup->Actions, 1);
}

// The count goes 1, 0, 1 while the overlay is still on its way out. The new request must neither
// be lost to the running fade nor add a second copy to the layer.
TEST_F(UIManagerTest, ShowLoadingDuringTheFadeOutLeavesNoInvisibleOverlay) {
    auto main = manager().ShowMainMenu();
    auto shown = manager().ShowLoading();
    ui.Advance(0.3);
    auto hidden = manager().HideLoading();
    ui.Advance(0.05); // the overlay is fading out
    auto again = manager().ShowLoading();
    ui.Advance(0.3);
    auto& layer = ui.Container(Code::UI::UIManager::LoadingContainer);
    EXPECT_EQ(layer.ChildCount(), 1u);
    ASSERT_TRUE(ui.LoadingScreen->IsDrawn());
    // Being drawn is not enough: an overlay left at opacity 0 would be invisible and still take
    // the taps.
    EXPECT_FLOAT_EQ(ui.LoadingScreen->Instance()->ResolvedStyle().Opacity, 1.0f);

    // A single hide must do, because the first show was already balanced by the first hide.
    auto done = manager().HideLoading();
    ui.Advance(0.3);
    EXPECT_EQ(layer.ChildCount(), 0u);
    ui.TapCentreOf("ModalButton"); // nothing is left to swallow the tap
    EXPECT_EQ(ui.Modal->Taps, 1);
}

// Builds another manager while the first one is between two modals. Transitions of the first must
// keep waiting for each other, so the new manager must not release or replace what they wait on.
TEST_F(UIManagerTest, SecondManagerBuiltDuringAFadeLeavesTheFirstsTransitionsInTurn) {
    auto main = manager().ShowMainMenu();
    ui.Advance(0.3);
    auto hints = manager().ShowHints(); // holds the transition lock for its 150 ms fade-out
    // The second host gets a document of its own, so its layers don't mix with those under test.
    Engine::UI::UIDocument secondDocument;
    auto& object = ui.rt.Scene().CreateGameObject("Second UI");
    object.AddComponent<Engine::UIHost>(secondDocument, ui.Assets, "Root.ui.xml");
    Code::UI::UIManager::Setup setup;
    setup.LoadingScreen = ui.LoadingScreen;
    setup.ErrorScreen = ui.ErrorScreen;
    object.AddComponent<Code::UI::UIManager>(std::move(setup));
    auto popup = manager().ShowPopup("SamplePopup", std::make_shared<PopupParameters>());
    // Checked without a frame in between: a popup that did not wait would already be drawn here,
    // as drawing starts within the request when nothing is ahead of it.
    EXPECT_FALSE(ui.Popup->IsDrawn()); // waits for the modal switch
    ui.Advance(0.05);
    EXPECT_FALSE(ui.Popup->IsDrawn());
    ui.Advance(0.3);
    EXPECT_TRUE(hints.IsCompleted());
    EXPECT_TRUE(ui.OtherModal->IsDrawn());
    EXPECT_TRUE(ui.Popup->IsDrawn());
    // The host was given secondDocument, a local of this test, so its object is destroyed and a
    // frame run before that local ends.
    ui.rt.Scene().Destroy(object);
    ui.Frame();
}

// A new popup normally covers the current one, which then returns later. One the player has
// already closed must leave the stack instead, even if its fade is still running.
TEST_F(UIManagerTest, PopupClosedByThePlayerStaysClosedWhenAnotherIsRequestedDuringItsFade) {
    auto first = manager().ShowPopup("SamplePopup", std::make_shared<PopupParameters>());
    ui.Advance(0.3);
    ui.TapCentreOf("Close");
    ui.Advance(0.05); // still fading out
    auto second = manager().ShowPopup("SecondPopup", std::make_shared<PopupParameters>());
    ui.Advance(0.3);
    ASSERT_EQ(manager().PopupStack().size(), 1u);
    // The second popup alone is on the stack. Had the first been kept as covered, there would be
    // two entries and closing the second would bring it back.
    EXPECT_EQ(manager().PopupStack().back(), ui.SecondPopup);
    ui.TapCentreOf("Close");
    ui.Advance(0.5);
    EXPECT_TRUE(manager().PopupStack().empty());
    EXPECT_FALSE(ui.Popup->IsDrawn());
    // One addition in the whole test shows that the closed popup was not drawn again, not even for
    // a moment.
    EXPECT_EQ(ui.Popup->Added, 1);
    EXPECT_EQ(ui.Popup->Removed, 1);
    EXPECT_EQ(ui.Container(Code::UI::UIManager::PopupContainer).ChildCount(), 0u);
}

// The closing popup and the failed request both lead to the one beneath. The stack must go from 2
// to 1; dropping an entry for both causes would leave it empty.
TEST_F(UIManagerTest, PopupClosedByThePlayerUncoversTheOneBeneathWhenAnUnknownOneIsRequested) {
    auto first = manager().ShowPopup("SamplePopup", std::make_shared<PopupParameters>());
    ui.Advance(0.3);
    auto second = manager().ShowPopup("SecondPopup", std::make_shared<PopupParameters>());
    ui.Advance(0.3);
    ui.TapCentreOf("Close");
    ui.Advance(0.05);
    auto missing = manager().ShowPopup("NoSuchPopup", std::make_shared<PopupParameters>());
    ui.Advance(0.5);
    ASSERT_EQ(manager().PopupStack().size(), 1u);
    EXPECT_TRUE(ui.Popup->IsDrawn());
    EXPECT_FALSE(ui.SecondPopup->IsDrawn());
}

TEST_F(UIManagerTest, DestroyOfAPopupNotDrawnCompletesAtOnceAndRaisesNothing) {
    int closed = 0;
    ui.Popup->PopupClosed.Add([&] { ++closed; });
    auto destroyed = ui.Popup->Destroy();
    EXPECT_TRUE(destroyed.IsCompleted());
    ui.Advance(0.3);
    // Since nothing was drawn, there was nothing to close, and a listener must not hear of it.
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(ui.Popup->Removed, 0);
}

TEST_F(UIManagerTest, DestroyedManagerDrawsNothingMore) {
    Code::Game::GameManager::InitStarted.Invoke();
    ui.Advance(0.3);
    Code::Game::GameManager::InitCompleted.Invoke(); // fades the boot screen out, then draws the main one
    // Destroyed in the middle of the switch: the boot screen is fading and the main modal is still
    // to be drawn. What remains of that switch must not draw into a manager that is gone.
    ui.rt.Scene().Destroy(manager().GetGameObject());
    ui.Advance(0.3);
    EXPECT_FALSE(ui.Init->IsDrawn());
    EXPECT_FALSE(ui.Modal->IsDrawn());
    EXPECT_EQ(ui.Modal->Added, 0);
}

// --- the manager's answers to start-up and service events, with stand-in popups ---------------------

class UIManagerWiringTest : public UIManagerTest {
protected:
    Code::Services::Puzzle::PuzzleService& Puzzle() {
        return *Code::Services::Puzzle::PuzzleService::Instance();
    }
    // Saves the given words, if there are any, under the id of the puzzle, p1, and then loads that
    // puzzle. The file has to be there before LoadPuzzle runs. The Loaded event is left to the
    // tests, which raise it themselves.
    void LoadPuzzleWithFoundWords(const std::string& json) {
        if (!json.empty()) {
            Engine::Files::CreateDirectory(ui.rt.DataPath() + "/found-words");
            Engine::Files::WriteAllText(ui.rt.DataPath() + "/found-words/p1.json", json);
        }
        Puzzle().LoadPuzzle({"p1", "a", std::vector<std::string>{"t", "p", "n", "l", "e", "c"},
                             std::vector<std::string>{"plan", "plant"}});
    }
    // Returns a copy, so a stack stored before an event keeps its old content for comparison.
    std::vector<Code::UI::Library::Popups::PopupBase*> Stack() { return manager().PopupStack(); }
};

TEST_F(UIManagerWiringTest, LoadedPuzzleWithFoundWordsWelcomesThePlayerBack) {
    LoadPuzzleWithFoundWords(R"(["plan"])");
    Code::Services::Puzzle::PuzzleService::Loaded.Invoke();
    ui.Advance(0.3);
    // The whole stack is compared, so a further popup beside the welcome would fail the test as
    // well.
    EXPECT_EQ(Stack(), (std::vector<Code::UI::Library::Popups::PopupBase*>{ui.WelcomeBack}));
}

TEST_F(UIManagerWiringTest, LoadedPuzzleWithoutFoundWordsShowsNothingButFollowsTheDay) {
    LoadPuzzleWithFoundWords("");
    Code::Services::Puzzle::PuzzleService::Loaded.Invoke();
    ui.Advance(0.3);
    EXPECT_TRUE(Stack().empty());
    // PuzzleChanged is reached through the service's instance, Loaded through its class. The popup
    // that follows shows that the manager answers a new day even when there was nobody to welcome
    // back.
    Puzzle().PuzzleChanged.Invoke();
    ui.Advance(0.3);
    EXPECT_EQ(Stack(), (std::vector<Code::UI::Library::Popups::PopupBase*>{ui.NewPuzzle}));
}

// One row of the table below: what is on screen, which day event arrives, and which popup must
// follow.
struct SuppressionCase {
    const char* Name;
    const char* OnScreen; // the screen showing when the event comes
    bool PuzzleChanged;   // otherwise the same day's puzzle
    const char* Shown;    // what the manager then shows on top, if anything
};

class UIManagerSuppressionTest : public UIManagerWiringTest,
                                 public ::testing::WithParamInterface<SuppressionCase> {};

// Shows the row's screen, raises one of the two day events and compares the popup stack before and
// after.
TEST_P(UIManagerSuppressionTest, DayChangePopupsAreNotShownOverThemselvesOrTheHints) {
    LoadPuzzleWithFoundWords("");
    // Raised before the screen is shown, as in the test above, where the day's events are answered
    // after it.
    Code::Services::Puzzle::PuzzleService::Loaded.Invoke();
    const auto& c = GetParam();
    // Declared outside the branches so that the task of either one is kept while time advances.
    Engine::Task<void> showing;
    if (std::string(c.OnScreen) == "HintModal")
        showing = manager().ShowHints();
    else
        showing = manager().ShowPopup(c.OnScreen, std::make_shared<PopupParameters>());
    ui.Advance(0.3);
    // The hints are a modal and not on this stack, so it may be empty here: hints go from 0 to 1
    // popups, SamplePopup from 1 to 2.
    const auto before = Stack();
    if (c.PuzzleChanged)
        Puzzle().PuzzleChanged.Invoke();
    else
        Puzzle().PuzzleDidNotChange.Invoke();
    ui.Advance(0.3);
    auto after = Stack();
    if (std::string(c.Shown).empty()) {
        EXPECT_EQ(after, before);
    } else {
        ASSERT_EQ(after.size(), before.size() + 1);
        // The table names two popups; any name other than NewPuzzlePopup is taken as the welcome,
        // so a row with a third popup needs a change here.
        EXPECT_EQ(after.back(), std::string(c.Shown) == "NewPuzzlePopup" ? ui.NewPuzzle : ui.WelcomeBack);
    }
}

// The rules in the rows: the same day's puzzle brings the welcome unless the hints, the welcome or
// the new-puzzle popup are showing. A changed puzzle is more important and is held back just by
// its own popup, so it does appear over the hints and the welcome.
INSTANTIATE_TEST_SUITE_P(
    Screens, UIManagerSuppressionTest,
    ::testing::Values(SuppressionCase{"SameDayOverHints", "HintModal", false, ""},
                      SuppressionCase{"SameDayOverWelcomeBack", "WelcomeBackPopup", false, ""},
                      SuppressionCase{"SameDayOverNewPuzzle", "NewPuzzlePopup", false, ""},
                      SuppressionCase{"SameDayOverAnother", "SamplePopup", false, "WelcomeBackPopup"},
                      SuppressionCase{"NewDayOverNewPuzzle", "NewPuzzlePopup", true, ""},
                      SuppressionCase{"NewDayOverWelcomeBack", "WelcomeBackPopup", true, "NewPuzzlePopup"},
                      SuppressionCase{"NewDayOverHints", "HintModal", true, "NewPuzzlePopup"}),
    [](const auto& tested) { return std::string(tested.param.Name); });

TEST_F(UIManagerWiringTest, TermsBootErrorsAndSettingsEachBringTheirScreen) {
    Code::Services::ToSPP::TermsService::NeedsTermsAcceptance.Invoke();
    ui.Advance(0.3);
    EXPECT_EQ(Stack(), (std::vector<Code::UI::Library::Popups::PopupBase*>{ui.Terms}));

    // The terms are a popup and no error, so the error screen must still be absent before the boot
    // reports one.
    EXPECT_FALSE(ui.ErrorScreen->IsDrawn());
    Code::Services::Boot::Error().Invoke("exception raised initializing service.");
    ui.Advance(0.3);
    EXPECT_TRUE(ui.ErrorScreen->IsDrawn());

    auto* settings = Code::Services::Settings::SettingsService::Instance();
    settings->SetDarkMode(true);
    // The manager takes up the stored mode when this event arrives. No time passes before the
    // check, so the class must change within the call; the second round shows that it is also
    // taken away.
    Code::Services::Settings::SettingsService::SettingsLoaded.Invoke();
    EXPECT_TRUE(manager().Root()->HasClass("dark"));
    settings->SetDarkMode(false);
    Code::Services::Settings::SettingsService::SettingsLoaded.Invoke();
    EXPECT_FALSE(manager().Root()->HasClass("dark"));
}

TEST_F(UIManagerWiringTest, MissingSignInConsentShowsItsScreenInsteadOfTheBootsAndGrantingBringsTheBootBack) {
    Code::Game::GameManager::InitStarted.Invoke();
    ui.Advance(0.3);
    // Everything below rests on the boot screen being the active modal, so the test stops here
    // otherwise.
    ASSERT_EQ(manager().ActiveModal(), ui.Init);
    Code::Services::Platform::PlatformAuthentication::SignInConsentNeeded.Invoke();
    ui.Advance(0.3);
    EXPECT_EQ(manager().ActiveModal(), ui.ConsentRequired);
    EXPECT_FALSE(ui.Init->IsDrawn());
    // Missing consent is something the player can settle, so it gets its own modal and not the
    // error screen.
    EXPECT_FALSE(ui.ErrorScreen->IsDrawn());
    EXPECT_NE(ui.Find(Code::UI::Modals::ConsentRequiredScreen::OpenPrivacyChoicesButton), nullptr);

    Code::Services::Platform::PlatformAuthentication::SignInConsentGranted.Invoke();
    ui.Advance(0.3);
    EXPECT_EQ(manager().ActiveModal(), ui.Init);
    EXPECT_FALSE(ui.ConsentRequired->IsDrawn());
}

// Builds its own scene instead of using the fixture, because the hint modal has to be left out
// when the scene is made.
TEST(UIManagerMissingModalTest, MissingModalEmptiesTheModalLayerAndSaysSo) {
    UITestScene ui(/*registerHintModal=*/false);
    auto main = ui.Manager->ShowMainMenu();
    ui.Advance(0.3);
    EXPECT_TRUE(ui.Modal->IsDrawn());
    auto hints = ui.Manager->ShowHints();
    ui.Advance(0.3);
    // The old modal goes although there is no new one to take its place, which leaves the layer
    // empty rather than showing the wrong screen.
    EXPECT_FALSE(ui.Modal->IsDrawn());
    EXPECT_EQ(ui.Container(Code::UI::UIManager::ModalContainer).ChildCount(), 0u);
    EXPECT_TRUE(ui.rt.Log().Contains("modal not found: HintModal"));
}

// Unlike the case where the player closes it, the second popup is still open here. It is hidden to
// make room, the requested name is then not found, and the hidden popup is dropped while the first
// returns: the stack goes from 2 to 1.
TEST_F(UIManagerTest, UnknownPopupDropsTheHiddenOneAndUncoversTheOneBeneath) {
    auto first = manager().ShowPopup("SamplePopup", std::make_shared<CountingParameters>(1));
    ui.Advance(0.3);
    auto second = manager().ShowPopup("SecondPopup", std::make_shared<CountingParameters>(2));
    ui.Advance(0.3);
    auto missing = manager().ShowPopup("NoSuchPopup", std::make_shared<PopupParameters>());
    ui.Advance(0.6);
    EXPECT_TRUE(ui.rt.Log().Contains("popup not found: NoSuchPopup"));
    ASSERT_EQ(manager().PopupStack().size(), 1u);
    EXPECT_TRUE(ui.Popup->IsDrawn());
    EXPECT_FALSE(ui.SecondPopup->IsDrawn());
}

TEST_F(UIManagerTest, SetDarkModeTwiceLeavesOneClass) {
    manager().SetDarkMode(true);
    manager().SetDarkMode(true);
    auto& classes = manager().Root()->Classes();
    // Counted in the list, since HasClass would be true with one entry or with two. A doubled
    // class would also survive a single removal.
    EXPECT_EQ(std::count(classes.begin(), classes.end(), "dark"), 1);
    manager().SetDarkMode(false);
    EXPECT_FALSE(manager().Root()->HasClass("dark"));
}

TEST_F(UIManagerTest, BootBarFollowsTheBootProgress) {
    Code::Game::GameManager::InitStarted.Invoke();
    ASSERT_TRUE(ui.Init->IsDrawn()); // drawn synchronously, before the boot reports anything
    Code::Services::Boot::ProgressReported().Invoke(0.68f, "processing today's puzzle...");
    auto* bar = ui.Init->Instance()->Q<Engine::UI::ProgressBar>("LoadingBar");
    ASSERT_NE(bar, nullptr);
    // The boot reports a fraction and the bar works in percent, so 0.68 becomes 68; the tolerance
    // absorbs the float rounding. The checks follow without a frame, so the bar is set within the
    // event.
    EXPECT_NEAR(bar->Value(), 68.0f, 1e-4);
    EXPECT_EQ(bar->Title(), "processing today's puzzle...");
    Code::Services::Boot::ProgressReported().Invoke(0.98f, "");
    EXPECT_EQ(bar->Title(), "");
    EXPECT_NEAR(bar->Value(), 98.0f, 1e-4);
}

TEST_F(UIManagerTest, LoadingSpinnerTurnsBackwardsWithinOneTurn) {
    auto loading = manager().ShowLoading();
    for (int i = 0; i < 30; ++i)
        ui.rt.Runtime().Step(1.0f / 60);
    // Thirty steps of 1/60 s make half a second, and -250 degrees in that time is -500 degrees a
    // second.
    EXPECT_NEAR(ui.LoadingScreen->Rotation(), -250.0f, 0.05f);
    for (int i = 0; i < 30; ++i)
        ui.rt.Runtime().Step(1.0f / 60);
    // After a full second the angle would be -500; one turn is added back, and -500 + 360 gives
    // -140. The value stays within one turn instead of growing without end.
    EXPECT_NEAR(ui.LoadingScreen->Rotation(), -140.0f, 0.05f);
    auto* spinner = ui.Find("Spinner");
    ASSERT_NE(spinner, nullptr);
    // The angle must also reach the element's style, otherwise the number would change and the
    // picture would not.
    EXPECT_NEAR(spinner->ResolvedStyle().Rotate, -140.0f, 0.05f);
}

TEST_F(UIManagerTest, PopupSpinnerTurnsOnlyWhenTheBackgroundHasOne) {
    auto shown = manager().ShowPopup("SamplePopup", std::make_shared<PopupParameters>());
    ui.Advance(1.0);
    EXPECT_NEAR(ui.Popup->Rotation(), 4.0f, 0.1f);
    auto plain = manager().ShowPopup("PlainPopup", std::make_shared<PopupParameters>());
    ui.Advance(1.0);
    // Compared exactly with zero, because a popup without a spinner must never have its angle
    // changed.
    EXPECT_EQ(ui.PlainPopup->Rotation(), 0.0f);
}

TEST_F(UIManagerTest, ErrorScreenCoversEverythingAndItsButtonQuitsWithOne) {
    auto main = manager().ShowMainMenu();
    ui.Advance(0.3);
    Code::Services::ServiceBase::Error.Invoke("error in service.");
    ui.Advance(0.3);
    EXPECT_TRUE(ui.ErrorScreen->IsDrawn());
    // The tap is aimed at the button's place, but the error layer lies above and has to take it.
    ui.TapCentreOf("ModalButton"); // beneath the error screen: not reachable
    EXPECT_EQ(ui.Modal->Taps, 0);
    auto* hit = ui.Document.ElementAt({195, 422});
    ASSERT_NE(hit, nullptr);
    // The hit may be the error screen's root or something inside it; both mean that nothing
    // beneath is reached.
    EXPECT_TRUE(ui.ErrorScreen->Instance()->IsAncestorOf(*hit) || hit == ui.ErrorScreen->Instance());
    ui.TapCentreOf("ReloadButton");
    // The process keeps running under test, so quitting is seen through the exit code that was
    // set.
    EXPECT_EQ(Engine::Application::ExitCode(), 1);
}

TEST_F(UIManagerTest, OneFailureReportedTwiceDrawsOneErrorScreenThatTakesEveryTapFromItsFirstFrame) {
    auto main = manager().ShowMainMenu();
    ui.Advance(0.3);
    // A service's own report, then the boot's, as one failing boot step gives.
    Code::Services::ServiceBase::Error.Invoke("error in service.");
    Code::Services::Boot::Error().Invoke("exception raised initializing service.");
    // One frame only, so the screen is still fading in when the first round of taps lands.
    ui.Frame();
    ASSERT_TRUE(ui.ErrorScreen->IsDrawn());
    // Its padding, its corners and its empty middle all belong to it, also while it fades in.
    const std::pair<float, float> spots[] = {{5, 5}, {385, 5}, {5, 839}, {385, 839}, {195, 20}, {195, 300}};
    // The first round runs during the fade-in and the second after it, with the same spots, so
    // coverage must not depend on the opacity.
    for (int pass = 0; pass < 2; ++pass) {
        for (auto [x, y] : spots) {
            auto* hit = ui.Document.ElementAt({x, y});
            ASSERT_NE(hit, nullptr) << x << "," << y;
            // ElementAt tells who would get the tap, and the message names the element that was
            // reached instead.
            EXPECT_TRUE(hit == ui.ErrorScreen->Instance() || ui.ErrorScreen->Instance()->IsAncestorOf(*hit))
                << x << "," << y << " reaches " << hit->Name();
            ui.TapAt(x, y);
        }
        ui.Advance(0.5);
    }
    EXPECT_EQ(ui.Modal->Taps, 0);
    // Two reports arrived before the first frame, so drawing the screen must not start twice.
    EXPECT_EQ(ui.Container(Code::UI::UIManager::ErrorContainer).ChildCount(), 1u);
    Code::Services::ServiceBase::Error.Invoke("error in service."); // a later failure: still one screen
    ui.Advance(0.5);
    EXPECT_EQ(ui.Container(Code::UI::UIManager::ErrorContainer).ChildCount(), 1u);
}

TEST_F(UIManagerTest, ErrorScreenSaysWhatWillHelpAndKeepsTheAdviceThatTellsMost) {
    // Looks the label up again on each call, so the checks read what is shown at that moment.
    auto text = [&] { return ui.Document.Root().Q<Engine::UI::Label>(Code::UI::Error::ErrorText)->Text(); };
    // The exception is recorded before the event is raised, in the order a failing service would,
    // so that the advice can be drawn from it.
    Code::Services::ServiceBase::RecordError(std::make_exception_ptr(Engine::IoError("can't write file x")));
    Code::Services::ServiceBase::Error.Invoke("error in service.");
    ui.Advance(0.3);
    EXPECT_EQ(text(), Code::UI::ErrorAdvice::For(Code::Services::ServiceBase::LastError()).Text);
    EXPECT_NE(text().find("Free some storage space"), std::string::npos);

    // A second failure replaces the text while the screen is already up: advice to reinstall
    // outranks advice to free storage.
    Code::Services::ServiceBase::RecordError(
        std::make_exception_ptr(Code::Services::InstallationError("a template is missing")));
    Code::Services::Boot::Error().Invoke("exception raised initializing service.");
    ui.Advance(0.3);
    EXPECT_NE(text().find("Reinstall Tessary"), std::string::npos);

    // What follows from it (no consent service, so no sign-in) does not hide what helps.
    Code::Services::ServiceBase::RecordError(
        std::make_exception_ptr(Code::Services::Platform::SignInConsentMissing()));
    Code::Services::ServiceBase::Error.Invoke("error in service.");
    ui.Advance(0.3);
    // The latest error does not win by being last. Three failures in a row give storage,
    // reinstall, reinstall.
    EXPECT_NE(text().find("Reinstall Tessary"), std::string::npos);
}

TEST_F(UIManagerTest, ModalSwitchFadesTheOldOneOutBeforeDrawingTheNew) {
    auto init = manager().ShowMainMenu();
    ui.Advance(0.3);
    auto hints = manager().ShowHints();
    ui.Advance(0.05);
    // In the middle of the fade the old modal is still there and the new one is not, so the two
    // never overlap.
    EXPECT_TRUE(ui.Modal->IsDrawn());
    EXPECT_FALSE(ui.OtherModal->IsDrawn());
    ui.Advance(0.3);
    EXPECT_FALSE(ui.Modal->IsDrawn());
    EXPECT_TRUE(ui.OtherModal->IsDrawn());
}

} // namespace

namespace {

TEST(UIManagerSetupTest, DuplicateNamesLeaveTheManagerWithoutLayersOrListeners) {
    UITestScene ui;
    Code::UI::UIManager::Setup setup;
    // Two different modals under one name: a lookup by name could not tell them apart, so the
    // setup has to be refused.
    setup.Modals = {{"MainModal", ui.Modal}, {"MainModal", ui.OtherModal}};
    auto& object = ui.rt.Scene().CreateGameObject("Second UI");
    object.AddComponent<Engine::UIHost>(ui.Document, ui.Assets, "Root.ui.xml");
    // Counted after the scene's own manager has subscribed, so a difference could come only from
    // the second one.
    auto listenersBefore = Code::Game::GameManager::InitStarted.ListenerCount();
    auto& broken = object.AddComponent<Code::UI::UIManager>(std::move(setup));
    EXPECT_EQ(Code::Game::GameManager::InitStarted.ListenerCount(), listenersBefore);
    // The error ends up in the log and does not leave AddComponent, so the test can go on and
    // check what the failed start left behind.
    EXPECT_TRUE(ui.rt.Log().Contains("Engine::Error: modal name registered twice: MainModal"));
    (void)broken;
}

} // namespace
