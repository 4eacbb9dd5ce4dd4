#pragma once
// TabbedModalBase: a modal with a row of tab buttons and one page area. Choosing a tab moves the
// active class to its button at once, fades the page area out (150 ms), empties it, draws the chosen
// page and fades the area in again. A tab chosen while a switch fades moves the class at once and is
// the page that switch draws: exactly one button is active, and every page drawn is removed once.
// The first configured tab shows when the modal is added.
#include "Code/UI/Library/Modals/ModalBase.h"
#include "Code/UI/Library/Modals/TabContent.h"
#include "Engine/UI/Elements/Button.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Code::UI::Library::Modals {

class TabbedModalBase : public ModalBase {
public:
    struct TabConfig {
        std::string ButtonIdentifier;
        TabContent* Content = nullptr;
    };

    void SetTabs(std::vector<TabConfig> tabs) { _tabs = std::move(tabs); }
    void SetContainerIdentifier(std::string name) { _containerIdentifier = std::move(name); }
    void SetTabActiveClass(std::string className) { _tabActiveClass = std::move(className); }

    TabContent* ActiveTab() const { return _activeTab; }

protected:
    void OnAdded() override;
    void OnRemoved() override;
    Engine::Task<void> ShowTab(std::string contentId);

private:
    void DrawTab(const std::string& contentId, TabContent& content);
    Engine::Task<void> ClearOldTab();

    std::vector<TabConfig> _tabs;
    std::string _containerIdentifier;
    std::string _tabActiveClass = "active";
    std::map<std::string, Engine::UI::ElementRef<Engine::UI::Button>> _buttons;
    std::map<std::string, TabContent*> _contents;
    std::map<std::string, Engine::UI::CallbackToken> _onClicks;
    TabContent* _activeTab = nullptr; // the page drawn last
    TabContent* _chosenTab = nullptr; // the tab chosen last, drawn or about to be
    bool _switching = false;
    Engine::UI::ElementRef<> _container;
};

} // namespace Code::UI::Library::Modals
