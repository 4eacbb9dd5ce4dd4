#pragma once
// HttpStatus: the standard names of HTTP status codes, written as one word (404 NotFound,
// 500 InternalServerError, 429 TooManyRequests). A code without a standard name is written as its number.
#include <string>

namespace Engine::Net {

class HttpStatus {
public:
    static constexpr int OK = 200;

    static std::string Name(int code);
};

} // namespace Engine::Net
