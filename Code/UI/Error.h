#pragma once
// Error: the critical error screen. It covers everything, takes every tap (nothing reaches the screens
// beneath it) and is never removed; its one button ends the app with exit code 1 (the player starts it
// again). It is drawn once however many errors are reported; its words follow the errors reported
// (ErrorAdvice), so they say what will help.
#include "Code/UI/Library/Elements/FullscreenElement.h"
#include "Engine/UI/Elements/Button.h"
#include "Engine/UI/Elements/Label.h"

#include <string>

namespace Code::UI {

class Error : public Library::Elements::FullscreenElement {
public:
    static constexpr const char* ReloadButton = "ReloadButton";
    static constexpr const char* ErrorTitle = "ErrorTitle";
    static constexpr const char* ErrorText = "ErrorText";
    static constexpr int ExitCode = 1;

    // Replaces the advice with a text of its own from the next draw on: for a failure before the boot,
    // whose cure the text names.
    void SetText(std::string text) { _text = std::move(text); }

    void Draw(Library::ScreenHost& uiManager, Engine::UI::VisualElement& parent) override;
    // Words the drawn screen after the error reported last, unless an earlier error's advice tells more
    // (or the screen has a text of its own).
    void ShowAdvice();

protected:
    void OnAdded() override;
    void OnRemoved() override;

private:
    void OnClicked();

    Engine::UI::ElementRef<Engine::UI::Button> _reloadButton;
    Engine::UI::CallbackToken _clickToken = 0;
    int _adviceWeight = -1; // of the advice shown
    std::string _text;      // empty: the advice
};

} // namespace Code::UI
