#pragma once
// RankBar: the main screen's progress block, shown from the first found word on, and its bar, whose
// title is the player's rank and whose value the way through it. The bar glides to each new value; on a
// new rank it fills, empties, then starts the new rank's band. A tap on the bar is handed to onTapped;
// each landing on a complete puzzle to onComplete.
#include "Code/UI/Library/Elements/ElementLookup.h"
#include "Engine/Core/Component.h"
#include "Engine/Core/Task.h"
#include "Engine/UI/Animation/ValueAnimation.h"
#include "Engine/UI/Elements/ElementRef.h"
#include "Engine/UI/Elements/Manipulator.h"
#include "Engine/UI/Elements/ProgressBar.h"

#include <functional>

namespace Code::UI::Modals {

class RankBar {
public:
    static constexpr const char* ProgressContainer = "ProgressContainer";
    static constexpr const char* FoundProgress = "FoundProgress";
    static constexpr const char* VisibleClass = "visible"; // the block is shown
    static constexpr int RankChangeMilliseconds = 500;
    // The bar glides to each new value; the rank change keeps its 500 ms beats.
    static constexpr int BarGlideMilliseconds = 400;
    static constexpr int BarDrainMilliseconds = 200;

    // owner: the screen, whose lifetime bounds the animation's waits.
    RankBar(const Engine::Component& owner, std::function<void()> onTapped, std::function<void()> onComplete);

    // Finds the block and the bar below root, empties the bar and makes it tappable. screen names the
    // template in a missing element's error.
    void Bind(Engine::UI::VisualElement& root, const char* screen,
              Library::Elements::ClickBindings& bindings);
    // Shows the puzzle's progress now: the block hidden at 0, otherwise the bar animated to it.
    void UpdateProgress();

private:
    Engine::Task<void> AnimateProgress(float progress);
    void GlideBar(Engine::UI::ProgressBar& bar, float value, int milliseconds);

    const Engine::Component& _owner;
    std::function<void()> _onComplete;
    Engine::UI::ElementRef<> _progressContainer;
    Engine::UI::ElementRef<Engine::UI::ProgressBar> _foundProgress;
    Engine::UI::Clickable _progressClickable;
    Engine::UI::AnimationHandle _barGlide;
};

} // namespace Code::UI::Modals
