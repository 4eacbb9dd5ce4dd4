/*
 * Turns the error name in a service's answer into a C++ exception. ThrowServiceError strips the
 * name to its bare form, then looks it up in a table of function pointers, each of which throws
 * one exception class.
 */
#include "Sdk/UserPool/UserPoolErrors.h"

#include <functional>
#include <map>

namespace Sdk::UserPool {

namespace {
template <typename E> void Throw(const std::string& message, int statusCode) {
    throw E(message, statusCode);
}

using Thrower = void (*)(const std::string&, int);
const std::map<std::string, Thrower>& Throwers() {
    static const std::map<std::string, Thrower> table = {
        {"UserNotFoundException", &Throw<UserNotFoundException>},
        {"NotAuthorizedException", &Throw<NotAuthorizedException>},
        {"UsernameExistsException", &Throw<UsernameExistsException>},
        {"UserNotConfirmedException", &Throw<UserNotConfirmedException>},
        {"InvalidParameterException", &Throw<InvalidParameterException>},
        {"InvalidPasswordException", &Throw<InvalidPasswordException>},
        {"ResourceNotFoundException", &Throw<ResourceNotFoundException>},
        {"TooManyRequestsException", &Throw<TooManyRequestsException>},
        {"LimitExceededException", &Throw<LimitExceededException>},
        {"InternalErrorException", &Throw<InternalErrorException>},
    };
    return table;
}
} // namespace

void ThrowServiceError(const std::string& errorType, const std::string& message, int statusCode) {
    // The namespace is cut before the suffix: "ns#LimitExceededException:x" becomes
    // "LimitExceededException:x", then "LimitExceededException". A name with neither mark passes
    // unchanged.
    std::string name = errorType;
    if (auto hash = name.rfind('#'); hash != std::string::npos)
        name = name.substr(hash + 1);
    if (auto colon = name.find(':'); colon != std::string::npos)
        name = name.substr(0, colon);
    // A function from the table does not return, so the throw below is reached only by names the
    // table lacks, and it keeps the stripped name.
    if (auto it = Throwers().find(name); it != Throwers().end())
        it->second(message, statusCode);
    throw UserPoolServiceException(name, message, statusCode);
}

} // namespace Sdk::UserPool
