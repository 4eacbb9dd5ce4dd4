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
    // owner: the screen, whose lifetime bounds the animation's waits.
    RankBar(const Engine::Component& owner, std::function<void()> onTapped, std::function<void()> onComplete);

    // Finds the block and the bar below root, empties the bar and makes it tappable.
    void Bind(Engine::UI::VisualElement& root, Library::Elements::ClickBindings& bindings);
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
