/*
 * Wraps, names and renders exceptions. Descriptions follow a chain of nested exceptions from the
 * outermost inwards, while ErrorMessage reads the outer one only.
 */
#include "Engine/Core/Error.h"

#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace Engine {

// Call this only inside a catch block: the exception being handled becomes the inner one. With
// none, describing the result later would end the process, since rethrowing an empty nested
// exception calls std::terminate.
void ThrowWrapped(const std::string& message) {
    std::throw_with_nested(Error(message));
}

std::string ErrorTypeName(const std::exception& e) {
    const char* mangled = typeid(e).name();
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter. If it fails,
    // the mangled name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // std::throw_with_nested wraps the outer error in a private helper type (its name differs between
    // standard libraries); show the error itself.
    for (const std::string nestedPrefix : {"std::_Nested_exception<", "std::__nested<"})
        if (name.rfind(nestedPrefix, 0) == 0 && name.back() == '>')
            return name.substr(nestedPrefix.size(), name.size() - nestedPrefix.size() - 1);
    return name;
}

namespace {
void DescribeInto(const std::exception& e, std::string& out, int depth) {
    if (depth > 0)
        out += "\n ---> ";
    out += ErrorTypeName(e);
    out += ": ";
    out += e.what();
    try {
        // Throws the inner exception if there is one and otherwise returns, which ends the
        // recursion.
        std::rethrow_if_nested(e);
    } catch (const std::exception& inner) {
        DescribeInto(inner, out, depth + 1);
    } catch (...) {
        out += "\n ---> unknown error";
    }
}
} // namespace

std::string DescribeError(const std::exception& e) {
    std::string out;
    DescribeInto(e, out, 0);
    return out;
}

std::string DescribeError(const std::exception_ptr& e) {
    // Rethrowing a null exception_ptr is undefined, so it is answered first.
    if (!e)
        return "no error";
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return DescribeError(ex);
    } catch (...) {
        return "unknown error";
    }
}

std::string ErrorMessage(const std::exception_ptr& e) {
    if (!e)
        return {};
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "unknown error";
    }
}

} // namespace Engine
