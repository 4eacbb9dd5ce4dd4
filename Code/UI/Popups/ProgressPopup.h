#pragma once
// ProgressPopup: the ladder of the thirteen ranks, every rank up to the one reached marked "achieved",
// scrolled so that the rank reached is in view. Shown with a ProgressPopupParameters.
#include "Code/Services/Puzzle/TitleLadder.h"
#include "Code/UI/Library/Popups/ClosablePopupBase.h"
#include "Engine/UI/Elements/ScrollView.h"

#include <array>

namespace Code::UI::Popups {

class ProgressPopup : public Library::Popups::ClosablePopupBase {
public:
    static constexpr const char* ProgressContainer = "ProgressContainer";
    static constexpr const char* AchievedClass = "achieved";
    // "level_0" … "level_12", in ladder order.
    static std::string LevelName(int level) { return "level_" + std::to_string(level); }

    bool DescribesTheDay() const override { return true; }

protected:
    void OnAdded() override;

private:
    Engine::Task<void> ScrollToTargetOnNextFrame(Engine::UI::ElementRef<> target);

    Engine::UI::ElementRef<Engine::UI::ScrollView> _progressContainer;
    std::array<Engine::UI::ElementRef<>, Services::Puzzle::TitleLadder::LevelCount> _levels;
};

} // namespace Code::UI::Popups
