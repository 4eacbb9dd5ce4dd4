#include "Engine/UI/Style/StyleProperty.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace Engine::UI {

float Length::Resolve(float base) const {
    switch (Kind) {
    case Unit::Px:
        return Value;
    case Unit::Percent:
        return base * Value / 100.0f;
    default:
        return std::numeric_limits<float>::quiet_NaN();
    }
}

bool ComputedStyle::LayoutEquals(const ComputedStyle& o) const {
#define TESSARY_UI_CMP(id, css, type, syntax, inherited, initial)                                            \
    if (StyleProperty::id < StyleProperty::BackgroundColor && !(id == o.id))                                 \
        return false;
    TESSARY_UI_STYLE_PROPERTIES(TESSARY_UI_CMP)
#undef TESSARY_UI_CMP
    return true;
}

bool ComputedStyle::InheritedEquals(const ComputedStyle& o) const {
#define TESSARY_UI_CMP(id, css, type, syntax, inherited, initial)                                            \
    if (inherited && !(id == o.id))                                                                          \
        return false;
    TESSARY_UI_STYLE_PROPERTIES(TESSARY_UI_CMP)
#undef TESSARY_UI_CMP
    return Custom == o.Custom;
}

namespace {

enum class Syntax {
    Keyword,
    LengthAuto,
    LengthNone,
    LengthPercent,
    Pixels,
    Number,
    ColorValue,
    Angle,
    FontWeight
};

struct PropertyInfo {
    std::string_view Name;
    Syntax ValueSyntax;
    bool Inherited;
};

constexpr std::array<PropertyInfo, static_cast<std::size_t>(StyleProperty::Count)> Properties = {{
#define TESSARY_UI_INFO(id, css, type, syntax, inherited, initial) {css, Syntax::syntax, inherited},
    TESSARY_UI_STYLE_PROPERTIES(TESSARY_UI_INFO)
#undef TESSARY_UI_INFO
}};

const PropertyInfo& Info(StyleProperty p) {
    return Properties[static_cast<std::size_t>(p)];
}

// Keyword spellings, indexed by enum value.
template <class E> struct Keywords;
#define TESSARY_UI_KEYWORDS(E, ...)                                                                          \
    template <> struct Keywords<E> { static constexpr std::string_view Names[] = {__VA_ARGS__}; };
TESSARY_UI_KEYWORDS(DisplayMode, "flex", "none")
TESSARY_UI_KEYWORDS(PositionMode, "relative", "absolute")
TESSARY_UI_KEYWORDS(Direction, "row", "row-reverse", "column", "column-reverse")
TESSARY_UI_KEYWORDS(WrapMode, "nowrap", "wrap")
TESSARY_UI_KEYWORDS(Justify, "flex-start", "center", "flex-end", "space-between", "space-around",
                    "space-evenly")
TESSARY_UI_KEYWORDS(Align, "auto", "flex-start", "center", "flex-end", "stretch", "space-between")
TESSARY_UI_KEYWORDS(OverflowMode, "visible", "hidden")
TESSARY_UI_KEYWORDS(VisibilityMode, "visible", "hidden")
TESSARY_UI_KEYWORDS(WhiteSpaceMode, "normal", "nowrap")
TESSARY_UI_KEYWORDS(TextAlignment, "left", "center", "right")
TESSARY_UI_KEYWORDS(VerticalAlignment, "top", "middle", "bottom")
TESSARY_UI_KEYWORDS(Weight, "normal", "bold")
TESSARY_UI_KEYWORDS(ShapeKind, "box", "hexagon-pointy", "hexagon-flat")
#undef TESSARY_UI_KEYWORDS

template <class E> std::optional<std::uint8_t> FindKeyword(std::string_view word) {
    std::uint8_t i = 0;
    for (std::string_view name : Keywords<E>::Names) {
        if (name == word)
            return i;
        ++i;
    }
    return std::nullopt;
}

template <class E> std::string KeywordList() {
    std::string list;
    for (std::string_view name : Keywords<E>::Names) {
        if (!list.empty())
            list += ", ";
        list += name;
    }
    return list;
}

// One component of a value: an identifier, a number with its unit, a #hash, a function or a comma.
struct Token {
    enum class Type { Ident, Number, Hash, Function, Comma } Kind;
    std::string_view Text;  // ident, unit, hash digits, function name
    float Number = 0;       // numbers
    std::string_view Args;  // function arguments, without parentheses
    std::size_t Offset = 0; // offset in the value text
};

bool IsIdentStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '-' || c == '_';
}
bool IsIdentChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
}

