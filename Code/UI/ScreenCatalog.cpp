
/*
 * Maps the class names used in scene wiring to factories that attach the matching screen component
 * to a game object. AddScreen looks a name up and runs its factory, while Names lists what can be
 * looked up; both go through Catalog, the one shared table. The table is built on the first call
 * and stays constant afterwards.
 */
#include "Code/UI/ScreenCatalog.h"

#include "Code/UI/Error.h"
#include "Code/UI/Loading.h"
#include "Code/UI/Modals/ConsentRequiredScreen.h"
#include "Code/UI/Modals/HintBeginningsTab.h"
#include "Code/UI/Modals/HintGridTab.h"
#include "Code/UI/Modals/HintModal.h"
#include "Code/UI/Modals/HintToolsModal.h"
#include "Code/UI/Modals/InitModal.h"
#include "Code/UI/Modals/MenuModal.h"
#include "Code/UI/Popups/CompletionistPopup.h"
#include "Code/UI/Popups/HelpPopup.h"
#include "Code/UI/Popups/NewPuzzlePopup.h"
#include "Code/UI/Popups/ProgressPopup.h"
#include "Code/UI/Popups/SettingsPopup.h"
#include "Code/UI/Popups/StatsPopup.h"
#include "Code/UI/Popups/TermsPopup.h"
#include "Code/UI/Popups/WelcomeBackPopup.h"
#include "Code/UI/Popups/YesterdaysKey.h"
#include "Engine/Core/Error.h"

#include <functional>
#include <map>

namespace Code::UI {

namespace {
using Factory = std::function<Library::Elements::UIElement&(Engine::GameObject&)>;

template <typename T> Factory Make() {
    // The return type is spelled out because a deduced one would drop the reference and could not
    // hand the attached component back as its UIElement base.
    return [](Engine::GameObject& o) -> Library::Elements::UIElement& { return o.AddComponent<T>(); };
}

const std::map<std::string, Factory>& Catalog() {
    // A local static is built when first needed, so callers do not depend on the initialization
    // order of other files. If a name is entered twice, one entry is silently dropped.
    static const std::map<std::string, Factory> catalog{
        {"InitModal", Make<Modals::InitModal>()},
        {"MenuModal", Make<Modals::MenuModal>()},
        {"HintModal", Make<Modals::HintModal>()},
        {"HintToolsModal", Make<Modals::HintToolsModal>()},
        {"HintGridTab", Make<Modals::HintGridTab>()},
        {"HintBeginningsTab", Make<Modals::HintBeginningsTab>()},
        {"ConsentRequiredScreen", Make<Modals::ConsentRequiredScreen>()},
        {"WelcomeBackPopup", Make<Popups::WelcomeBackPopup>()},
        {"NewPuzzlePopup", Make<Popups::NewPuzzlePopup>()},
        {"YesterdaysKey", Make<Popups::YesterdaysKey>()},
        {"ProgressPopup", Make<Popups::ProgressPopup>()},
        {"CompletionistPopup", Make<Popups::CompletionistPopup>()},
        {"SettingsPopup", Make<Popups::SettingsPopup>()},
        {"StatsPopup", Make<Popups::StatsPopup>()},
        {"Loading", Make<Loading>()},
        {"Error", Make<Error>()},
        {"TermsPopup", Make<Popups::TermsPopup>()},
        {"HelpPopup", Make<Popups::HelpPopup>()},
    };
    return catalog;
}
} // namespace

Library::Elements::UIElement& ScreenCatalog::AddScreen(Engine::GameObject& object,
                                                       const std::string& className) {
    auto it = Catalog().find(className);
    // Thrown before a factory runs, so an unknown name leaves the object as it was.
    if (it == Catalog().end())
        throw Engine::Error("unknown screen class in scene wiring: " + className);
    return it->second(object);
}

std::vector<std::string> ScreenCatalog::Names() {
    std::vector<std::string> names;
    // The map is sorted by key, so the names come out in string order ("CompletionistPopup"
    // first), not in the order of the table above.
    for (auto& [name, factory] : Catalog())
        names.push_back(name);
    return names;
}

} // namespace Code::UI
