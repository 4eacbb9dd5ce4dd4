#include "Engine/UI/Elements/ProgressBar.h"

#include <algorithm>

namespace Engine::UI {

ProgressBar::ProgressBar() {
    AddClass("progress-bar");
    auto background = std::make_unique<VisualElement>();
    background->AddClass("progress-bar__background");
    auto fill = std::make_unique<VisualElement>();
    fill->AddClass("progress-bar__fill");
    _fill = &background->Add(std::move(fill));
    auto title = std::make_unique<Label>();
    title->AddClass("progress-bar__title");
    _title = &background->Add(std::move(title));
    AddToHierarchy(std::move(background));
    UpdateFill();
}

void ProgressBar::SetValue(float value) {
    if (value == _value)
        return;
    _value = value;
    UpdateFill();
}

void ProgressBar::SetLowValue(float low) {
    _low = low;
    UpdateFill();
}

void ProgressBar::SetHighValue(float high) {
    _high = high;
    UpdateFill();
}

float ProgressBar::Fraction() const {
    if (_high <= _low)
        return 0;
    return std::clamp((_value - _low) / (_high - _low), 0.0f, 1.0f);
}

void ProgressBar::UpdateFill() {
    _fill->Style().SetWidth(Length::Percent(Fraction() * 100));
}

} // namespace Engine::UI
