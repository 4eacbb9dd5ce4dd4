// Custom properties (--name) and var(): inherited, resolved when styles are computed.
#include "Engine/UI/Elements/Button.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace Engine::UI {
namespace {

using Testing::AddNamed;
using Testing::MakeDocument;

constexpr Color Red = Color::Rgb(255, 0, 0), Blue = Color::Rgb(0, 0, 255), Lime = Color::Rgb(0, 255, 0);

// The tree is root > Panel.panel > Target.target; the root's sheet sets --accent: red and color: blue.
struct VariableCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* Name;
    // Appended after the root's rule, so a case can build on --accent and the inherited blue.
    const char* Css;
    Color Text;
    // Cases that leave this out also check that the background stays at its initial value.
    Color Background = Color::Transparent();
};

class Variables : public testing::TestWithParam<VariableCase> {};

TEST_P(Variables, ResolveAtStyleTime) {
    auto doc = MakeDocument(std::string(".root { --accent: #ff0000; color: #0000ff; }\n") + GetParam().Css);
    auto& panel = AddNamed(doc->Root(), "Panel", "panel");
    auto& target = AddNamed(panel, "Target", "target");
    // An update of zero seconds computes styles and layout without moving any time on.
    doc->Update(0);
    EXPECT_EQ(target.ResolvedStyle().TextColor, GetParam().Text);
    EXPECT_EQ(target.ResolvedStyle().BackgroundColor, GetParam().Background);
}

// The three colours tell the outcomes apart: red is the root's --accent, blue the text colour
// inherited from the root, and lime a fallback, redefinition or plain value. In the Missing cases
// ".panel .target" outranks ".target", and its unresolved var() does not bring the weaker lime
// rule back, so the text turns blue. The 12px case ends the same way, as a length is no colour. In
// the cycle --x and --y name each other, so neither has a value and the fallback is used.
INSTANTIATE_TEST_SUITE_P(
    Cases, Variables,
    testing::Values(
        VariableCase{"InheritedFromTheRoot", ".target { color: var(--accent); }", Red},
        VariableCase{"RedefinedOnTheWay", ".panel { --accent: #00ff00; } .target { color: var(--accent); }",
                     Lime},
        VariableCase{"FallbackWhenNotSet", ".target { color: var(--missing, #00ff00); }", Lime},
        VariableCase{"NestedFallback", ".target { color: var(--missing, var(--accent)); }", Red},
        VariableCase{"FallbackUnusedWhenSet", ".target { color: var(--accent, #00ff00); }", Red},
        // Not set and no fallback: as if no rule set the property (colour inherits, background initial).
        VariableCase{"MissingInheritsAnInheritedProperty",
                     ".target { color: #00ff00; } .panel .target { color: var(--missing); }", Blue},
        VariableCase{
            "MissingResetsAPlainProperty",
            ".target { background-color: #00ff00; } .panel .target { background-color: var(--missing); }",
            Blue},
        VariableCase{"ValueInvalidForThePropertyIsUnset",
                     ".target { --w: 12px; color: #00ff00; } .panel .target { color: var(--w); }", Blue},
        VariableCase{"OneVariableNamesAnother", ".target { --text: var(--accent); color: var(--text); }",
                     Red},
        VariableCase{"SameElementDeclarationOrderDoesNotMatter",
                     ".target { --text: var(--fill); --fill: #00ff00; color: var(--text); }", Lime},
        VariableCase{"CycleIsInvalidAndFallsBack",
                     ".target { --x: var(--y); --y: var(--x); color: var(--x, #00ff00); }", Lime},
        VariableCase{"LaterPlainDeclarationWins", ".target { color: var(--accent); color: #00ff00; }", Lime},
        VariableCase{"LaterVariableDeclarationWins", ".target { color: #00ff00; color: var(--accent); }",
                     Red},
        VariableCase{"InsideAFunctionFallback",
                     ".target { background-color: var(--missing, rgb(0, 255, 0)); }", Blue, Lime},
        VariableCase{"CustomPropertyNamesAreCaseSensitive", ".target { color: var(--Accent, #00ff00); }",
                     Lime}),
    [](const auto& tested) { return std::string(tested.param.Name); });

TEST(Variables, ExpandShorthands) {
    // A shorthand holding var() can only be split once the variable is known. Here the border
    // gives 2px and lime to the sides, and the margin gives 3px above and below, 1px left and
    // right.
    auto doc = MakeDocument(".root { --edge: #00ff00; --gap: 3px; } "
                            ".a { border: 2px var(--edge); margin: var(--gap) 1px; }");
    auto& e = AddNamed(doc->Root(), "E", "a");
    doc->Update(0);
    const ComputedStyle& s = e.ResolvedStyle();
    EXPECT_FLOAT_EQ(s.BorderLeftWidth, 2);
    EXPECT_EQ(s.BorderTopColor, Lime);
    EXPECT_EQ(s.BorderBottomColor, Lime);
    EXPECT_EQ(s.MarginTop, Length::Px(3));
    EXPECT_EQ(s.MarginLeft, Length::Px(1));
}

// A theme is a class on the root that redefines the palette; descendants follow it both ways.
TEST(Variables, ThemeClassOnTheRootRestylesDescendants) {
    // ".dark.root" names two classes and so outranks ".root" whenever the root has both; the order
    // of the rules does not matter.
    auto doc = MakeDocument(".root { --ink: #ff0000; } .dark.root { --ink: #0000ff; } "
                            ".title { color: var(--ink); } Button { background-color: var(--ink); }");
    auto& panel = AddNamed(doc->Root(), "Panel");
    auto& title = AddNamed(panel, "Title", "title");
    auto& button = AddNamed<Button>(panel, "Go");
    doc->Update(0);
    ASSERT_EQ(title.ResolvedStyle().TextColor, Red);
    // Only the root changes, yet the title and the button must be restyled by the next update,
    // since they use the inherited --ink.
    doc->Root().AddClass("dark");
    doc->Update(0);
    EXPECT_EQ(title.ResolvedStyle().TextColor, Blue);
    EXPECT_EQ(button.ResolvedStyle().BackgroundColor, Blue);
    // The way back shows that no value of the dark palette is kept by the descendants.
    doc->Root().RemoveClass("dark");
    doc->Update(0);
    EXPECT_EQ(title.ResolvedStyle().TextColor, Red);
    EXPECT_EQ(button.ResolvedStyle().BackgroundColor, Red);
}

TEST(Variables, ElementAddedLaterSeesTheSet) {
    auto doc = MakeDocument(".root { --ink: #ff0000; } .late { color: var(--ink); }");
    // The root is styled once before the new element exists, so the second update has to give it
    // variables computed earlier.
    doc->Update(0);
    auto& late = AddNamed(doc->Root(), "Late", "late");
    doc->Update(0);
    EXPECT_EQ(late.ResolvedStyle().TextColor, Red);
}

} // namespace
} // namespace Engine::UI