std::optional<DeclarationError> Tokenize(std::string_view text, std::vector<Token>& tokens) {
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        std::size_t start = i;
        if (c == ',') {
            tokens.push_back({Token::Type::Comma, text.substr(i, 1), 0, {}, start});
            ++i;
        } else if (c == '#') {
            ++i;
            while (i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])))
                ++i;
            tokens.push_back({Token::Type::Hash, text.substr(start + 1, i - start - 1), 0, {}, start});
        } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '.' ||
                   ((c == '-' || c == '+') && i + 1 < text.size() &&
                    (std::isdigit(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '.'))) {
            if (c == '+')
                ++i;
            float value = 0;
            auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
            if (ec != std::errc())
                return DeclarationError{"malformed number", start};
            i = static_cast<std::size_t>(end - text.data());
            std::size_t unitStart = i;
            if (i < text.size() && text[i] == '%')
                ++i;
            else
                while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])))
                    ++i;
            tokens.push_back({Token::Type::Number, text.substr(unitStart, i - unitStart), value, {}, start});
        } else if (IsIdentStart(c)) {
            while (i < text.size() && IsIdentChar(text[i]))
                ++i;
            std::string_view word = text.substr(start, i - start);
            if (i < text.size() && text[i] == '(') {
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
        float parts[4] = {0, 0, 0, 1};
        int count = 0;
        std::string_view args = t.Args;
        std::size_t argsOffset = t.Offset + t.Text.size() + 1;
        std::size_t i = 0;
        while (i <= args.size()) {
            std::size_t comma = args.find(',', i);
            std::string_view part = args.substr(i, comma == std::string_view::npos ? args.npos : comma - i);
            while (!part.empty() && std::isspace(static_cast<unsigned char>(part.front())))
                part.remove_prefix(1);
            while (!part.empty() && std::isspace(static_cast<unsigned char>(part.back())))
                part.remove_suffix(1);
            if (count == 4 || part.empty())
                return DeclarationError{"rgb() takes three numbers and an optional alpha", argsOffset + i};
            auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), parts[count]);
            if (ec != std::errc() || end != part.data() + part.size())
                return DeclarationError{"malformed number in rgb()", argsOffset + i};
            ++count;
            if (comma == std::string_view::npos)
                break;
            i = comma + 1;
        }
        if (count < 3)
            return DeclarationError{"rgb() takes three numbers and an optional alpha", t.Offset};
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

