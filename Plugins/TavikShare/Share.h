#pragma once
// The system share sheet: a message and a link.
#include <string>

namespace Plugins::TavikShare {

class Share {
public:
    static void ShareMessage(const std::string& message, const std::string& urlToShare);
};

} // namespace Plugins::TavikShare
