#pragma once

#include "Engine/UI/Elements/Label.h"
#include "Engine/UI/Elements/VisualElement.h"

namespace Engine::UI {

// A bar filled by the share of Value between LowValue and HighValue (0 to 100 by default), with a title
// over it. Parts, for styling: "progress-bar__background" holding "progress-bar__fill" (its width is
// the filled share) and the Label "progress-bar__title".
class ProgressBar : public VisualElement {
public:
    ProgressBar();

    std::string_view TypeName() const override { return "ProgressBar"; }

    // The value as set (not clamped); the fill shows it clamped to the range.
    float Value() const { return _value; }
    void SetValue(float value);
    float LowValue() const { return _low; }
    void SetLowValue(float low);
    float HighValue() const { return _high; }
    void SetHighValue(float high);
    const std::string& Title() const { return _title->Text(); }
    void SetTitle(std::string title) { _title->SetText(std::move(title)); }

    // The filled share, 0 to 1.
    float Fraction() const;

private:
    void UpdateFill();

    float _value = 0;
    float _low = 0;
    float _high = 100;
    VisualElement* _fill;
    Label* _title;
};

} // namespace Engine::UI
