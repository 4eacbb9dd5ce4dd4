/*
 * Turns the overlay's spinner and switches the root between catching and ignoring pointer events.
 * OnAdded takes the spinner reference that Update reads and OnRemoved drops, so Update does
 * nothing after removal.
 */
#include "Code/UI/Loading.h"

#include "Engine/Core/Time.h"

#include <cmath>

namespace Code::UI {

using Engine::UI::PickingMode;

void Loading::OnAdded() {
    auto* instance = Instance();
    if (!instance)
        return;
    instance->SetPickingMode(PickingMode::Position);
    // Without a spinner in the template the reference stays empty; the overlay still catches
    // input.
    auto* spinner = instance->Q(Spinner);
    _spinner = spinner ? spinner->Ref() : Engine::UI::ElementRef<>();
}

void Loading::Update() {
    auto* spinner = _spinner.Get();
    if (!spinner)
        return;
    // fmod keeps the sign of the dividend: the angle stays between -360 and 0.
    _rotation = std::fmod(_rotation + Engine::Time::DeltaTime() * SpinnerDegreesPerSecond, 360.0f);
    spinner->Style().SetRotate(_rotation);
}

void Loading::OnRemoved() {
    if (auto* instance = Instance())
        instance->SetPickingMode(PickingMode::Ignore);
    _spinner.Reset();
}

} // namespace Code::UI
