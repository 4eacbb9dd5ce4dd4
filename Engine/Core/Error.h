#pragma once
// Errors are exceptions. An error that wraps another is thrown with std::throw_with_nested, so the
// cause travels with it; DescribeError renders the whole chain the way the game writes it to its log.
#include <exception>
#include <stdexcept>
#include <string>

namespace Engine {

// The engine's plain error with a message; game code throws this or a subclass.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A wait or operation that was cancelled through a CancellationToken.
class OperationCanceledError : public Error {
public:
    OperationCanceledError() : Error("the operation was canceled.") {}
    using Error::Error;
};

// A file or folder could not be read or written.
class IoError : public Error {
public:
    using Error::Error;
};

// Throws a new Error with message, the exception being handled as its inner error.
[[noreturn]] void ThrowWrapped(const std::string& message);

// "Type: message", then " ---> Type: message" for each inner error, one per line.
std::string DescribeError(const std::exception& e);
std::string DescribeError(const std::exception_ptr& e);

// The innermost message of an error chain's outer error only (what e.what() says).
std::string ErrorMessage(const std::exception_ptr& e);

// The readable class name of an exception object, namespaces included.
std::string ErrorTypeName(const std::exception& e);

} // namespace Engine
