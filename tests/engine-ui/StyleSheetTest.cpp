/*
 * Checks stylesheets from text to resolved style. The parse tests feed broken CSS and read the
 * position and reason from the LoadError, the cascade tests build a small tree and look at which
 * rule wins after an Update, and the value tests check shorthands, outlines, colours and inline
 * declarations. Most cases are rows of a table run by one parameterised test, so a new case
 * usually needs only a new row. Resolved styles are read after Update, since that is where the
 * cascade is applied.
 */
#include "Engine/UI/Base/LoadError.h"
#include "Engine/UI/Elements/Button.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace Engine::UI {
namespace {

using Testing::AddNamed;
using Testing::MakeDocument;

// Line and Column count from 1. Reason is only a fragment that the message must contain, so the
// wording around it may change.
struct ParseErrorCase {
    const char* Name;
    const char* Css;
    int Line;
    int Column;
    const char* Reason;
};

class StyleSheetParseErrors : public testing::TestWithParam<ParseErrorCase> {};

// Catches the error by hand because its fields are checked; FAIL covers input that parses without
// complaint.
TEST_P(StyleSheetParseErrors, NameFileLineAndColumn) {
    const ParseErrorCase& c = GetParam();
    try {
        StyleSheet::Parse(c.Css, "test.css");
        FAIL() << "parsed without error";
    } catch (const LoadError& e) {
        EXPECT_EQ(e.File(), "test.css");
        EXPECT_EQ(e.Line(), c.Line);
        EXPECT_EQ(e.Column(), c.Column);
        EXPECT_NE(e.Reason().find(c.Reason), std::string::npos) << e.what();
        // The full message must also carry the position in file:line: form, such as "test.css:2:".
        EXPECT_NE(std::string(e.what()).find("test.css:" + std::to_string(c.Line) + ":"), std::string::npos);
    }
}

// The column points at the offending token: in ".a { color: #12345; }" the '#' is character 13,
// and with five margins it is the fifth value, at 30. A missing brace is reported one past the
// end, at 17 for 16 characters of text, but an unclosed comment at its opening. A property name is
// checked even when its value is a var(), and a broken var() is found inside a fallback too. The
// generator at the end turns Name into part of the test's name, so names must be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, StyleSheetParseErrors,
    testing::Values(
        ParseErrorCase{"UnknownProperty", "Label {\n  colour: red;\n}", 2, 3, "unknown property 'colour'"},
        ParseErrorCase{"BadHexColour", ".a { color: #12345; }", 1, 13, "hex colour"},
        ParseErrorCase{"UnsupportedUnit", "\n\n.a { width: 10em; }", 3, 13, "expected a length"},
        ParseErrorCase{"MissingBrace", ".a { color: red;", 1, 17, "missing '}'"},
        ParseErrorCase{"EmptyClassName", ".a..b { color: red; }", 1, 4, "class name"},
        ParseErrorCase{"UnsupportedPseudoClass", "Button:focus { color: red; }", 1, 7, ":focus"},
        ParseErrorCase{"DanglingChildCombinator", ".a > { color: red; }", 1, 6, "'>'"},
        ParseErrorCase{"AtRule", "@media screen { }", 1, 1, "at-rules"},
        ParseErrorCase{"UnterminatedComment", ".a { }\n/* never closed", 2, 1, "comment"},
        ParseErrorCase{"BadKeyword", ".a {\n  flex-direction: sideways;\n}", 2, 19, "row, row-reverse"},
        ParseErrorCase{"NegativeBorder", ".a { border-width: -1px; }", 1, 20, "negative"},
        ParseErrorCase{"NegativeOutlineWidth", ".a { outline-width: -2px; }", 1, 21, "negative"},
        ParseErrorCase{"OutlineInPercent", ".a { outline-offset: 10%; }", 1, 22, "length in px"},
        ParseErrorCase{"OutlineTwoWidths", ".a { outline: 2px 3px; }", 1, 19, "a width in px and a colour"},
        ParseErrorCase{"TooManySides", ".a { margin: 1px 2px 3px 4px 5px; }", 1, 30, "1 to 4"},
        ParseErrorCase{"VarWithoutDashes", ".a { color: var(accent); }", 1, 17, "custom property name"},
        ParseErrorCase{"VarWithTwoNames", ".a { color: var(--a --b); }", 1, 21, "expected ')'"},
        ParseErrorCase{"BrokenVarInFallback", ".a { color: var(--a, var(b)); }", 1, 26,
                       "custom property name"},
        ParseErrorCase{"VarOfUnknownProperty", ".a {\n  colour: var(--a);\n}", 2, 3,
                       "unknown property 'colour'"},
        ParseErrorCase{"CustomPropertyWithoutName", ".a { --: red; }", 1, 6, "name after '--'"}),
    [](const auto& tested) { return std::string(tested.param.Name); });

