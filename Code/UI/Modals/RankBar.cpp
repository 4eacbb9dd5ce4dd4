/*
 * Reads the puzzle's progress and moves the bar to it in a detached coroutine tied to the owning
 * screen. Bind comes first and leaves the title empty, which later tells a first display from a
 * change of rank. Every movement goes through the one glide handle, so two animations don't pull
 * at the bar together.
 */
#include "Code/UI/Modals/RankBar.h"

#include "Code/Services/Puzzle/PuzzleService.h"
#include "Code/Services/Puzzle/TitleLadder.h"
#include "Engine/Core/Detached.h"
#include "Engine/Core/Scheduler.h"

#include <string>
#include <utility>

namespace Code::UI::Modals {

using Engine::UI::ProgressBar;
using Engine::UI::VisualElement;
using Library::Elements::RequireRef;
using Services::Puzzle::TitleLadder;

RankBar::RankBar(const Engine::Component& owner, std::function<void()> onTapped,
                 std::function<void()> onComplete)
    : _owner(owner), _onComplete(std::move(onComplete)), _progressClickable(std::move(onTapped)) {}

void RankBar::Bind(VisualElement& root, const char* screen, Library::Elements::ClickBindings& bindings) {
    _progressContainer = RequireRef<VisualElement>(root, ProgressContainer, screen);
    auto& foundProgress = Library::Elements::Require<ProgressBar>(root, FoundProgress, screen);
    _foundProgress = Engine::UI::MakeRef(foundProgress);
    foundProgress.SetValue(0);
    foundProgress.SetTitle("");
    bindings.Attach(foundProgress, _progressClickable);
}

void RankBar::UpdateProgress() {
    const float p = Services::Puzzle::PuzzleService::Instance()->GetProgress();
    auto* block = _progressContainer.Get();
    auto* bar = _foundProgress.Get();
    if (!block || !bar)
        return;
    if (p > 0) {
        block->AddClass(VisibleClass);
        Engine::RunDetached(_owner, AnimateProgress(p));
    } else {
        block->RemoveClass(VisibleClass);
        // Stopped before the reset, or a glide still running would overwrite the 0 at its next
        // step.
        _barGlide.Stop();
        bar->SetValue(0);
        bar->SetTitle("");
    }
}

void RankBar::GlideBar(ProgressBar& bar, float value, int milliseconds) {
    // The newest value wins: an earlier glide stops where it is and this one starts from there.
    _barGlide.Stop();
    _barGlide = bar.Animate(bar.Value(), value, milliseconds,
                            [](VisualElement& e, float v) { static_cast<ProgressBar&>(e).SetValue(v); })
                    .WithEasing(Engine::UI::Easing::OutCubic);
}

Engine::Task<void> RankBar::AnimateProgress(float progress) {
    auto bar = _foundProgress;
    const std::string& title = TitleLadder::GetTitle(progress);
    if (!bar)
        co_return;
    // An empty title, as after Bind or a reset to 0, skips this and goes straight to the band.
    // Otherwise the new title appears after two waits of 500 ms, about 1000 ms in, with the bar
    // drained.
    if (!bar->Title().empty() && bar->Title() != title) {
        // A new rank: the bar fills up, empties, then starts the new rank's band.
        GlideBar(*bar, 100, BarGlideMilliseconds);
        co_await Engine::Delay(RankChangeMilliseconds);
        // The screen's elements may have gone during the wait, so the reference is tested again
        // after each one.
        if (!bar)
            co_return;
        GlideBar(*bar, 0, BarDrainMilliseconds);
        co_await Engine::Delay(RankChangeMilliseconds);
        if (!bar)
            co_return;
    }
    bar->SetTitle(title);
    // The bar runs from 0 to 100, so a normalized 0.25 glides to 25.
    GlideBar(*bar, TitleLadder::GetNormalizedProgress(progress) * 100, BarGlideMilliseconds);
    // Runs as the last glide starts, not when it ends, and again on every update above the
    // threshold; progress equal to the threshold doesn't count.
    if (progress > TitleLadder::CompletionistThreshold && _onComplete)
        _onComplete();
}

} // namespace Code::UI::Modals
