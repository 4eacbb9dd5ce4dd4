#pragma once
// FromChars(first, last, value): std::from_chars for float, on every toolchain. Where the standard
// library parses floating point itself this is its from_chars; otherwise StrictStrtof, which keeps the
// same contract: the longest decimal number at first (an optional '-', digits with an optional point
// and exponent, or inf, infinity, nan), no leading '+' or white space and no hex; ptr past what was
// read; errc::invalid_argument when nothing was, errc::result_out_of_range when the number is too
// large or too small for a float (a denormal is in range); value is changed only on success.
#include <charconv>
#include <system_error>

namespace Engine {

std::from_chars_result StrictStrtof(const char* first, const char* last, float& value);

inline std::from_chars_result FromChars(const char* first, const char* last, float& value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value);
#else
    return StrictStrtof(first, last, value);
#endif
}

} // namespace Engine
