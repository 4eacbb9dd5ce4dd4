/*
 * Shows one document in the test's runtime and finds displayed elements in it by name.
 */
#include "tests/support/HeadlessUI.h"

#include "Engine/Core/Configuration.h"

#include <filesystem>

namespace Tests {

HeadlessUI::HeadlessUI(const std::string& profileJson)
    : rt(profileJson), Assets(std::filesystem::path(Engine::Configuration::AssetsDirectory()) / "UI") {
    rt.Runtime().Show(Document);
}

Engine::UI::VisualElement* HeadlessUI::Find(const std::string& name) {
    Document.Update(0);
    // Goes on past matches that are not displayed, so a hidden namesake doesn't mask the shown
    // one.
    for (auto* e : Document.Root().QueryAll<Engine::UI::VisualElement>(name))
        if (e->IsDisplayed())
            return e;
    return nullptr;
}

} // namespace Tests
