#pragma once
// Loading: the overlay shown while loading requests are outstanding. Its root catches every pointer
// event, so nothing beneath it can be tapped, until it has faded out completely; its spinner turns at
// -500 degrees per second.
#include "Code/UI/Library/Elements/FullscreenElement.h"

namespace Code::UI {

class Loading : public Library::Elements::FullscreenElement {
public:
    static constexpr const char* Spinner = "Spinner";
    static constexpr float SpinnerDegreesPerSecond = -500.0f;

    float Rotation() const { return _rotation; }

protected:
    void OnAdded() override;
    void OnRemoved() override;
    void Update() override;

private:
    float _rotation = 0;
    Engine::UI::ElementRef<> _spinner;
};

} // namespace Code::UI
