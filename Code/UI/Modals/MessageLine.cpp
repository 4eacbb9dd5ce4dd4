/*
 * Shows each message through a detached run of one coroutine, tied to the owning screen. The
 * member cancellation source links these runs: a new one takes and cancels its predecessor's, then
 * stores its own. Find has to come first, as a run without a label ends before showing anything.
 */
#include "Code/UI/Modals/MessageLine.h"

#include "Code/UI/Library/Elements/ElementLookup.h"
#include "Engine/Core/Detached.h"
#include "Engine/Core/Scheduler.h"

#include <utility>

namespace Code::UI::Modals {

void MessageLine::Find(Engine::UI::VisualElement& root, const char* screen) {
    _messageLabel = Library::Elements::RequireRef<Engine::UI::Label>(root, MessageLabel, screen);
}

void MessageLine::ShowErrorMessage(const std::string& message) {
    Engine::RunDetached(_owner, ShowMessage(message, ErrorClass, CelebrateClass));
}

void MessageLine::ShowCelebrateMessage(const std::string& message) {
    Engine::RunDetached(_owner, ShowMessage(message, CelebrateClass, ErrorClass));
}

Engine::Task<void> MessageLine::ShowMessage(std::string message, const char* lookOn, const char* lookOff) {
    // Cancelling ends the earlier message's wait at once, so its hiding runs before this one shows.
    if (auto earlier = std::exchange(_messageCancellationTokenSource, nullptr))
        earlier->Cancel();
    // The run holds its own reference, so after the wait it hides the label it wrote to, even if
    // Find has since taken another.
    auto label = _messageLabel;
    if (!label)
        co_return;
    label->SetText(std::move(message));
    label->RemoveClass(lookOff);
    label->AddClass(VisibleClass);
    label->AddClass(lookOn);
    auto source = std::make_shared<Engine::CancellationTokenSource>();
    _messageCancellationTokenSource = source;
    try {
        co_await Engine::Delay(MessageMilliseconds, source->Token());
    } catch (const Engine::OperationCanceledError&) {
    }
    // A cancelled run finds null or a newer run's source here and must leave it alone.
    if (_messageCancellationTokenSource == source)
        _messageCancellationTokenSource = nullptr;
    if (auto* l = label.Get())
        l->RemoveClass(VisibleClass);
}

} // namespace Code::UI::Modals