TEST(StyleSheet, FileErrorsNameTheFile) {
    try {
        // The path is joined by literal concatenation, so the macro must expand to a string
        // literal.
        StyleSheet::LoadFile(TESSARY_UI_FIXTURES "/Broken.css");
        FAIL() << "parsed without error";
    } catch (const LoadError& e) {
        // Searched rather than compared, since the path in front depends on the build.
        EXPECT_NE(e.File().find("Broken.css"), std::string::npos);
        EXPECT_EQ(e.Line(), 4);
        EXPECT_EQ(e.Column(), 12);
    }
}

// The target is Button#Go.primary.big inside VisualElement.panel inside the root.
struct CascadeCase {
    const char* Name;
    const char* Css;
    Color Expected;
};

// A row's sheet is the document's only author sheet, so the expected colour follows from that text
// and the built-in defaults.
class Cascade : public testing::TestWithParam<CascadeCase> {};

// Green is the CSS named colour, whose green channel is 128 and not 255.
constexpr Color Red = Color::Rgb(255, 0, 0), Blue = Color::Rgb(0, 0, 255), Green = Color::Rgb(0, 128, 0);

// The panel between root and button makes the root a grandparent, which is what tells the child
// combinator from the descendant one.
TEST_P(Cascade, PicksTheWinningRule) {
    auto doc = MakeDocument(GetParam().Css);
    auto& panel = AddNamed(doc->Root(), "Panel", "panel");
    auto& target = AddNamed<Button>(panel, "Go", "primary big");
    doc->Update(0);
    EXPECT_EQ(target.ResolvedStyle().TextColor, GetParam().Expected);
}

// Specificity is compared before order: ".panel Button" counts one class and one type, so it beats
// the later ".primary" with one class. In a selector list only the matching part counts, so
// "Label, .primary" competes as a class and beats the later "Button". Black is the initial text
// colour and stands for no rule having applied, as with ".root > Button", where the root is not
// the direct parent.
INSTANTIATE_TEST_SUITE_P(
    Cases, Cascade,
    testing::Values(
        CascadeCase{"ClassBeatsType", "Button { color: red; } .primary { color: blue; }", Blue},
        CascadeCase{"SpecificityBeatsOrder", ".primary { color: blue; } Button { color: red; }", Blue},
        CascadeCase{"LaterWinsAtEqualSpecificity", ".primary { color: blue; } .big { color: green; }", Green},
        CascadeCase{"IdBeatsClasses", "#Go { color: red; } .primary.big { color: blue; }", Red},
        CascadeCase{"DescendantAddsSpecificity", ".panel Button { color: red; } .primary { color: blue; }",
                    Red},
        CascadeCase{"ChildCombinatorMatchesParent", ".panel > Button { color: red; }", Red},
        CascadeCase{"ChildCombinatorSkipsGrandparent", ".root > Button { color: red; }", Color::Black()},
        CascadeCase{"DescendantReachesGrandparent", ".root Button { color: red; }", Red},
        CascadeCase{"UniversalSelector", "* { color: red; }", Red},
        CascadeCase{"SelectorListUsesBestMatch", "Label, .primary { color: red; } Button { color: blue; }",
                    Red},
        CascadeCase{"HoverDoesNotMatchUntilHovered", "Button:hover { color: red; }", Color::Black()},
        CascadeCase{"InheritsFromAncestor", ".panel { color: blue; }", Blue},
        CascadeCase{"InitialResetsInheritance", ".panel { color: blue; } Button { color: initial; }",
                    Color::Black()}),
    [](const auto& tested) { return std::string(tested.param.Name); });