// Parses one token as a value of property p.
std::optional<DeclarationError> ParseSingle(StyleProperty p, const Token& t, StyleValue& out) {
    switch (Info(p).ValueSyntax) {
    case Syntax::Keyword:
        return ParseKeywordFor(p, t, out.Enum);
    case Syntax::LengthAuto:
    case Syntax::LengthNone:
    case Syntax::LengthPercent:
        return ParseLength(t, Info(p).ValueSyntax, out.LengthValue);
    case Syntax::Pixels: {
        Length l;
        if (auto e = ParseLength(t, Syntax::Pixels, l))
            return e;
        if (l.Value < 0)
            return DeclarationError{"must not be negative", t.Offset};
        out.Number = l.Value;
        return std::nullopt;
    }
    case Syntax::Number:
        if (t.Kind == Token::Type::Number && t.Text.empty()) {
            out.Number = t.Number;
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
        if (t.Kind == Token::Type::Number && t.Text.empty() && t.Number >= 100 && t.Number <= 900) {
            out.Enum = static_cast<std::uint8_t>(t.Number >= 600 ? Weight::Bold : Weight::Normal);
            return std::nullopt;
        }
        return ParseEnum<Weight>(t, out.Enum);
    }
    return DeclarationError{"unsupported value", t.Offset};
}

// Expands 1 to 4 values into the four sides (top, right, bottom, left order of CSS).
std::optional<DeclarationError> ParseSides(const std::vector<Token>& tokens, std::size_t valueEnd,
                                           const std::array<StyleProperty, 4>& trbl,
                                           std::vector<StyleDeclaration>& out) {
    if (tokens.empty() || tokens.size() > 4)
        return DeclarationError{"expected 1 to 4 values", tokens.empty() ? valueEnd : tokens[4].Offset};
    StyleValue v[4];
    for (std::size_t i = 0; i < tokens.size(); ++i)
        if (auto e = ParseSingle(trbl[i], tokens[i], v[i]))
            return e;
    static constexpr int Map[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
    const int* map = Map[tokens.size() - 1];
    for (int side = 0; side < 4; ++side)
        out.push_back({trbl[side], v[map[side]]});
    return std::nullopt;
}

} // namespace

std::string_view PropertyName(StyleProperty p) {
    return Info(p).Name;
}

std::optional<StyleProperty> PropertyFromName(std::string_view cssName) {
    for (std::size_t i = 0; i < Properties.size(); ++i)
        if (Properties[i].Name == cssName)
            return static_cast<StyleProperty>(i);
    return std::nullopt;
}

bool IsInherited(StyleProperty p) {
    return Info(p).Inherited;
}

std::optional<DeclarationError> ParseDeclaration(std::string_view name, std::string_view value,
                                                 std::vector<StyleDeclaration>& out) {
    std::vector<Token> tokens;
    if (auto e = Tokenize(value, tokens))
        return e;
    if (tokens.empty())
        return DeclarationError{"missing value", 0};

    using P = StyleProperty;
    struct Shorthand {
        std::string_view Name;
        std::array<P, 4> Longhands;
        int Count;
    };
    static const Shorthand Shorthands[] = {
        {"margin", {P::MarginTop, P::MarginRight, P::MarginBottom, P::MarginLeft}, 4},
        {"padding", {P::PaddingTop, P::PaddingRight, P::PaddingBottom, P::PaddingLeft}, 4},
        {"border-width",
         {P::BorderTopWidth, P::BorderRightWidth, P::BorderBottomWidth, P::BorderLeftWidth},
         4},
        {"border-color",
         {P::BorderTopColor, P::BorderRightColor, P::BorderBottomColor, P::BorderLeftColor},
         4},
        {"border-radius",
         {P::BorderTopLeftRadius, P::BorderTopRightRadius, P::BorderBottomRightRadius,
          P::BorderBottomLeftRadius},
         4},
    };

    // inherit / initial apply to every longhand of a shorthand.
    if (tokens.size() == 1 && tokens[0].Kind == Token::Type::Ident &&
        (tokens[0].Text == "inherit" || tokens[0].Text == "initial")) {
        StyleValue keyword = tokens[0].Text == "inherit" ? StyleValue::Inherit() : StyleValue::Initial();
        std::vector<P> longhands;
        if (auto p = PropertyFromName(name))
            longhands.push_back(*p);
        for (const Shorthand& s : Shorthands)
            if (s.Name == name)
                longhands.assign(s.Longhands.begin(), s.Longhands.end());
        if (name == "border")
            longhands = {P::BorderTopWidth, P::BorderRightWidth, P::BorderBottomWidth, P::BorderLeftWidth,
                         P::BorderTopColor, P::BorderRightColor, P::BorderBottomColor, P::BorderLeftColor};
        if (name == "flex")
            longhands = {P::FlexGrow, P::FlexShrink, P::FlexBasis};
        if (longhands.empty())
            return DeclarationError{"unknown property '" + std::string(name) + "'", 0};
        for (P p : longhands)
            out.push_back({p, keyword});
        return std::nullopt;
    }

    for (const Shorthand& s : Shorthands)
        if (s.Name == name)
            return ParseSides(tokens, value.size(), s.Longhands, out);

    if (name == "border") {
        std::optional<StyleValue> width, color;
        for (const Token& t : tokens) {
            StyleValue v;
            if (!width && !ParseSingle(P::BorderTopWidth, t, v))
                width = v;
            else if (!color && !ParseSingle(P::BorderTopColor, t, v))
                color = v;
            else if (t.Kind == Token::Type::Ident && t.Text == "none")
                width = StyleValue::Of(0.0f);
            else
                return DeclarationError{"expected a width in px and a colour", t.Offset};
        }
        if (width)
            for (P p : {P::BorderTopWidth, P::BorderRightWidth, P::BorderBottomWidth, P::BorderLeftWidth})
                out.push_back({p, *width});
        if (color)
            for (P p : {P::BorderTopColor, P::BorderRightColor, P::BorderBottomColor, P::BorderLeftColor})
                out.push_back({p, *color});
        return std::nullopt;
    }

    if (name == "flex") {
        StyleValue grow = StyleValue::Of(0.0f), shrink = StyleValue::Of(1.0f);
        StyleValue basis = StyleValue::Of(Length::Auto());
        const Token& first = tokens[0];
        if (tokens.size() == 1 && first.Kind == Token::Type::Ident && first.Text == "none") {
            shrink = StyleValue::Of(0.0f);
        } else if (tokens.size() == 1 && first.Kind == Token::Type::Ident && first.Text == "auto") {
            grow = StyleValue::Of(1.0f);
        } else {
            if (tokens.size() > 3)
                return DeclarationError{"flex takes grow, shrink and basis", tokens[3].Offset};
            if (auto e = ParseSingle(P::FlexGrow, tokens[0], grow))
                return e;
            basis = StyleValue::Of(Length::Px(0));
            std::size_t next = 1;
            if (next < tokens.size() && tokens[next].Kind == Token::Type::Number &&
                tokens[next].Text.empty()) {
                if (auto e = ParseSingle(P::FlexShrink, tokens[next], shrink))
                    return e;
                ++next;
            }
            if (next < tokens.size()) {
                if (auto e = ParseSingle(P::FlexBasis, tokens[next], basis))
                    return e;
                ++next;
            }
            if (next < tokens.size())
                return DeclarationError{"flex takes grow, shrink and basis", tokens[next].Offset};
        }
        out.push_back({P::FlexGrow, grow});
        out.push_back({P::FlexShrink, shrink});
        out.push_back({P::FlexBasis, basis});
        return std::nullopt;
    }

    auto property = PropertyFromName(name);
    if (!property)
        return DeclarationError{"unknown property '" + std::string(name) + "'", 0};
    if (tokens.size() != 1)
        return DeclarationError{"expected a single value", tokens[1].Offset};
    StyleValue v;
    if (auto e = ParseSingle(*property, tokens[0], v))
        return e;
    out.push_back({*property, v});
    return std::nullopt;
}

namespace {

template <class T> void Assign(T& field, const StyleValue& v) {
    if constexpr (std::is_same_v<T, Length>)
        field = v.LengthValue;
    else if constexpr (std::is_same_v<T, float>)
        field = v.Number;
    else if constexpr (std::is_same_v<T, Color>)
        field = v.ColorValue;
    else
        field = static_cast<T>(v.Enum);
}

const ComputedStyle& InitialStyle() {
    static const ComputedStyle initial;
    return initial;
}

} // namespace

void ApplyDeclaration(ComputedStyle& style, const StyleDeclaration& d, const ComputedStyle* parent) {
    switch (d.Property) {
#define TESSARY_UI_APPLY(id, css, type, syntax, inherited, initial)                                          \
    case StyleProperty::id:                                                                                  \
        if (d.Value.Keyword == StyleValue::Kind::Value)                                                      \
            Assign(style.id, d.Value);                                                                       \
        else if (d.Value.Keyword == StyleValue::Kind::Inherit && parent)                                     \
            style.id = parent->id;                                                                           \
        else                                                                                                 \
            style.id = InitialStyle().id;                                                                    \
        break;
        TESSARY_UI_STYLE_PROPERTIES(TESSARY_UI_APPLY)
#undef TESSARY_UI_APPLY
    default:
        break;
    }
}

void InheritFrom(ComputedStyle& style, const ComputedStyle& parent) {
#define TESSARY_UI_INHERIT(id, css, type, syntax, inherited, initial)                                        \
    if constexpr (inherited)                                                                                 \
        style.id = parent.id;
    TESSARY_UI_STYLE_PROPERTIES(TESSARY_UI_INHERIT)
#undef TESSARY_UI_INHERIT
    style.Custom = parent.Custom;
}

StyleValue GetProperty(const ComputedStyle& style, StyleProperty p) {
    switch (p) {
#define TESSARY_UI_GET(id, css, type, syntax, inherited, initial)                                            \
    case StyleProperty::id:                                                                                  \
        return StyleValue::Of(style.id);
        TESSARY_UI_STYLE_PROPERTIES(TESSARY_UI_GET)
#undef TESSARY_UI_GET
    default:
        return {};
    }
}

} // namespace Engine::UI
