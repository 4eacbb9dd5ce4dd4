/*
 * Turns the wiring JSON into live objects, in an order the later steps depend on. Each screen is
 * created first, its address is collected in a UIManager::Setup, and only then does the UI object
 * receive its host and the manager that takes the finished setup. The component that starts the
 * game, or shows the start problem, is added last. A bad entry throws midway, and nothing here
 * removes the objects created up to that point.
 */
#include "App/GameScene.h"

#include "Code/Game/GameManager.h"
#include "Code/UI/Error.h"
#include "Code/UI/Library/Modals/ModalBase.h"
#include "Code/UI/Library/Modals/TabbedModalBase.h"
#include "Code/UI/Library/Popups/PopupBase.h"
#include "Code/UI/Loading.h"
#include "Code/UI/ScreenCatalog.h"
#include "Code/UI/UIManager.h"
#include "Engine/Core/Configuration.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/Files.h"
#include "Engine/Runtime/UIHost.h"
#include "Sdk/Consent/ConsentDialogHost.h"

#include <nlohmann/json.hpp>

namespace App {

using nlohmann::json;
namespace UI = Code::UI;
namespace Lib = Code::UI::Library;

namespace {

// A missing key, a non-string value and an entry that is not an object all end in the same error.
// The contains test must come first, because indexing a const json with an absent key is
// undefined.
std::string Field(const json& entry, const char* key, const std::string& where) {
    if (!entry.contains(key) || !entry[key].is_string())
        throw Engine::Error(where + ": missing \"" + key + "\"");
    return entry[key].get<std::string>();
}

// Calls itself for the pages of a tabbed modal, so a tab entry needs its own component and
// template like any screen. The where text grows on the way down: a tab without an id reports
// 'Game.scene.json modal tab: missing "id"'.
Lib::Elements::UIElement& AddScreen(Engine::Scene& scene, GameUI ui, const json& entry,
                                    const std::string& where) {
    auto component = Field(entry, "component", where);
    auto& object = scene.CreateGameObject("Screen: " + entry.value("name", component));
    auto& screen = UI::ScreenCatalog::AddScreen(object, component);
    screen.SetSourceTreeAsset(ui.Assets.LoadTemplate(Field(entry, "template", where)));
    if (auto* popup = dynamic_cast<Lib::Popups::PopupBase*>(&screen))
        popup->SetPopupBackgroundAsset(
            ui.Assets.LoadTemplate(entry.value("background", "PopupBackground.ui.xml")));
    if (auto* tabbed = dynamic_cast<Lib::Modals::TabbedModalBase*>(&screen)) {
        std::vector<Lib::Modals::TabbedModalBase::TabConfig> tabs;
        for (const auto& tab : entry.value("tabs", json::array())) {
            // Casting to a reference throws std::bad_cast when the tab's component is not a
            // TabContent, so no null check follows.
            auto& page = dynamic_cast<Lib::Modals::TabContent&>(AddScreen(scene, ui, tab, where + " tab"));
            page.SetId(Field(tab, "id", where + " tab"));
            tabs.push_back({Field(tab, "button", where + " tab"), &page});
        }
        tabbed->SetTabs(std::move(tabs));
        tabbed->SetContainerIdentifier(Field(entry, "container", where));
        if (entry.contains("activeClass"))
            tabbed->SetTabActiveClass(Field(entry, "activeClass", where));
    }
    return screen;
}

template <typename T> T& As(Lib::Elements::UIElement& e, const std::string& where) {
    auto* t = dynamic_cast<T*>(&e);
    if (!t)
        throw Engine::Error(where + ": the component is not of the kind this list needs");
    return *t;
}

// Instead of the entry component when the game cannot boot: the error screen, with the problem's text.
class StartProblemScreen : public Engine::Component {
public:
    // Keeps the manager by reference, so the manager must outlive this component; the text is its
    // own copy.
    StartProblemScreen(UI::UIManager& manager, std::string text)
        : _manager(manager), _text(std::move(text)) {}

protected:
    void Start() override { _manager.ShowCriticalError(_text); }

private:
    UI::UIManager& _manager;
    std::string _text;
};

} // namespace

void BuildGameScene(Engine::Scene& scene, GameUI ui, const std::filesystem::path& wiring,
                    const StartProblem& problem) {
    // A relative path is taken from the assets directory, not from the working directory; an
    // absolute one is used as given.
    auto path = wiring.is_absolute()
                    ? wiring
                    : std::filesystem::path(Engine::Configuration::AssetsDirectory()) / wiring;
    json config;
    try {
        config = json::parse(Engine::Files::ReadAllText(path.string()));
    } catch (const std::exception&) {
        Engine::ThrowWrapped("can't read scene wiring " + path.string());
    }
    const std::string where = path.filename().string();

    UI::UIManager::Setup setup;
    for (const auto& m : config.value("modals", json::array())) {
        // The kind is checked after the screen's object has been created. The setup stores a plain
        // pointer to the component, not a copy.
        auto& modal = As<Lib::Modals::ModalBase>(AddScreen(scene, ui, m, where + " modal"), where);
        setup.Modals.push_back({Field(m, "name", where + " modal"), &modal});
    }
    for (const auto& p : config.value("popups", json::array())) {
        auto& popup = As<Lib::Popups::PopupBase>(AddScreen(scene, ui, p, where + " popup"), where);
        setup.Popups.push_back({Field(p, "name", where + " popup"), &popup});
    }
    // Unlike the modal and popup lists, which may be absent and then count as empty, the loading
    // and error entries are required: at() throws without them.
    setup.LoadingScreen =
        &As<UI::Loading>(AddScreen(scene, ui, config.at("loading"), where + " loading"), where);
    setup.ErrorScreen = &As<UI::Error>(AddScreen(scene, ui, config.at("error"), where + " error"), where);

    auto& uiObject = scene.CreateGameObject("UI");
    uiObject.DontDestroyOnLoad();
    uiObject.AddComponent<Engine::UIHost>(ui.Document, ui.Assets,
                                          Field(config.at("ui"), "root", where + " ui"));
    auto& manager = uiObject.AddComponent<UI::UIManager>(std::move(setup));
    // The consent dialogs go on the same document, above the game's tree.
    uiObject.AddComponent<Sdk::Consent::ConsentDialogHost>(ui.Document);

    // One or the other, never both: with a problem no GameManager exists, so the boot never runs
    // and InitCompleted is not raised from it.
    if (problem)
        scene.CreateGameObject("StartProblem").AddComponent<StartProblemScreen>(manager, *problem);
    else
        scene.CreateGameObject("GameManager").AddComponent<Code::Game::GameManager>();
}

} // namespace App
