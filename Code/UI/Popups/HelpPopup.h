#pragma once
// HelpPopup: the rules of the game, all in its template. Closes by its "Close" button or a tap on the
// dimmed background.
#include "Code/UI/Library/Popups/ClosablePopupBase.h"

namespace Code::UI::Popups {

class HelpPopup : public Library::Popups::ClosablePopupBase {};

} // namespace Code::UI::Popups
