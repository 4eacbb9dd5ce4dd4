#include "tests/ui/UITestScene.h"

#include "Engine/Core/Configuration.h"
#include "Engine/Runtime/UIHost.h"

#include <filesystem>

namespace Tests {

namespace {
template <typename T, typename... A>
T& AddScreen(Engine::Scene& scene, const std::string& name,
             std::shared_ptr<const Engine::UI::VisualTreeAsset> asset, A&&... args) {
    auto& screen = scene.CreateGameObject(name).AddComponent<T>(std::forward<A>(args)...);
    screen.SetSourceTreeAsset(std::move(asset));
    return screen;
}
} // namespace

UITestScene::UITestScene(bool registerHintModal)
    : Assets(std::filesystem::path(Engine::Configuration::AssetsDirectory()) / "UI"),
      Fixtures(std::filesystem::path(TESSARY_UI_FIXTURES)) {
    auto& scene = rt.Scene();
    Modal = &AddScreen<SampleModal>(scene, "SampleModal", Fixtures.LoadTemplate("SampleModal.ui.xml"));
    OtherModal = &AddScreen<SampleModal>(scene, "OtherModal", Fixtures.LoadTemplate("SampleModal.ui.xml"),
                                         "HintModal");
    auto background = Fixtures.LoadTemplate("SpinnerBackground.ui.xml");
    Popup = &AddScreen<SamplePopup>(scene, "SamplePopup", Fixtures.LoadTemplate("SamplePopup.ui.xml"));
    Popup->SetPopupBackgroundAsset(background);
    SecondPopup = &AddScreen<SamplePopup>(scene, "SecondPopup", Fixtures.LoadTemplate("SamplePopup.ui.xml"));
    SecondPopup->SetPopupBackgroundAsset(background);
    PlainPopup = &AddScreen<SamplePopup>(scene, "PlainPopup", Fixtures.LoadTemplate("SamplePopup.ui.xml"));
    PlainPopup->SetPopupBackgroundAsset(Fixtures.LoadTemplate("PlainBackground.ui.xml"));
    for (auto [standIn, name] : {std::pair{&Terms, "TermsPopup"}, std::pair{&WelcomeBack, "WelcomeBackPopup"},
                                 std::pair{&NewPuzzle, "NewPuzzlePopup"}}) {
        *standIn = &AddScreen<SamplePopup>(scene, name, Fixtures.LoadTemplate("SamplePopup.ui.xml"), name);
        (*standIn)->SetPopupBackgroundAsset(background);
    }
    PageToday = &AddScreen<SamplePage>(scene, "PageToday", Fixtures.LoadTemplate("TabPage.ui.xml"));
    PageToday->SetId("today");
    PageRanks = &AddScreen<SamplePage>(scene, "PageRanks", Fixtures.LoadTemplate("TabPage.ui.xml"));
    PageRanks->SetId("ranks");
    PageHelp = &AddScreen<SamplePage>(scene, "PageHelp", Fixtures.LoadTemplate("TabPage.ui.xml"));
    PageHelp->SetId("help");
    Tabs = &AddScreen<SampleTabs>(scene, "SampleTabs", Fixtures.LoadTemplate("Tabbed.ui.xml"));
    Tabs->SetTabs({{"TabToday", PageToday}, {"TabRanks", PageRanks}, {"TabHelp", PageHelp}});
    Tabs->SetContainerIdentifier("TabPages");
    Init =
        &AddScreen<Code::UI::Modals::InitModal>(scene, "InitModal", Assets.LoadTemplate("InitModal.ui.xml"));
    LoadingScreen = &AddScreen<Code::UI::Loading>(scene, "Loading", Assets.LoadTemplate("Loading.ui.xml"));
    ErrorScreen = &AddScreen<Code::UI::Error>(scene, "Error", Assets.LoadTemplate("Error.ui.xml"));

    Code::UI::UIManager::Setup setup;
    setup.Modals = {{"InitModal", Init}, {"MainModal", Modal}};
    if (registerHintModal)
        setup.Modals.push_back({"HintModal", OtherModal});
    setup.Popups = {{"SamplePopup", Popup}, {"SecondPopup", SecondPopup},      {"PlainPopup", PlainPopup},
                    {"TermsPopup", Terms},  {"WelcomeBackPopup", WelcomeBack}, {"NewPuzzlePopup", NewPuzzle}};
    setup.LoadingScreen = LoadingScreen;
    setup.ErrorScreen = ErrorScreen;
    auto& ui = scene.CreateGameObject("UI");
    ui.AddComponent<Engine::UIHost>(Document, Assets, "Root.ui.xml");
    Manager = &ui.AddComponent<Code::UI::UIManager>(std::move(setup));
    rt.Runtime().Show(Document);
    Document.Update(0);
}

Engine::UI::VisualElement* UITestScene::Find(const std::string& name) {
    Document.Update(0);
    for (auto* e : Document.Root().QueryAll<Engine::UI::VisualElement>(name))
        if (e->IsDisplayed())
            return e;
    return nullptr;
}

void UITestScene::TapAt(float x, float y) {
    Document.PointerDown({x, y});
    Document.PointerUp({x, y});
}

void UITestScene::TapCentreOf(const std::string& name) {
    auto* e = Find(name);
    if (!e)
        throw std::runtime_error("no element named " + name);
    auto r = e->WorldBound();
    TapAt(r.X + r.Width / 2, r.Y + r.Height / 2);
}

} // namespace Tests
