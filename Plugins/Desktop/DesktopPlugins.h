#pragma once
// Desktop stand-ins for the three Android plug-in classes, registered with the bridge's desktop host.
// Share puts the message and link on the clipboard (there is no share sheet) and writes them to the log;
// haptics and shares are recorded for tests and the
// automation driver; the version code is this build's number.
#include <cstdint>
#include <string>
#include <vector>

namespace Plugins::Desktop {

struct SharedMessage {
    std::string Message;
    std::string Url;
};

class DesktopPlugins {
public:
    // Registers the stand-ins (idempotent).
    static void Register();

    static const std::vector<SharedMessage>& Shares();
    static const std::vector<std::int32_t>& HapticFeedbacks();
    static void ClearRecords();
};

} // namespace Plugins::Desktop
