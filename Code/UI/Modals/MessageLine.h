#pragma once
// MessageLine: the main screen's line for a rejection or praise, shown for 3 s. A new message replaces
// the one on display at once and restarts the 3 s; only the newest message's wait hides the line.
#include "Engine/Core/CancellationToken.h"
#include "Engine/Core/Component.h"
#include "Engine/Core/Task.h"
#include "Engine/UI/Elements/ElementRef.h"
#include "Engine/UI/Elements/Label.h"

#include <memory>
#include <string>

namespace Code::UI::Modals {

class MessageLine {
public:
    static constexpr const char* MessageLabel = "MessageLabel";
    static constexpr const char* VisibleClass = "visible";     // a message is on display
    static constexpr const char* ErrorClass = "error";         // a rejection
    static constexpr const char* CelebrateClass = "celebrate"; // praise
    static constexpr int MessageMilliseconds = 3000;

    // owner: the screen, whose lifetime bounds the waits.
    explicit MessageLine(const Engine::Component& owner) : _owner(owner) {}

    // screen names the template in a missing element's error.
    void Find(Engine::UI::VisualElement& root, const char* screen);
    void ShowErrorMessage(const std::string& message);
    void ShowCelebrateMessage(const std::string& message);

private:
    Engine::Task<void> ShowMessage(std::string message, const char* lookOn, const char* lookOff);

    const Engine::Component& _owner;
    Engine::UI::ElementRef<Engine::UI::Label> _messageLabel;
    std::shared_ptr<Engine::CancellationTokenSource> _messageCancellationTokenSource;
};

} // namespace Code::UI::Modals
