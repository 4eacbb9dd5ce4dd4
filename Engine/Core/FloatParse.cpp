#include "Engine/Core/FloatParse.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

namespace Engine {

namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether [p, last) starts with word, ignoring case.
bool StartsWithWord(const char* p, const char* last, const char* word) {
    for (; *word; ++word, ++p)
        if (p == last || Lower(*p) != *word)
            return false;
    return true;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::from_chars_result StrictStrtof(const char* first, const char* last, float& value) {
    const char* p = first;
    bool negative = p != last && *p == '-';
    if (negative)
        ++p;

    if (StartsWithWord(p, last, "inf")) {
        p += StartsWithWord(p, last, "infinity") ? 8 : 3;
        value = negative ? -INFINITY : INFINITY;
        return {p, std::errc()};
    }
    if (StartsWithWord(p, last, "nan")) {
        p += 3;
        // An optional "(chars)" of letters, digits and '_' belongs to the nan; anything else does not.
        const char* q = p;
        if (q != last && *q == '(') {
            ++q;
            while (q != last && (IsDigit(*q) || (Lower(*q) >= 'a' && Lower(*q) <= 'z') || *q == '_'))
                ++q;
            if (q != last && *q == ')')
                p = q + 1;
        }
        value = negative ? -NAN : NAN;
        return {p, std::errc()};
    }

    // The decimal pattern is found here, so strtof sees exactly it: never a sign, space or "0x" of its own.
    const char* digitsStart = p;
    bool anyDigit = false, nonZero = false;
    for (; p != last && IsDigit(*p); ++p) {
        anyDigit = true;
        nonZero |= *p != '0';
    }
    if (p != last && *p == '.') {
        ++p;
        for (; p != last && IsDigit(*p); ++p) {
            anyDigit = true;
            nonZero |= *p != '0';
        }
    }
    if (!anyDigit)
        return {first, std::errc::invalid_argument};
    const char* mantissaEnd = p;
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-'))
            ++q;
        if (q != last && IsDigit(*q)) {
            while (q != last && IsDigit(*q))
                ++q;
            p = q;
        }
    }

    // strtof reads the locale's decimal point: give it that one in place of '.'.
    std::string text(digitsStart, p);
    const char point = *std::localeconv()->decimal_point;
    if (point != '.')
        if (auto dot = text.find('.', 0); dot != std::string::npos && digitsStart + dot < mantissaEnd)
            text[dot] = point;
    errno = 0;
    char* end = nullptr;
    float parsed = std::strtof(text.c_str(), &end);
    if (end != text.c_str() + text.size())
        return {first, std::errc::invalid_argument};
    // Too large is infinite; too small is zero from digits that were not all zero. A denormal is in range.
    if (std::isinf(parsed) || (parsed == 0 && nonZero))
        return {p, std::errc::result_out_of_range};
    value = negative ? -parsed : parsed;
    return {p, std::errc()};
}

} // namespace Engine
