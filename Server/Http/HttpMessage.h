#pragma once

#include <map>
#include <string>
#include <string_view>

namespace Server {

// Header names compare without regard to letter case.
struct HeaderNameLess {
    bool operator()(std::string_view a, std::string_view b) const;
};
using HttpHeaders = std::multimap<std::string, std::string, HeaderNameLess>;

// A request as the handlers see it: parsed and checked by the transport, with the path
// percent-decoded and without its query, which is split into `params`.
struct HttpRequest {
    std::string method;
    std::string path;
    HttpHeaders headers;
    std::multimap<std::string, std::string> params;
    std::string body;

    // The first value of `name`, or empty.
    std::string get_header_value(std::string_view name) const;
    bool has_header(std::string_view name) const;
    std::string get_param_value(std::string_view name) const;
};

// The answer a handler fills in; the transport frames, compresses and sends it.
struct HttpResponse {
    int status = 404;
    HttpHeaders headers;
    std::string body;

    void set_header(std::string_view name, std::string_view value);
    void set_content(std::string content, std::string_view contentType);
};

} // namespace Server
