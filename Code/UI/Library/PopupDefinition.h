#pragma once
// A popup and the name it is registered under (scene wiring).
#include <string>

namespace Code::UI::Library::Popups {
class PopupBase;
}

namespace Code::UI::Library {

struct PopupDefinition {
    std::string Name;
    Popups::PopupBase* PopupBase = nullptr;
};

} // namespace Code::UI::Library
