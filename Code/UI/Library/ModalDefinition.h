#pragma once
// A modal and the name it is registered under (scene wiring).
#include <string>

namespace Code::UI::Library::Modals {
class ModalBase;
}

namespace Code::UI::Library {

struct ModalDefinition {
    std::string Name;
    Modals::ModalBase* ModalBase = nullptr;
};

} // namespace Code::UI::Library
