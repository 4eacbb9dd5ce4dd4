#pragma once
// CorsPolicy: lets the page of one origin (the browser build on https://play.<domain>) call the API
// hosts. The origin's port is the one the request came to (its Host header's), since the page and the
// API hosts share the listener. A request from exactly that origin gets Access-Control-Allow-Origin for it
// (never "*") and sees x-amzn-ErrorType; its preflight (OPTIONS with Access-Control-Request-Method) is
// answered 204 for GET and POST with the headers the game sends: Authorization, Content-Type, X-Amz-Target.
// Any other origin gets no CORS header at all, so the browser keeps the reply from its page.
#include "Server/Http/HttpMessage.h"

#include <string>

namespace Server {

class CorsPolicy {
public:
    explicit CorsPolicy(std::string pageHost); // "play.<domain>"

    // True when req is a preflight; res is then its whole answer (204 for the allowed origin, 403 else).
    bool AnswerPreflight(const HttpRequest& req, HttpResponse& res) const;
    // Adds the headers an actual request of the allowed origin needs to be read by its page.
    void Decorate(const HttpRequest& req, HttpResponse& res) const;

    // "https://play.<domain>" with the port of req's Host header, if it names one.
    std::string AllowedOrigin(const HttpRequest& req) const;

    static constexpr const char* AllowedHeaders = "Authorization, Content-Type, X-Amz-Target";
    static constexpr const char* AllowedMethods = "GET, POST";
    static constexpr const char* ExposedHeaders = "x-amzn-ErrorType";

private:
    bool FromAllowedOrigin(const HttpRequest& req) const;

    std::string _pageHost;
};

} // namespace Server
