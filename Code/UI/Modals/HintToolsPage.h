#pragma once
// HintToolsPage: a page of the hint tools, built from the words still to find each time it is drawn
// and whenever its modal asks. With every word found it shows only its praise.
#include "Code/UI/Library/Modals/TabContent.h"

namespace Code::UI::Modals {

class HintToolsPage : public Library::Modals::TabContent {
public:
    static constexpr const char* PraiseClass = "hint-page__praise";
    static constexpr const char* PraiseText = "Every word found: nothing left to count. Brilliant!";

    // Rebuilds the page; does nothing while it is not drawn.
    void Refresh();

protected:
    void OnAdded() override { Refresh(); }
    // Fills the page's copy; remaining is false once every word is found.
    virtual void Fill(Engine::UI::VisualElement& root, bool remaining) = 0;
    // The page's praise label, named in its template.
    virtual const char* PraiseName() const = 0;
};

} // namespace Code::UI::Modals
