#pragma once
// HintBeginningsTab: the two-letter beginnings of the words still to find, each with how many words
// start with it ("PL ×3"), in alphabetical order; each chip is named "HintBeginning-" and its letters.
#include "Code/UI/Modals/HintToolsPage.h"

#include <string>

namespace Code::UI::Modals {

class HintBeginningsTab : public HintToolsPage {
public:
    static constexpr const char* HintBeginningsList = "HintBeginningsList";
    static constexpr const char* HintBeginningsPraise = "HintBeginningsPraise";

    static std::string ChipName(const std::string& letters) { return "HintBeginning-" + letters; }
    static std::string ChipText(const std::string& letters, int count);

protected:
    void Fill(Engine::UI::VisualElement& root, bool remaining) override;
    const char* PraiseName() const override { return HintBeginningsPraise; }
};

} // namespace Code::UI::Modals
