#pragma once
// TokenProvider: where a backend request gets its Authorization, "<token type> <ID token>"; both are
// asked for afresh before every request, the type first. A provider may be torn down while a request
// waits on it: its alive flag stays readable and turns false once it is gone.
#include "Engine/Core/Task.h"

#include <memory>
#include <string>

namespace Code::Util {

class TokenProvider {
public:
    virtual ~TokenProvider() = default;
    virtual Engine::Task<std::string> GetTokenType() = 0;
    virtual Engine::Task<std::string> GetIdToken() = 0;
    virtual std::shared_ptr<const bool> TokenProviderAlive() const = 0;
};

} // namespace Code::Util
