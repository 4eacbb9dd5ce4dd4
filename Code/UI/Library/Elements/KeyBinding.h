#pragma once
// A screen's hold on the keyboard while it is drawn: Listen when added, Stop when removed. Keys go to
// the newest listener first, so the screen drawn last (a popup over the game) is asked first. Safe to
// stop or destroy after the document has gone (at shutdown the document may go first).
#include "Engine/UI/Elements/Button.h"
#include "Engine/UI/Input/KeyEvent.h"
#include "Engine/UI/UIDocument.h"

#include <functional>

namespace Code::UI::Library::Elements {

class KeyBinding {
public:
    KeyBinding() = default;
    KeyBinding(const KeyBinding&) = delete;
    KeyBinding& operator=(const KeyBinding&) = delete;
    ~KeyBinding() { Stop(); }

    void Listen(Engine::UI::UIDocument& document, std::function<bool(const Engine::UI::KeyEvent&)> onKey) {
        Stop();
        _document = &document;
        _documentRoot = document.Root().Ref(); // turns null when the document dies
        _token = document.AddKeyListener(std::move(onKey));
    }
    // Escape presses button, as a tap would: how a desktop player closes what is on top.
    void PressOnEscape(Engine::UI::UIDocument& document, Engine::UI::Button& button) {
        Listen(document, [&document, target = Engine::UI::MakeRef(button)](const Engine::UI::KeyEvent& key) {
            auto* b = target.Get();
            if (key.Key != "Escape" || key.Repeat || !b)
                return false;
            document.Press(*b);
            return true;
        });
    }
    void Stop() {
        if (_documentRoot && _token)
            _document->RemoveKeyListener(_token);
        _documentRoot.Reset();
        _document = nullptr;
        _token = 0;
    }

private:
    Engine::UI::UIDocument* _document = nullptr;
    Engine::UI::ElementRef<> _documentRoot;
    int _token = 0;
};

} // namespace Code::UI::Library::Elements
