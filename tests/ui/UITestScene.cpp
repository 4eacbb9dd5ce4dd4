/*
 * Builds the object graph the UI tests run against. The constructor first creates the screens from
 * templates and keeps pointers to them, then hands most of these to the manager as name-to-screen
 * lists, and last attaches host and manager to a game object. Tests then drive the scene through
 * the manager or through the tap helpers, which turn an element's bounds into pointer events.
 */
#include "tests/ui/UITestScene.h"

#include "Engine/Runtime/UIHost.h"

#include <filesystem>

namespace Tests {

UITestScene::UITestScene(bool registerHintModal) : Fixtures(std::filesystem::path(TESSARY_UI_FIXTURES)) {
    Modal = &AddScreen<SampleModal>("SampleModal", Fixtures.LoadTemplate("SampleModal.ui.xml"));
    // Shares the template of Modal but reports itself present as "HintModal" while it is added.
    OtherModal =
        &AddScreen<SampleModal>("OtherModal", Fixtures.LoadTemplate("SampleModal.ui.xml"), "HintModal");
    auto background = Fixtures.LoadTemplate("SpinnerBackground.ui.xml");
    Popup = &AddScreen<SamplePopup>("SamplePopup", Fixtures.LoadTemplate("SamplePopup.ui.xml"));
    Popup->SetPopupBackgroundAsset(background);
    SecondPopup = &AddScreen<SamplePopup>("SecondPopup", Fixtures.LoadTemplate("SamplePopup.ui.xml"));
    SecondPopup->SetPopupBackgroundAsset(background);
    PlainPopup = &AddScreen<SamplePopup>("PlainPopup", Fixtures.LoadTemplate("SamplePopup.ui.xml"));
    PlainPopup->SetPopupBackgroundAsset(Fixtures.LoadTemplate("PlainBackground.ui.xml"));
    // Each pair holds the address of a member pointer, so the loop fills the member itself. The
    // name serves as screen name and presence name, and must match the key in setup.Popups.
    for (auto [standIn, name] : {std::pair{&Terms, "TermsPopup"}, std::pair{&WelcomeBack, "WelcomeBackPopup"},
                                 std::pair{&NewPuzzle, "NewPuzzlePopup"}}) {
        *standIn = &AddScreen<SamplePopup>(name, Fixtures.LoadTemplate("SamplePopup.ui.xml"), name);
        (*standIn)->SetPopupBackgroundAsset(background);
    }
    PageToday = &AddScreen<SamplePage>("PageToday", Fixtures.LoadTemplate("TabPage.ui.xml"));
    PageToday->SetId("today");
    PageRanks = &AddScreen<SamplePage>("PageRanks", Fixtures.LoadTemplate("TabPage.ui.xml"));
    PageRanks->SetId("ranks");
    PageHelp = &AddScreen<SamplePage>("PageHelp", Fixtures.LoadTemplate("TabPage.ui.xml"));
    PageHelp->SetId("help");
    Tabs = &AddScreen<SampleTabs>("SampleTabs", Fixtures.LoadTemplate("Tabbed.ui.xml"));
    // The pages must exist by now, since their pointers are passed by value. Neither Tabs nor its
    // pages go into the manager's setup lists.
    Tabs->SetTabs({{"TabToday", PageToday}, {"TabRanks", PageRanks}, {"TabHelp", PageHelp}});
    Tabs->SetContainerIdentifier("TabPages");
    Init = &AddScreen<Code::UI::Modals::InitModal>("InitModal", Assets.LoadTemplate("InitModal.ui.xml"));
    ConsentRequired = &AddScreen<Code::UI::Modals::ConsentRequiredScreen>(
        "ConsentRequired", Assets.LoadTemplate("ConsentRequiredScreen.ui.xml"));
    LoadingScreen = &AddScreen<Code::UI::Loading>("Loading", Assets.LoadTemplate("Loading.ui.xml"));
    ErrorScreen = &AddScreen<Code::UI::Error>("Error", Assets.LoadTemplate("Error.ui.xml"));

    Code::UI::UIManager::Setup setup;
    // Keys are lookup names and may differ from the screen's own: "MainModal" leads to the screen
    // added as "SampleModal".
    setup.Modals = {{"InitModal", Init}, {"MainModal", Modal}, {"ConsentRequiredScreen", ConsentRequired}};
    // With false, OtherModal still exists but the manager gets no "HintModal" entry.
    if (registerHintModal)
        setup.Modals.push_back({"HintModal", OtherModal});
    setup.Popups = {{"SamplePopup", Popup}, {"SecondPopup", SecondPopup},      {"PlainPopup", PlainPopup},
                    {"TermsPopup", Terms},  {"WelcomeBackPopup", WelcomeBack}, {"NewPuzzlePopup", NewPuzzle}};
    setup.LoadingScreen = LoadingScreen;
    setup.ErrorScreen = ErrorScreen;
    auto& ui = rt.Scene().CreateGameObject("UI");
    ui.AddComponent<Engine::UIHost>(Document, Assets, "Root.ui.xml");
    // The setup is moved away here, so every entry has to be in place before this line.
    Manager = &ui.AddComponent<Code::UI::UIManager>(std::move(setup));
    // Runs a first update with a zero time step, before any test advances the clock.
    Document.Update(0);
}

void UITestScene::TapAt(float x, float y) {
    Document.PointerDown({x, y});
    Document.PointerUp({x, y});
}

void UITestScene::TapCentreOf(const std::string& name) {
    auto* e = Find(name);
    // Fails with the element's name instead of dereferencing null.
    if (!e)
        throw std::runtime_error("no element named " + name);
    auto r = e->WorldBound();
    // Bounds with X 20 and Width 100 give a tap at x 70. The tap goes by position, not to the
    // element directly.
    TapAt(r.X + r.Width / 2, r.Y + r.Height / 2);
}

} // namespace Tests
