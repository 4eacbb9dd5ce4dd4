#pragma once
// What the progress popup is shown with: the rank the player has reached, 0 ("Newbie") to 12
// ("Completionist").
#include "Code/UI/Library/Popups/PopupParameters.h"

#include <cstdint>

namespace Code::UI::Parameters {

class ProgressPopupParameters : public Library::Popups::PopupParameters {
public:
    explicit ProgressPopupParameters(std::int32_t achievedLevel = 0) : AchievedLevel(achievedLevel) {}
    std::int32_t AchievedLevel;
};

} // namespace Code::UI::Parameters
