#pragma once
// TabContent: one page of a tabbed modal, drawn into the modal's page area; its root carries the
// class "contentWrapper".
#include "Code/UI/Library/Elements/UIElement.h"

#include <string>

namespace Code::UI::Library::Modals {

class TabContent : public Elements::UIElement {
public:
    static constexpr const char* ContentWrapperClass = "contentWrapper";

    const std::string& Id() const { return _id; }
    void SetId(std::string id) { _id = std::move(id); }

    void Draw(ScreenHost& uiManager, Engine::UI::VisualElement& parent) override;

private:
    std::string _id;
};

} // namespace Code::UI::Library::Modals
