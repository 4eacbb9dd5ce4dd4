#pragma once
// Errors of the user pool. An error answer ({"__type": "...#UserNotFoundException", "message": "..."})
// becomes the exception class of that name, or UserPoolServiceException for a name not listed here,
// carrying the service's message. A request that got no answer, or an answer that is not the JSON
// the operation promises, is a UserPoolTransportException.
#include "Engine/Core/Error.h"

#include <string>

namespace Sdk::UserPool {

// Any error the user pool itself answered with.
class UserPoolServiceException : public Engine::Error {
public:
    UserPoolServiceException(std::string errorType, const std::string& message, int statusCode)
        : Engine::Error(message), _errorType(std::move(errorType)), _statusCode(statusCode) {}
    // The error's name without namespace: "UserNotFoundException".
    const std::string& ErrorType() const { return _errorType; }
    int StatusCode() const { return _statusCode; }

private:
    std::string _errorType;
    int _statusCode;
};

#define TESSARY_USER_POOL_ERROR(Name)                                                                        \
    class Name : public UserPoolServiceException {                                                           \
    public:                                                                                                  \
        Name(const std::string& message, int statusCode)                                                     \
            : UserPoolServiceException(#Name, message, statusCode) {}                                        \
    };
TESSARY_USER_POOL_ERROR(UserNotFoundException)
TESSARY_USER_POOL_ERROR(NotAuthorizedException)
TESSARY_USER_POOL_ERROR(UsernameExistsException)
TESSARY_USER_POOL_ERROR(UserNotConfirmedException)
TESSARY_USER_POOL_ERROR(InvalidParameterException)
TESSARY_USER_POOL_ERROR(InvalidPasswordException)
TESSARY_USER_POOL_ERROR(ResourceNotFoundException)
TESSARY_USER_POOL_ERROR(TooManyRequestsException)
TESSARY_USER_POOL_ERROR(LimitExceededException)
TESSARY_USER_POOL_ERROR(InternalErrorException)
#undef TESSARY_USER_POOL_ERROR

// No answer (connection, TLS, time-out) or an answer that cannot be read.
class UserPoolTransportException : public Engine::Error {
public:
    using Engine::Error::Error;
};

// Throws the error an answer names. errorType may carry a namespace ("com.amazon...#Name") or a
// suffix after a colon, as the service writes them in the body and the x-amzn-ErrorType header.
[[noreturn]] void ThrowServiceError(const std::string& errorType, const std::string& message, int statusCode);

} // namespace Sdk::UserPool
