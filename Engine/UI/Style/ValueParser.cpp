/*
 * Turns the text of a style value into typed data in two passes. Tokenize cuts the text into
 * tokens, then ParseSingle takes one token and lets the property's Syntax choose the reader that
 * fills the matching field of a StyleValue. Tokens hold views into the text, which must outlive
 * them. Failures are returned, not thrown: nullopt means success, and an error carries an offset
 * into that same text. ParseSingle rejects a Comma under every syntax, so dealing with lists is up
 * to the caller.
 */
#include "Engine/UI/Style/ValueParser.h"

#include "Engine/Core/FloatParse.h"
#include "Engine/UI/Style/CssChars.h"
#include "Engine/UI/Style/PropertyTable.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <type_traits>

namespace Engine::UI::Detail {

// Appends to tokens without clearing it, and on an error leaves the tokens already found in place.
// Blanks separate tokens but are not required: "10px#fff" gives a Number and a Hash.
std::optional<DeclarationError> Tokenize(std::string_view text, std::vector<Token>& tokens) {
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (Css::IsSpace(c)) {
            ++i;
            continue;
        }
        std::size_t start = i;
        if (c == ',') {
            tokens.push_back({Token::Type::Comma, text.substr(i, 1), 0, {}, start});
            ++i;
        } else if (c == '#') {
            // The number of digits is not checked here, so a lone '#' becomes a Hash with empty
            // Text, which ParseColor rejects by its length.
            ++i;
            while (i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])))
                ++i;
            tokens.push_back({Token::Type::Hash, text.substr(start + 1, i - start - 1), 0, {}, start});
        } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '.' ||
                   ((c == '-' || c == '+') && i + 1 < text.size() &&
                    (std::isdigit(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '.'))) {
            // Only the plus is stepped over; a minus is left for FromChars. start still points at
            // the sign, so errors do too.
            if (c == '+')
                ++i;
            float value = 0;
            auto [end, ec] = FromChars(text.data() + i, text.data() + text.size(), value);
            if (ec != std::errc())
                return DeclarationError{"malformed number", start};
            i = static_cast<std::size_t>(end - text.data());
            // The unit is a single '%' or a run of letters directly after the number: "12.5%"
            // gives 12.5 and "%", while "10 px" gives a Number without a unit followed by an
            // Ident.
            std::size_t unitStart = i;
            if (i < text.size() && text[i] == '%')
                ++i;
            else
                while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])))
                    ++i;
            tokens.push_back({Token::Type::Number, text.substr(unitStart, i - unitStart), value, {}, start});
        } else if (Css::IsIdentStart(c)) {
            while (i < text.size() && Css::IsIdentChar(text[i]))
                ++i;
            std::string_view word = text.substr(start, i - start);
            if (i < text.size() && text[i] == '(') {
                // The first ')' ends the function, so the arguments cannot contain a call of their
                // own. They stay raw text, commas included, for the reader of the function to
                // split.
                std::size_t close = text.find(')', i);
                if (close == std::string_view::npos)
                    return DeclarationError{"missing ')'", i};
                tokens.push_back({Token::Type::Function, word, 0, text.substr(i + 1, close - i - 1), start});
                i = close + 1;
            } else {
                tokens.push_back({Token::Type::Ident, word, 0, {}, start});
            }
        } else {
            return DeclarationError{std::string("unexpected character '") + c + "'", start};
        }
    }
    return std::nullopt;
}

namespace {

// Expects a hex digit, which is all that Tokenize puts into a Hash; both cases work.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    return (std::tolower(static_cast<unsigned char>(c)) - 'a') + 10;
}

std::optional<Color> NamedColor(std::string_view name) {
    struct Named {
        std::string_view Name;
        Color Value;
    };
    static constexpr Named Names[] = {
        {"transparent", Color::Transparent()},
        {"black", Color::Black()},
        {"white", Color::White()},
        {"red", Color::Rgb(255, 0, 0)},
        {"green", Color::Rgb(0, 128, 0)},
        {"blue", Color::Rgb(0, 0, 255)},
        {"yellow", Color::Rgb(255, 255, 0)},
        {"orange", Color::Rgb(255, 165, 0)},
        {"gray", Color::Rgb(128, 128, 128)},
        {"grey", Color::Rgb(128, 128, 128)},
        {"silver", Color::Rgb(192, 192, 192)},
        {"purple", Color::Rgb(128, 0, 128)},
    };
    for (const Named& n : Names)
        if (n.Name == name)
            return n.Value;
    return std::nullopt;
}

