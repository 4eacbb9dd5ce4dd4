#pragma once
// What the settings popup is shown with: nothing yet; its own type names the request.
#include "Code/UI/Library/Popups/PopupParameters.h"

namespace Code::UI::Parameters {

class SettingsPopupParameters : public Library::Popups::PopupParameters {};

} // namespace Code::UI::Parameters