// Plain TEST cases share the suite name with the fixture above but don't derive from it, so they
// have no parameter and build their own documents.
TEST(Cascade, InlineStyleBeatsEveryRule) {
    auto doc = MakeDocument("#Go.primary { opacity: 0.2; }");
    auto& target = AddNamed<Button>(doc->Root(), "Go", "primary");
    target.Style().SetOpacity(0.7f);
    doc->Update(0);
    EXPECT_FLOAT_EQ(target.ResolvedStyle().Opacity, 0.7f);
    // Dropping the inline value uncovers the rule again: 0.7 gives way to 0.2 on the next update.
    target.Style().Reset(StyleProperty::Opacity);
    doc->Update(0);
    EXPECT_FLOAT_EQ(target.ResolvedStyle().Opacity, 0.2f);
}

TEST(Cascade, BuiltInDefaultsLoseToAnyAuthorRule) {
    // The defaults give Button a background with a type selector; a universal rule still wins.
    auto doc = MakeDocument("* { background-color: red; }");
    auto& button = AddNamed<Button>(doc->Root(), "B");
    doc->Update(0);
    EXPECT_EQ(button.ResolvedStyle().BackgroundColor, Red);
}

// Both rules have one class, so specificity ties and the sheet added second decides.
TEST(Cascade, LaterDocumentSheetWins) {
    auto doc = MakeDocument(".a { color: red; }");
    doc->AddStyleSheet(StyleSheet::Parse(".a { color: blue; }", "second.css"));
    auto& e = AddNamed(doc->Root(), "E", "a");
    doc->Update(0);
    EXPECT_EQ(e.ResolvedStyle().TextColor, Blue);
}

TEST(Cascade, ElementSheetAppliesToItsSubtreeOnly) {
    auto doc = MakeDocument();
    auto& scoped = AddNamed(doc->Root(), "Scoped");
    auto& inside = AddNamed(scoped, "Inside", "x");
    auto& outside = AddNamed(doc->Root(), "Outside", "x");
    // Attached after the children were added and still applied to them. Both elements carry class
    // x, so only their place in the tree explains the different colours.
    scoped.AddStyleSheet(StyleSheet::Parse(".x { color: red; }", "scoped.css"));
    doc->Update(0);
    EXPECT_EQ(inside.ResolvedStyle().TextColor, Red);
    EXPECT_EQ(outside.ResolvedStyle().TextColor, Color::Black());
}

// Declarations go into a rule as they stand; the other fields are the longhand values expected
// after the cascade.
struct OutlineCase {
    const char* Declarations;
    float Width, Offset;
    Color Colour;
};

class OutlineValues : public testing::TestWithParam<OutlineCase> {};

// An empty declaration text gives an empty rule, so that row checks the initial values.
TEST_P(OutlineValues, SetTheLonghands) {
    auto doc = MakeDocument(std::string(".a { ") + GetParam().Declarations + " }");
    auto& e = AddNamed(doc->Root(), "E", "a");
    doc->Update(0);
    const ComputedStyle& s = e.ResolvedStyle();
    EXPECT_FLOAT_EQ(s.OutlineWidth, GetParam().Width);
    EXPECT_FLOAT_EQ(s.OutlineOffset, GetParam().Offset);
    EXPECT_EQ(s.OutlineColor, GetParam().Colour);
    EXPECT_FLOAT_EQ(s.BorderTopWidth, 0) << "an outline is no border";
}

// The shorthand takes width and colour in either order, and a missing colour means black. The last
// two rows differ on purpose: "none" after "3px red" zeroes the width but leaves the colour red,
// while "initial" resets the colour to black as well. An offset may be negative, unlike a width.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutlineValues,
    testing::Values(OutlineCase{"", 0, 0, Color::Black()},
                    OutlineCase{"outline-width: 3px; outline-color: #ff0000; outline-offset: 2px;", 3, 2,
                                Color::Rgb(255, 0, 0)},
                    OutlineCase{"outline: 3px #00ff00;", 3, 0, Color::Rgb(0, 255, 0)},
                    OutlineCase{"outline: #0000ff 4px; outline-offset: -1px;", 4, -1, Color::Rgb(0, 0, 255)},
                    OutlineCase{"outline: 2px;", 2, 0, Color::Black()},
                    OutlineCase{"outline: 3px red; outline: none;", 0, 0, Color::Rgb(255, 0, 0)},
                    OutlineCase{"outline: 3px red; outline: initial;", 0, 0, Color::Black()}));