std::optional<DeclarationError> ParseColor(const Token& t, Color& out) {
    if (t.Kind == Token::Type::Hash) {
        std::string_view h = t.Text;
        auto pair = [&](std::size_t i) {
            return static_cast<std::uint8_t>(HexDigit(h[i]) * 16 + HexDigit(h[i + 1]));
        };
        // Multiplying by 17 equals writing the digit twice: 'a' gives 10 * 17 = 170, which is
        // 0xaa, and 'f' reaches the full 255.
        auto single = [&](std::size_t i) { return static_cast<std::uint8_t>(HexDigit(h[i]) * 17); };
        if (h.size() == 3 || h.size() == 4) {
            out = {single(0), single(1), single(2), h.size() == 4 ? single(3) : std::uint8_t(255)};
            return std::nullopt;
        }
        if (h.size() == 6 || h.size() == 8) {
            out = {pair(0), pair(2), pair(4), h.size() == 8 ? pair(6) : std::uint8_t(255)};
            return std::nullopt;
        }
        return DeclarationError{"a hex colour has 3, 4, 6 or 8 digits", t.Offset};
    }
    if (t.Kind == Token::Type::Function && (t.Text == "rgb" || t.Text == "rgba")) {
        // Alpha starts at 1, so three arguments give an opaque colour. rgb() and rgba() are
        // treated alike: both take three or four.
        float parts[4] = {0, 0, 0, 1};
        int count = 0;
        std::string_view args = t.Args;
        // Skips the name and the '(' so that errors inside the arguments point into the whole
        // value text.
        std::size_t argsOffset = t.Offset + t.Text.size() + 1;
        std::size_t i = 0;
        // The bound is <= so that an empty last part is still seen: for "1,2,3," i reaches 6, the
        // size of the arguments, and the empty part is rejected rather than dropped.
        while (i <= args.size()) {
            std::size_t comma = args.find(',', i);
            std::string_view part =
                Css::Trim(args.substr(i, comma == std::string_view::npos ? args.npos : comma - i));
            // The count test must come before the number is read: it keeps a fifth argument from
            // being written past the end of parts.
            if (count == 4 || part.empty())
                return DeclarationError{"rgb() takes three numbers and an optional alpha", argsOffset + i};
            auto [end, ec] = FromChars(part.data(), part.data() + part.size(), parts[count]);
            if (ec != std::errc() || end != part.data() + part.size())
                return DeclarationError{"malformed number in rgb()", argsOffset + i};
            ++count;
            if (comma == std::string_view::npos)
                break;
            i = comma + 1;
        }
        if (count < 3)
            return DeclarationError{"rgb() takes three numbers and an optional alpha", t.Offset};
        // Clamping first keeps the cast within a byte, and adding 0.5 rounds to nearest: 127.6
        // becomes 128. Alpha is scaled before that, so 0.5 gives 127.5 + 0.5 = 128.
        auto channel = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); };
        out = {channel(parts[0]), channel(parts[1]), channel(parts[2]),
               static_cast<std::uint8_t>(std::clamp(parts[3], 0.0f, 1.0f) * 255.0f + 0.5f)};
        return std::nullopt;
    }
    if (t.Kind == Token::Type::Ident)
        if (auto named = NamedColor(t.Text)) {
            out = *named;
            return std::nullopt;
        }
    return DeclarationError{"expected a colour (#rgb, #rrggbb, #rrggbbaa, rgb(), rgba() or a name)",
                            t.Offset};
}

std::optional<DeclarationError> ParseLength(const Token& t, Syntax syntax, Length& out) {
    if (t.Kind == Token::Type::Ident) {
        if (t.Text == "auto" && syntax == Syntax::LengthAuto) {
            out = Length::Auto();
            return std::nullopt;
        }
        if (t.Text == "none" && syntax == Syntax::LengthNone) {
            out = Length::None();
            return std::nullopt;
        }
    }
    if (t.Kind == Token::Type::Number) {
        // Only zero may go without a unit; "10" falls through to the error for this syntax. The
        // sign is not checked here, so negative lengths pass.
        if (t.Text == "px" || (t.Text.empty() && t.Number == 0)) {
            out = Length::Px(t.Number);
            return std::nullopt;
        }
        if (t.Text == "%" && syntax != Syntax::Pixels) {
            out = Length::Percent(t.Number);
            return std::nullopt;
        }
    }
    switch (syntax) {
    case Syntax::LengthAuto:
        return DeclarationError{"expected a length (px, %) or auto", t.Offset};
    case Syntax::LengthNone:
        return DeclarationError{"expected a length (px, %) or none", t.Offset};
    case Syntax::Pixels:
        return DeclarationError{"expected a length in px", t.Offset};
    default:
        return DeclarationError{"expected a length (px, %)", t.Offset};
    }
}

