/*
 * Switches pages inside a modal by keeping two pointers apart: _chosenTab follows the clicks at
 * once, while _activeTab is the page last handed to DrawTab. ShowTab moves the button class, lets
 * ClearOldTab fade and empty the page area, then draws whatever is chosen by then. _switching lets
 * one call do the fade while later calls only change the choice.
 */
#include "Code/UI/Library/Modals/TabbedModalBase.h"

#include "Engine/Core/Debug.h"
#include "Engine/Core/Detached.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/Scheduler.h"

namespace Code::UI::Library::Modals {

using Engine::UI::Button;

void TabbedModalBase::OnAdded() {
    auto* container = Instance()->Q(_containerIdentifier);
    if (!container)
        throw Engine::Error("tabbed modal template has no page area named " + _containerIdentifier);
    _container = container->Ref();
    for (const auto& tab : _tabs) {
        const std::string id = tab.Content->Id();
        // The id is the key of all three maps, so a duplicate would overwrite the first tab's
        // button and token, and its handler could no longer be detached.
        if (_contents.count(id))
            throw Engine::Error("two tabs share the id " + id);
        auto* button = Instance()->Q<Button>(tab.ButtonIdentifier);
        if (!button)
            throw Engine::Error("tabbed modal template has no tab button named " + tab.ButtonIdentifier);
        _onClicks[id] = button->Clicked.Add([this, id] { Engine::RunDetached(*this, ShowTab(id)); });
        _buttons[id] = Elements::ElementRefOf(button);
        _contents[id] = tab.Content;
    }
    if (!_tabs.empty())
        Engine::RunDetached(*this, ShowTab(_tabs.front().Content->Id()));
}

Engine::Task<void> TabbedModalBase::ShowTab(std::string contentId) {
    auto it = _contents.find(contentId);
    if (it == _contents.end()) {
        Engine::Debug::LogError("unknown content id: " + contentId);
        co_return;
    }
    TabContent* content = it->second;
    if (content == _chosenTab)
        co_return;
    // The button follows every choice at once; the pages follow the last one.
    if (_chosenTab)
        if (auto* old = _buttons[_chosenTab->Id()].Get())
            old->RemoveClass(_tabActiveClass);
    if (auto* button = _buttons[contentId].Get())
        button->AddClass(_tabActiveClass);
    _chosenTab = content;
    // With page A drawn, a click on B starts the fade; a click on C during it stops here, and the
    // first call then draws C. B is never drawn.
    if (_switching)
        co_return; // the switch under way draws the tab chosen last when its fade has ended
    if (_activeTab) {
        _switching = true;
        const auto copy = DrawnCopy();
        co_await ClearOldTab();
        // OnRemoved nulls _chosenTab and a redraw raises the copy count, so either one ends this
        // switch. Returning before _switching is touched leaves the flag of a newer switch alone.
        if (copy != DrawnCopy() || !_chosenTab)
            co_return; // the modal left the tree meanwhile
        _switching = false;
    }
    DrawTab(_chosenTab->Id(), *_chosenTab);
}

Engine::Task<void> TabbedModalBase::ClearOldTab() {
    TabContent* old = _activeTab;
    if (auto* container = _container.Get())
        container->AnimateOpacity(1, 0, FadeMilliseconds);
    co_await Engine::Delay(FadeMilliseconds);
    if (auto* container = _container.Get()) {
        // The old page leaves the tree but lives on until its own Destroy has run.
        if (old && old->Instance() && container->Contains(*old->Instance()))
            old->AdoptDetached(container->Remove(*old->Instance()));
        container->Clear();
    }
    // Not awaited: the old page's own fade runs outside the tree, so the new page need not wait
    // another 150 ms.
    if (old)
        Engine::RunDetached(*old, old->Destroy());
}

void TabbedModalBase::DrawTab(const std::string&, TabContent& content) {
    _activeTab = &content;
    auto* container = _container.Get();
    if (!container)
        return;
    content.Draw(*GetUIManager(), *container);
    container->AnimateOpacity(0, 1, FadeMilliseconds);
}

void TabbedModalBase::OnRemoved() {
    for (auto& [id, button] : _buttons)
        if (auto* b = button.Get())
            b->Clicked.Remove(_onClicks[id]);
    _onClicks.clear();
    _buttons.clear();
    _contents.clear();
    // With no active tab the next OnAdded draws its first page without a fade; a chosen tab left
    // set could make ShowTab return early as if that page were already shown.
    _activeTab = nullptr;
    _chosenTab = nullptr;
    _switching = false;
}

} // namespace Code::UI::Library::Modals
