#pragma once
// What a request and its reply are made of, as the client hands them to the transport and back.
#include "Engine/Core/Error.h"
#include "Engine/Net/HttpHeaders.h"

#include <chrono>
#include <string>

namespace Engine::Net {

// How long a request may take, unless the client or its profile says otherwise.
inline constexpr std::chrono::milliseconds DefaultHttpTimeout{100'000};

enum class HttpMethod { Get, Post };

// A request body given as text.
struct HttpContent {
    std::string Text;
    std::string MediaType = "text/plain";
    std::string CharSet = "utf-8";

    std::string ContentType() const {
        return CharSet.empty() ? MediaType : MediaType + "; charset=" + CharSet;
    }
};

struct HttpResponse {
    int StatusCode = 0;
    HttpHeaders Headers; // of the final reply, as the server sent them
    std::string Body;    // decoded

    bool IsSuccessStatusCode() const { return StatusCode >= 200 && StatusCode <= 299; }
    // The status code's standard name as one word ("NotFound"), or its number.
    std::string StatusName() const;
};

// A request that ended without a reply.
class HttpRequestError : public Error {
public:
    using Error::Error;
};

} // namespace Engine::Net