template <class E> std::optional<DeclarationError> ParseEnum(const Token& t, std::uint8_t& out) {
    if (t.Kind == Token::Type::Ident)
        if (auto v = FindKeyword<E>(t.Text)) {
            out = *v;
            return std::nullopt;
        }
    return DeclarationError{"expected one of: " + KeywordList<E>(), t.Offset};
}

std::optional<DeclarationError> ParseKeywordFor(StyleProperty p, const Token& t, std::uint8_t& out) {
    switch (p) {
// Expands to one case per property, with the property's type known at compile time. For a type
// that is not an enum, if constexpr discards the ParseEnum call and the case breaks out to the
// error below.
#define TESSARY_UI_KW(id, css, type, syntax, inherited, initial)                                             \
    case StyleProperty::id:                                                                                  \
        if constexpr (std::is_enum_v<type>)                                                                  \
            return ParseEnum<type>(t, out);                                                                  \
        break;
        TESSARY_UI_STYLE_PROPERTIES(TESSARY_UI_KW)
#undef TESSARY_UI_KW
    default:
        break;
    }
    return DeclarationError{"not a keyword property", t.Offset};
}

} // namespace

// Only the field that fits the syntax is written, and out.Keyword is left alone. Use out only on
// success: a negative flex-grow, for one, is stored before it is refused.
std::optional<DeclarationError> ParseSingle(StyleProperty p, const Token& t, StyleValue& out) {
    switch (Info(p).ValueSyntax) {
    case Syntax::Keyword:
        return ParseKeywordFor(p, t, out.Enum);
    case Syntax::LengthAuto:
    case Syntax::LengthNone:
    case Syntax::LengthPercent:
        return ParseLength(t, Info(p).ValueSyntax, out.LengthValue);
    case Syntax::Pixels: {
        // Read into a local because these properties store a plain float. ParseLength accepts only
        // px and a bare 0 here, so dropping the unit loses nothing.
        Length l;
        if (auto e = ParseLength(t, Syntax::Pixels, l))
            return e;
        // An outline may be drawn inside the edge; nothing else takes a negative width.
        if (l.Value < 0 && p != StyleProperty::OutlineOffset)
            return DeclarationError{"must not be negative", t.Offset};
        out.Number = l.Value;
        return std::nullopt;
    }
    case Syntax::Number:
        if (t.Kind == Token::Type::Number && t.Text.empty()) {
            out.Number = t.Number;
            // Opacity is pulled into 0..1 instead of being refused, so 1.5 is stored as 1.
            if (p == StyleProperty::Opacity)
                out.Number = std::clamp(out.Number, 0.0f, 1.0f);
            if ((p == StyleProperty::FlexGrow || p == StyleProperty::FlexShrink) && out.Number < 0)
                return DeclarationError{"must not be negative", t.Offset};
            return std::nullopt;
        }
        return DeclarationError{"expected a number", t.Offset};
    case Syntax::ColorValue:
        return ParseColor(t, out.ColorValue);
    case Syntax::Angle:
        // Angles are stored in degrees: 0.25turn becomes 90. As with lengths, only zero may omit
        // its unit.
        if (t.Kind == Token::Type::Number) {
            if (t.Text == "deg" || (t.Text.empty() && t.Number == 0)) {
                out.Number = t.Number;
                return std::nullopt;
            }
            if (t.Text == "turn") {
                out.Number = t.Number * 360.0f;
                return std::nullopt;
            }
            if (t.Text == "rad") {
                out.Number = t.Number * 180.0f / 3.14159265358979f;
                return std::nullopt;
            }
        }
        return DeclarationError{"expected an angle (deg, turn, rad)", t.Offset};
    case Syntax::FontWeight:
        // Numeric weights collapse into the two values of Weight, with 600 as the first bold one:
        // 500 is Normal, 700 is Bold. A number out of range goes on to ParseEnum, which takes only
        // identifiers and so reports the keyword list.
        if (t.Kind == Token::Type::Number && t.Text.empty() && t.Number >= 100 && t.Number <= 900) {
            out.Enum = static_cast<std::uint8_t>(t.Number >= 600 ? Weight::Bold : Weight::Normal);
            return std::nullopt;
        }
        return ParseEnum<Weight>(t, out.Enum);
    }
    return DeclarationError{"unsupported value", t.Offset};
}

} // namespace Engine::UI::Detail
