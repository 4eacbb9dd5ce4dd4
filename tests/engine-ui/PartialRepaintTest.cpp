/*
 * Checks partial repainting pixel by pixel: a canvas kept across many changes, and painted only
 * through PaintChanges, has to match a canvas painted from scratch. MakeScreen builds the document
 * and hands out pointers into its tree, a Step mutates that tree, and FirstDifference compares the
 * two canvases. A round runs in a fixed order: change, Update, then PaintChanges, because styles
 * and layout must be current before damage is painted. The region tests read the returned
 * PaintStats instead, to see that a small change paints little and that a new size, scale or clear
 * colour paints everything.
 */
#include "Engine/UI/Elements/Label.h"
#include "Engine/UI/Elements/ScrollView.h"
#include "Engine/UI/Paint/OffscreenCanvas.h"
#include "TestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace Engine::UI {
namespace {

using Testing::AddNamed;

// A small screen with what a game screen holds: text, rounded and hexagonal keys, a rotated badge, a
// scrolled list, a themed root; its sheet switches the palette by a class on the root.
constexpr const char* ScreenCss = R"(
.root { --ink: #1F2430; --paper: #FAFAF7; --accent: #F2B705; background-color: var(--paper); }
.root.dark { --ink: #ECEFF4; --paper: #20242C; --accent: #B58900; }
#Word { height: 40px; font-size: 24px; color: var(--ink); text-align: center; white-space: nowrap; }
#Keys { flex-direction: row; height: 70px; }
.key { width: 60px; height: 64px; margin-left: 4px; background-color: var(--accent); shape: hexagon-pointy;
       border-radius: 6px; color: var(--ink); font-size: 20px; text-align: center; vertical-align: middle; }
.key.pressed { background-color: #888888; }
#Badge { position: absolute; left: 220px; top: 8px; width: 50px; height: 24px; rotate: 12deg;
         background-color: #C0392B; border-radius: 8px; color: white; font-size: 12px; }
#List { height: 80px; border: 1px var(--ink); border-radius: 6px; }
.item { height: 20px; font-size: 14px; color: var(--ink); }
#Toast { height: 24px; background-color: #2E86DE; color: white; border-radius: 12px; }
.focused { outline: 3px #1D4ED8; outline-offset: 2px; }
)";

// Doc owns the tree and the other pointers only borrow from it, so a step that destroys an element
// must also drop its pointer here.
struct Screen {
    std::unique_ptr<UIDocument> Doc;
    Label* Word = nullptr;
    // In row order, so after the first key is erased Keys[0] is the key that was built as "b".
    std::vector<Label*> Keys;
    Label* Badge = nullptr;
    ScrollView* List = nullptr;
    Label* Toast = nullptr;
};

// The declared heights add up to 40 + 70 + 80 + 24 = 214px of the 260px viewport. A later step
// that grows the word to 56px makes that 230px, so the column still fits and everything below the
// word simply moves down.
Screen MakeScreen(float scale) {
    Screen s;
    s.Doc = std::make_unique<UIDocument>(Size{300, 260}, scale);
    s.Doc->AddStyleSheet(StyleSheet::Parse(ScreenCss, "screen.css"));
    VisualElement& root = s.Doc->Root();
    // Left without text, so the first typing step goes from an empty label to one letter.
    s.Word = &AddNamed<Label>(root, "Word");
    auto& keys = AddNamed(root, "Keys");
    for (const char* letter : {"a", "b", "c", "d"}) {
        s.Keys.push_back(&AddNamed<Label>(keys, letter, "key"));
        s.Keys.back()->SetText(letter);
    }
    // Positioned absolutely, so it takes no room in the column and overlaps the word: repainting
    // either one has to get the shared pixels right.
    s.Badge = &AddNamed<Label>(root, "Badge");
    s.Badge->SetText("new");
    s.List = &AddNamed<ScrollView>(root, "List");
    // Three 20px rows make 60px of content in the 80px list; the row added by a later step brings
    // it to 80px.
    for (int i = 0; i < 3; ++i)
        AddNamed<Label>(*s.List, "item", "item").SetText("word " + std::to_string(i));
    s.Toast = &AddNamed<Label>(root, "Toast");
    s.Toast->SetText("Nice!");
    return s;
}

// The first differing pixel between a canvas and a full paint of the document, or nothing.
std::optional<std::string> FirstDifference(const OffscreenCanvas& kept, UIDocument& doc) {
    // Same viewport, scale and fonts as the kept canvas, so a differing pixel can only come from
    // how it was painted.
    OffscreenCanvas fresh(doc.ViewportSize(), doc.PixelScale(), doc.Fonts());
    doc.Paint(fresh.GetPainter());
    // The loops use the kept canvas's dimensions, so it must still have the document's current
    // size; the steps compared this way don't resize anything. The comparison is exact, with no
    // tolerance for rounding at the edge of a repainted region.
    for (int y = 0; y < kept.PixelHeight(); ++y)
        for (int x = 0; x < kept.PixelWidth(); ++x)
            if (!(kept.PixelAt(x, y) == fresh.PixelAt(x, y)))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return std::nullopt;
}

// Change receives the screen as an argument instead of capturing it, so one table can be built
// first and run on whichever screen a test makes.
struct Step {
    const char* What;
    std::function<void(Screen&)> Change;
};

// The parameter is the pixel scale handed to MakeScreen.
class PartialRepaint : public ::testing::TestWithParam<float> {};

// After every change the kept canvas, painted only where something changed, equals a full paint.
TEST_P(PartialRepaint, EqualsAFullPaintAfterEveryChange) {
    Screen s = MakeScreen(GetParam());
    OffscreenCanvas kept(s.Doc->ViewportSize(), s.Doc->PixelScale(), s.Doc->Fonts());
    s.Doc->Update(0);
    // Later partial paints build on this one, so the test stops here if it was not a full paint.
    ASSERT_TRUE(s.Doc->PaintChanges(kept.GetPainter()).Full) << "the first paint paints everything";

    // The steps are cumulative and run on one screen, so their order matters: a step starts from
    // the state the previous ones left, such as a toast that stays transparent until near the end.
    const std::vector<Step> steps = {
        {"a letter typed", [](Screen& x) { x.Word->SetText("A"); }},
        {"two more letters", [](Screen& x) { x.Word->SetText("ABC"); }},
        {"a letter deleted (the text shrinks)", [](Screen& x) { x.Word->SetText("AB"); }},
        {"a key restyled by a class", [](Screen& x) { x.Keys[1]->AddClass("pressed"); }},
        {"the key let go", [](Screen& x) { x.Keys[1]->RemoveClass("pressed"); }},
        {"the toast half faded", [](Screen& x) { x.Toast->Style().SetOpacity(0.5f); }},
        {"the toast gone", [](Screen& x) { x.Toast->Style().SetOpacity(0); }},
        {"the badge turned further", [](Screen& x) { x.Badge->Style().SetRotate(-20); }},
        {"a word added to the list",
         [](Screen& x) { AddNamed<Label>(*x.List, "item", "item").SetText("more"); }},
        {"the list scrolled", [](Screen& x) { x.List->ScrollBy(0, 15); }},
        {"a key focused (its ring lies outside it)", [](Screen& x) { x.Keys[1]->AddClass("focused"); }},
        {"the focus moved to the next key",
         [](Screen& x) {
             // Both classes change before a single Update, so one paint has to erase the old ring
             // and draw the new one. A ring reaches 2px offset + 3px width = 5px beyond its key
             // while the keys are 4px apart, so it also covers 1px of the neighbour.
             x.Keys[1]->RemoveClass("focused");
             x.Keys[2]->AddClass("focused");
         }},
        {"the focus moved into the list (its ring clipped by it)",
         [](Screen& x) {
             x.Keys[2]->RemoveClass("focused");
             x.List->ChildAt(0).AddClass("focused");
         }},
        {"the focus moved to the toast",
         [](Screen& x) {
             x.List->ChildAt(0).RemoveClass("focused");
             // The toast has opacity 0 here, so it gains the class while invisible; the later step
             // that sets opacity to 1 has to bring up toast and ring together.
             x.Toast->AddClass("focused");
         }},
        {"a key removed (the row closes up)",
         [](Screen& x) {
             // The returned owner is discarded, which destroys the label, so its pointer is erased
             // at once. The remaining keys move left by 60 + 4 = 64px.
             x.Keys[0]->RemoveFromHierarchy();
             x.Keys.erase(x.Keys.begin());
         }},
        {"the keys hidden", [](Screen& x) { x.Keys[0]->Parent()->Style().SetDisplay(DisplayMode::None); }},
        {"the keys shown again",
         [](Screen& x) { x.Keys[0]->Parent()->Style().SetDisplay(DisplayMode::Flex); }},
        {"the word grew (everything below moves down)",
         [](Screen& x) { x.Word->Style().SetHeight(Length::Px(56)); }},
        {"the badge moved", [](Screen& x) { x.Badge->Style().SetTop(Length::Px(30)); }},
        {"the list emptied", [](Screen& x) { x.List->Clear(); }},
        {"the dark theme", [](Screen& x) { x.Doc->Root().AddClass("dark"); }},
        {"the toast back, in the dark, focused", [](Screen& x) { x.Toast->Style().SetOpacity(1); }},
        {"the focus gone", [](Screen& x) { x.Toast->RemoveClass("focused"); }},
    };
    for (const Step& step : steps) {
        // The kept canvas is not cleared between rounds, so a region missed by one paint stays
        // stale and shows up in the comparison. EXPECT lets the remaining steps run after a
        // mismatch.
        step.Change(s);
        s.Doc->Update(0);
        s.Doc->PaintChanges(kept.GetPainter());
        auto diff = FirstDifference(kept, *s.Doc);
        EXPECT_FALSE(diff) << "after " << step.What << ": " << diff.value_or("");
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, PartialRepaint, ::testing::Values(1.0f, 2.0f));

TEST(PartialRepaintRegions, ALetterRepaintsOnlyAroundTheWord) {
    Screen s = MakeScreen(2);
    OffscreenCanvas kept(s.Doc->ViewportSize(), s.Doc->PixelScale(), s.Doc->Fonts());
    s.Doc->Update(0);
    // Takes the first full paint out of the way, so the stats below describe the letter alone.
    s.Doc->PaintChanges(kept.GetPainter());

    s.Word->SetText("A");
    s.Doc->Update(0);
    UIDocument::PaintStats stats = s.Doc->PaintChanges(kept.GetPainter());
    EXPECT_FALSE(stats.Full);
    EXPECT_GE(stats.Regions, 1);
    EXPECT_GT(stats.PixelsPainted, 0);
    // The word's box is 40px of the 260px height, about 15% of the target at full width, so
    // passing needs a region tighter than the whole box. Multiplying by ten avoids a rounding
    // division.
    EXPECT_LT(stats.PixelsPainted * 10, stats.TargetPixels) << "a tenth of the target at most";

    // Nothing changed: nothing is painted.
    s.Doc->Update(0);
    stats = s.Doc->PaintChanges(kept.GetPainter());
    EXPECT_FALSE(stats.Full);
    EXPECT_EQ(stats.PixelsPainted, 0);
}

TEST(PartialRepaintRegions, NewSizeScaleOrClearColourPaintsEverything) {
    const std::vector<Step> steps = {
        {"a new viewport size",
         [](Screen& x) {
             x.Doc->SetViewportSize({300, 300});
         }},
        {"a new pixel scale", [](Screen& x) { x.Doc->SetPixelScale(1.5f); }},
        {"a new clear colour", [](Screen& x) { x.Doc->SetClearColor(Color::Rgba(0, 0, 0, 255)); }},
    };
    for (const Step& step : steps) {
        // A new screen for each step, so a full paint can't be left over from an earlier change.
        Screen s = MakeScreen(1);
        OffscreenCanvas first(s.Doc->ViewportSize(), s.Doc->PixelScale(), s.Doc->Fonts());
        s.Doc->Update(0);
        s.Doc->PaintChanges(first.GetPainter());
        step.Change(s);
        s.Doc->Update(0);
        // Made after the change, so it takes the new viewport size and scale.
        OffscreenCanvas next(s.Doc->ViewportSize(), s.Doc->PixelScale(), s.Doc->Fonts());
        EXPECT_TRUE(s.Doc->PaintChanges(next.GetPainter()).Full) << step.What;
    }
}

} // namespace
} // namespace Engine::UI
