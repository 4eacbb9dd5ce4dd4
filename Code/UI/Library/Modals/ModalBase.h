#pragma once
// ModalBase: a full-screen screen; the UI manager shows one at a time.
#include "Code/UI/Library/Elements/FullscreenElement.h"

namespace Code::UI::Library::Modals {

class ModalBase : public Elements::FullscreenElement {};

} // namespace Code::UI::Library::Modals
