/*
 * Marks the reached ranks in the ladder and scrolls to the highest of them one frame later.
 */
#include "Code/UI/Popups/ProgressPopup.h"

#include "Code/UI/Library/Elements/ElementLookup.h"
#include "Code/UI/Parameters/ProgressPopupParameters.h"
#include "Engine/Core/Detached.h"
#include "Engine/Core/Scheduler.h"

namespace Code::UI::Popups {

using Library::Elements::RequireRef;

void ProgressPopup::OnAdded() {
    ClosablePopupBase::OnAdded();
    _progressContainer = RequireRef<Engine::UI::ScrollView>(*Instance(), ProgressContainer, "progress popup");
    for (int n = 0; n < Services::Puzzle::TitleLadder::LevelCount; ++n)
        _levels[static_cast<std::size_t>(n)] = RequireRef(*Instance(), LevelName(n), "progress popup");

    // Missing parameters, or parameters of another type, count as level 0, so the first rank is
    // still marked.
    auto* parameters = dynamic_cast<Parameters::ProgressPopupParameters*>(GetPopupParameters().get());
    const int achieved = parameters ? parameters->AchievedLevel : 0;
    Engine::UI::ElementRef<> target;
    // Levels run upwards, so target ends on the last one marked: with 3, levels 0 to 3 get the
    // class and target is level 3. A negative level marks nothing and leaves target empty.
    for (int n = 0; n < Services::Puzzle::TitleLadder::LevelCount; ++n)
        if (achieved >= n) {
            _levels[static_cast<std::size_t>(n)]->AddClass(AchievedClass);
            target = _levels[static_cast<std::size_t>(n)];
        }
    Engine::RunDetached(*this, ScrollToTargetOnNextFrame(target));
}

Engine::Task<void> ProgressPopup::ScrollToTargetOnNextFrame(Engine::UI::ElementRef<> target) {
    // The coroutine holds its own copies of both references and tests them after the wait, as the
    // elements may be gone by then.
    auto list = _progressContainer;
    co_await Engine::NextFrame();
    if (list && target)
        list->ScrollTo(*target);
}

} // namespace Code::UI::Popups
