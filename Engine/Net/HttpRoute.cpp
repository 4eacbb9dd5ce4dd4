/*
 * Reads and writes the four-part text form of a route. Parse finds the separating colons first,
 * then checks each part, and throws the same error for whatever does not fit.
 */
#include "Engine/Net/HttpRoute.h"

#include "Engine/Core/Error.h"

#include <charconv>

namespace Engine::Net {

namespace {
bool ParsePort(const std::string& text, int& port) {
    if (text.empty())
        return false;
    // Parsing must reach the end of the text, so "443x" is refused, as are "0" and "70000" by
    // range.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    return ec == std::errc() && end == text.data() + text.size() && port > 0 && port <= 65535;
}
} // namespace

HttpRoute HttpRoute::Parse(const std::string& text) {
    auto invalid = [&]() { return Error("invalid http route (HOST:PORT:ADDRESS:PORT): " + text); };
    HttpRoute route;
    auto first = text.find(':');
    if (first == std::string::npos)
        throw invalid();
    auto second = text.find(':', first + 1);
    // Searched from the end so that the address may hold colons itself: "host:443:[::1]:8443"
    // gives the address "[::1]". With only two colons, last equals second and the text is refused.
    auto last = text.rfind(':');
    if (second == std::string::npos || last <= second)
        throw invalid();
    route.Host = text.substr(0, first);
    route.Address = text.substr(second + 1, last - second - 1);
    if (!ParsePort(text.substr(first + 1, second - first - 1), route.Port) ||
        !ParsePort(text.substr(last + 1), route.TargetPort) || route.Address.empty() ||
        route.Host.find_first_of("[]") != std::string::npos)
        throw invalid();
    return route;
}

std::string HttpRoute::ToString() const {
    return Host + ":" + std::to_string(Port) + ":" + Address + ":" + std::to_string(TargetPort);
}

} // namespace Engine::Net
