#pragma once
// HttpRoute: sends connections for one host and port to another address, while the request keeps its
// host name for TLS (SNI and certificate check) and the Host header. Written "host:443:127.0.0.1:8443";
// an empty host routes every host on that port.
#include <string>

namespace Engine::Net {

struct HttpRoute {
    std::string Host;
    int Port = 443;
    std::string Address;
    int TargetPort = 0;

    // Throws Engine::Error when the text is not HOST:PORT:ADDRESS:PORT.
    static HttpRoute Parse(const std::string& text);
    std::string ToString() const;

    bool operator==(const HttpRoute&) const = default;
};

} // namespace Engine::Net
