#include "Code/UI/Modals/MessageLine.h"

#include "Code/UI/Library/Elements/ElementLookup.h"
#include "Code/UI/Modals/MenuModal.h"
#include "Engine/Core/Detached.h"
#include "Engine/Core/Scheduler.h"

#include <utility>

namespace Code::UI::Modals {

void MessageLine::Find(Engine::UI::VisualElement& root) {
    _messageLabel = Library::Elements::RequireRef<Engine::UI::Label>(root, MenuModal::MessageLabel,
                                                                     MenuModal::ScreenName);
}

void MessageLine::ShowErrorMessage(const std::string& message) {
    Engine::RunDetached(_owner, ShowMessage(message, MenuModal::ErrorClass, MenuModal::CelebrateClass));
}

void MessageLine::ShowCelebrateMessage(const std::string& message) {
    Engine::RunDetached(_owner, ShowMessage(message, MenuModal::CelebrateClass, MenuModal::ErrorClass));
}

Engine::Task<void> MessageLine::ShowMessage(std::string message, const char* lookOn, const char* lookOff) {
    // Cancelling ends the earlier message's wait at once, so its hiding runs before this one shows.
    if (auto earlier = std::exchange(_messageCancellationTokenSource, nullptr))
        earlier->Cancel();
    auto label = _messageLabel;
    if (!label)
        co_return;
    label->SetText(std::move(message));
    label->RemoveClass(lookOff);
    label->AddClass(MenuModal::VisibleClass);
    label->AddClass(lookOn);
    auto source = std::make_shared<Engine::CancellationTokenSource>();
    _messageCancellationTokenSource = source;
    try {
        co_await Engine::Delay(MenuModal::MessageMilliseconds, source->Token());
    } catch (const Engine::OperationCanceledError&) {
    }
    if (_messageCancellationTokenSource == source)
        _messageCancellationTokenSource = nullptr;
    if (auto* l = label.Get())
        l->RemoveClass(MenuModal::VisibleClass);
}

} // namespace Code::UI::Modals
