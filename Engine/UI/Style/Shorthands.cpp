// ParseDeclaration: one declaration into longhands, through the one table of shorthands.
#include "Engine/UI/Style/StyleProperty.h"
#include "Engine/UI/Style/ValueParser.h"

#include <algorithm>
#include <array>
#include <span>

namespace Engine::UI {

namespace {

using Detail::ParseSingle;
using Detail::Token;
using P = StyleProperty;

enum class Form : std::uint8_t {
    Sides,   // 1 to 4 values for top, right, bottom, left (corners from top-left for border-radius)
    Border,  // a width and/or a colour, for the longhands of border-width and border-color
    Outline, // a width and/or a colour: outline-width, outline-color
    Flex,    // none | auto | grow [shrink] [basis]
};

// Longhands always has four places, and those a row leaves out hold the enum's zero value, not a
// marker for none. The number in use has to come from the form, as in LonghandsOf, never from the
// array's size.
struct Shorthand {
    std::string_view Name;
    Form Syntax;
    std::array<P, 4> Longhands; // Sides: in CSS order; Flex: the first three
};

// The border row lists nothing because its eight longhands are fetched from the border-width and
// border-color rows, so those two must stay in the table under these names. The four longhands of
// a Sides row must keep the order that Map in ParseSides expects.
constexpr Shorthand Shorthands[] = {
    {"margin", Form::Sides, {P::MarginTop, P::MarginRight, P::MarginBottom, P::MarginLeft}},
    {"padding", Form::Sides, {P::PaddingTop, P::PaddingRight, P::PaddingBottom, P::PaddingLeft}},
    {"border-width",
     Form::Sides,
     {P::BorderTopWidth, P::BorderRightWidth, P::BorderBottomWidth, P::BorderLeftWidth}},
    {"border-color",
     Form::Sides,
     {P::BorderTopColor, P::BorderRightColor, P::BorderBottomColor, P::BorderLeftColor}},
    {"border-radius",
     Form::Sides,
     {P::BorderTopLeftRadius, P::BorderTopRightRadius, P::BorderBottomRightRadius,
      P::BorderBottomLeftRadius}},
    {"border", Form::Border, {}},
    {"outline", Form::Outline, {P::OutlineWidth, P::OutlineColor}},
    {"flex", Form::Flex, {P::FlexGrow, P::FlexShrink, P::FlexBasis}},
};

const Shorthand* FindShorthand(std::string_view name) {
    for (const Shorthand& s : Shorthands)
        if (s.Name == name)
            return &s;
    return nullptr;
}

// The longhands of a shorthand by name; none for a name that is not one.
std::span<const P> Sides(std::string_view shorthand) {
    // The span points into the static table, so it stays valid after the return.
    const Shorthand* found = FindShorthand(shorthand);
    return found ? std::span<const P>(found->Longhands) : std::span<const P>();
}

// Every longhand a shorthand sets.
std::vector<P> LonghandsOf(const Shorthand& s) {
    switch (s.Syntax) {
    case Form::Sides:
        return {s.Longhands.begin(), s.Longhands.end()};
    case Form::Flex:
        return {s.Longhands.begin(), s.Longhands.begin() + 3};
    case Form::Outline:
        return {s.Longhands.begin(), s.Longhands.begin() + 2};
    case Form::Border: {
        std::vector<P> all;
        for (std::string_view part : {"border-width", "border-color"})
            for (P p : Sides(part))
                all.push_back(p);
        return all;
    }
    }
    return {};
}

// Expands 1 to 4 values into the four sides (top, right, bottom, left order of CSS).
std::optional<DeclarationError> ParseSides(const std::vector<Token>& tokens, std::size_t valueEnd,
                                           const std::array<P, 4>& trbl, std::vector<StyleDeclaration>& out) {
    // With too many values the error points at the fifth token, the first one that has no side.
    if (tokens.empty() || tokens.size() > 4)
        return DeclarationError{"expected 1 to 4 values", tokens.empty() ? valueEnd : tokens[4].Offset};
    // All values are parsed before the first push, so a bad third value does not leave two sides
    // behind in out.
    StyleValue v[4];
    for (std::size_t i = 0; i < tokens.size(); ++i)
        if (auto e = ParseSingle(trbl[i], tokens[i], v[i]))
            return e;
    // Row n - 1 tells which of n values each side takes. For 1px 2px 3px the row is 0, 1, 2, 1:
    // top 1px, right 2px, bottom 3px, and left 2px, because a missing left copies right.
    static constexpr std::size_t Map[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
    const std::size_t* map = Map[tokens.size() - 1];
    for (std::size_t side = 0; side < 4; ++side)
        out.push_back({trbl[side], v[map[side]]});
    return std::nullopt;
}

// A width and/or a colour (or none), each set on every longhand of its span.
std::optional<DeclarationError> ParseWidthAndColor(const std::vector<Token>& tokens,
                                                   std::span<const P> widths, std::span<const P> colours,
                                                   std::vector<StyleDeclaration>& out) {
    // ParseSingle returns an error or nothing, so a negated call means that the token was
    // accepted. Each token is tried as a width and then as a colour, which lets the two come in
    // either order. Once a part is set it is not tried again, so a second width ends in the error.
    // The word none gives a width of 0.
    std::optional<StyleValue> width, color;
    for (const Token& t : tokens) {
        StyleValue v;
        if (!width && !ParseSingle(widths[0], t, v))
            width = v;
        else if (!color && !ParseSingle(colours[0], t, v))
            color = v;
        else if (t.Kind == Token::Type::Ident && t.Text == "none")
            width = StyleValue::Of(0.0f);
        else
            return DeclarationError{"expected a width in px and a colour", t.Offset};
    }
    // A part that was not given pushes nothing and is not reset here: border: 2px adds four widths
    // and no colours.
    if (width)
        for (P p : widths)
            out.push_back({p, *width});
    if (color)
        for (P p : colours)
            out.push_back({p, *color});
    return std::nullopt;
}

// On success all three longhands are pushed, with defaults for what the value leaves out: none
// gives 0 0 auto, auto gives 1 1 auto, and a lone 2 gives 2 1 0px.
std::optional<DeclarationError> ParseFlex(const std::vector<Token>& tokens,
                                          std::vector<StyleDeclaration>& out) {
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
        // Once a grow factor is given, a missing basis is 0px and no longer the auto set at the
        // top.
        basis = StyleValue::Of(Length::Px(0));
        std::size_t next = 1;
        // Only a number token with empty Text is taken as shrink. Any other second token is left
        // for the basis, so shrink can be omitted: 1 auto gives 1 1 auto.
        if (next < tokens.size() && tokens[next].Kind == Token::Type::Number && tokens[next].Text.empty()) {
            if (auto e = ParseSingle(P::FlexShrink, tokens[next], shrink))
                return e;
            ++next;
        }
        if (next < tokens.size()) {
            if (auto e = ParseSingle(P::FlexBasis, tokens[next], basis))
                return e;
            ++next;
        }
        // Reached when the second token was already the basis and a third follows, as in 1 auto 2.
        if (next < tokens.size())
            return DeclarationError{"flex takes grow, shrink and basis", tokens[next].Offset};
    }
    out.push_back({P::FlexGrow, grow});
    out.push_back({P::FlexShrink, shrink});
    out.push_back({P::FlexBasis, basis});
    return std::nullopt;
}

// inherit or initial as the whole value: it applies to every longhand of a shorthand.
std::optional<StyleValue> CssWideKeyword(const std::vector<Token>& tokens) {
    // The keyword counts only when it stands alone. In margin: 1px inherit the word goes to
    // ParseSingle like any other value.
    if (tokens.size() != 1 || tokens[0].Kind != Token::Type::Ident)
        return std::nullopt;
    if (tokens[0].Text == "inherit")
        return StyleValue::Inherit();
    if (tokens[0].Text == "initial")
        return StyleValue::Initial();
    return std::nullopt;
}

std::optional<DeclarationError> ParseShorthand(const Shorthand& shorthand, const std::vector<Token>& tokens,
                                               std::size_t valueEnd, std::vector<StyleDeclaration>& out) {
    // This has to come before the forms, which would treat the keyword as a value for one place.
    // Here it reaches all longhands: border: inherit pushes eight declarations.
    if (auto keyword = CssWideKeyword(tokens)) {
        for (P p : LonghandsOf(shorthand))
            out.push_back({p, *keyword});
        return std::nullopt;
    }
    switch (shorthand.Syntax) {
    case Form::Sides:
        return ParseSides(tokens, valueEnd, shorthand.Longhands, out);
    case Form::Border:
        return ParseWidthAndColor(tokens, Sides("border-width"), Sides("border-color"), out);
    case Form::Outline:
        // The outline row holds the width in place 0 and the colour in place 1, so each span has a
        // length of one.
        return ParseWidthAndColor(tokens, std::span(shorthand.Longhands).first(1),
                                  std::span(shorthand.Longhands).subspan(1, 1), out);
    case Form::Flex:
        return ParseFlex(tokens, out);
    }
    return DeclarationError{"unsupported shorthand", 0};
}

std::optional<DeclarationError> ParseLonghand(P property, const std::vector<Token>& tokens,
                                              std::vector<StyleDeclaration>& out) {
    if (auto keyword = CssWideKeyword(tokens)) {
        out.push_back({property, *keyword});
        return std::nullopt;
    }
    if (tokens.size() != 1)
        return DeclarationError{"expected a single value", tokens[1].Offset};
    StyleValue v;
    if (auto e = ParseSingle(property, tokens[0], v))
        return e;
    out.push_back({property, v});
    return std::nullopt;
}

} // namespace

// Appends to out, so one vector can gather a whole block. The parsers called from here push only
// after accepting the entire value, so after an error out is as it was before the call.
std::optional<DeclarationError> ParseDeclaration(std::string_view name, std::string_view value,
                                                 std::vector<StyleDeclaration>& out) {
    std::vector<Token> tokens;
    if (auto e = Detail::Tokenize(value, tokens))
        return e;
    // ParseFlex reads tokens[0], and ParseLonghand reads tokens[1] when the count is not one. Both
    // rely on an empty list being turned away here.
    if (tokens.empty())
        return DeclarationError{"missing value", 0};
    if (const Shorthand* shorthand = FindShorthand(name))
        return ParseShorthand(*shorthand, tokens, value.size(), out);
    if (auto property = PropertyFromName(name))
        return ParseLonghand(*property, tokens, out);
    // CssParser::ParseBlock recognises this error by its opening words, "unknown property", and
    // then marks the name instead of the value. Change the wording in both places together.
    return DeclarationError{"unknown property '" + std::string(name) + "'", 0};
}

} // namespace Engine::UI
