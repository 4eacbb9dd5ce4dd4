#pragma once
// The system share sheet: a message and a link. Away from the phone there is no sheet: the desktop
// puts the message and link on the clipboard instead, and the screen that shared tells the player.
#include <string>

namespace Plugins::TavikShare {

class Share {
public:
    static void ShareMessage(const std::string& message, const std::string& urlToShare);
    // True where a share lands on the clipboard rather than in a share sheet.
    static bool CopiesToClipboard();
};

} // namespace Plugins::TavikShare