// Three margins mean top, sides, bottom, so left repeats the right-hand 2px. Two paddings mean
// vertical, then horizontal. "flex: 2" sets grow to 2, shrink to 1 and the basis to 0px. Radii run
// clockwise from the top left, so the fourth value, 4px, lands on the bottom left.
TEST(StyleValues, ShorthandsExpandToLonghands) {
    auto doc = MakeDocument(".a { margin: 1px 2px 3px; padding: 4px 5px; flex: 2; border: 3px #00ff00; "
                            "border-radius: 1px 2px 3px 4px; }");
    auto& e = AddNamed(doc->Root(), "E", "a");
    doc->Update(0);
    const ComputedStyle& s = e.ResolvedStyle();
    EXPECT_EQ(s.MarginTop, Length::Px(1));
    EXPECT_EQ(s.MarginRight, Length::Px(2));
    EXPECT_EQ(s.MarginBottom, Length::Px(3));
    EXPECT_EQ(s.MarginLeft, Length::Px(2));
    EXPECT_EQ(s.PaddingTop, Length::Px(4));
    EXPECT_EQ(s.PaddingLeft, Length::Px(5));
    EXPECT_FLOAT_EQ(s.FlexGrow, 2);
    EXPECT_FLOAT_EQ(s.FlexShrink, 1);
    EXPECT_EQ(s.FlexBasis, Length::Px(0));
    EXPECT_FLOAT_EQ(s.BorderLeftWidth, 3);
    EXPECT_EQ(s.BorderBottomColor, Color::Rgb(0, 255, 0));
    EXPECT_EQ(s.BorderTopLeftRadius, Length::Px(1));
    EXPECT_EQ(s.BorderBottomLeftRadius, Length::Px(4));
}

struct ColourCase {
    const char* Text;
    Color Expected;
};

// Looks at the parsed sheet directly, without a document or a cascade, so a failure here points at
// the colour parser.
class ColourSyntax : public testing::TestWithParam<ColourCase> {};

TEST_P(ColourSyntax, Parses) {
    auto sheet = StyleSheet::Parse(std::string(".a { color: ") + GetParam().Text + "; }", "test.css");
    // These two checks are ASSERTs because the line after them indexes into both lists.
    ASSERT_EQ(sheet->Rules().size(), 1u);
    ASSERT_EQ(sheet->Rules()[0].Declarations.size(), 1u);
    EXPECT_EQ(sheet->Rules()[0].Declarations[0].Value.ColorValue, GetParam().Expected);
}

// A three-digit colour doubles each digit, so #abc is aa bb cc. Eight digits end with the alpha. A
// fractional alpha is scaled to a byte and rounded: 0.5 * 255 = 127.5 becomes 128.
INSTANTIATE_TEST_SUITE_P(Cases, ColourSyntax,
                         testing::Values(ColourCase{"#abc", Color::Rgb(0xaa, 0xbb, 0xcc)},
                                         ColourCase{"#A1B2C3", Color::Rgb(0xa1, 0xb2, 0xc3)},
                                         ColourCase{"#11223344", Color::Rgba(0x11, 0x22, 0x33, 0x44)},
                                         ColourCase{"rgb(10, 20, 30)", Color::Rgb(10, 20, 30)},
                                         ColourCase{"rgba(10,20,30,0.5)", Color::Rgba(10, 20, 30, 128)},
                                         ColourCase{"white", Color::White()},
                                         ColourCase{"transparent", Color::Transparent()}));

TEST(StyleValues, InlineCssParsesDeclarations) {
    auto doc = MakeDocument();
    auto& e = AddNamed(doc->Root(), "E");
    // Inline CSS is a bare declaration list without selector or braces, and the last semicolon may
    // be left out.
    e.Style().SetFromCss("width: 50%; rotate: 90deg; display: none");
    doc->Update(0);
    // A percentage stays a percentage in the resolved style; it is not turned into pixels here.
    EXPECT_EQ(e.ResolvedStyle().Width, Length::Percent(50));
    EXPECT_FLOAT_EQ(e.ResolvedStyle().Rotate, 90);
    EXPECT_EQ(e.ResolvedStyle().Display, DisplayMode::None);
    // An angle needs its unit, so a bare 90 is refused.
    EXPECT_THROW(e.Style().SetFromCss("rotate: 90"), LoadError);
    // Inline styles are resolved without a cascade of their own: variables stay in stylesheets.
    EXPECT_THROW(e.Style().SetFromCss("color: var(--ink)"), LoadError);
    // Defining a variable inline is refused just like using one.
    EXPECT_THROW(e.Style().SetFromCss("--ink: red"), LoadError);
}

} // namespace
} // namespace Engine::UI
