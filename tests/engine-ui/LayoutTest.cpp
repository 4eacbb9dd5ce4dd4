/*
 * These tests build small element trees from CSS, run an update with no time passing, and compare
 * the resulting boxes with values worked out by hand or taken from the document's own font
 * measurements. A table of parameterised cases covers flex placement with one fixed tree, so that
 * just the style differs between cases. Separate tests cover sizing to content, text wrapping,
 * scrolling, and layout being redone after text, style or viewport changes. Boxes are read after
 * an update, since that is where layout is brought up to date.
 */
#include "Engine/UI/Elements/Label.h"
#include "Engine/UI/Elements/ScrollView.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace Engine::UI {
namespace {

using Testing::AddNamed;
using Testing::MakeDocument;

// A 300 x 200 viewport whose root holds a container "C" styled by the case; its children are A, B, D, and
// A and B hold one element each, AI and BI (their content, for the automatic minimum sizes).
struct FlexCase {
    // Becomes the last part of the generated test name, so it must be unique in the table and hold
    // only characters that are valid in an identifier.
    const char* Name;
    // Appended after the shared rules, so a case can override them at equal specificity.
    // WrapStartsNewLines uses this to set flex-grow of C back to 0 and give it a width of 120.
    const char* Css;
    // Expected boxes as x, y, width and height, measured from the outer corner of C. With 10 of
    // padding and 5 of border, the first child in normal flow starts at 15, 15 and is 300 - 2 * 15
    // = 270 wide. Absolute children ignore the padding: left 10 and top 20 give 10, 20 even when C
    // has 10 of padding. A child with display: none is expected to have an all-zero box.
    Rect A, B, D;
};

// Holds no state: each case builds its own document, so no style or layout carries over from one
// case to the next.
class FlexLayoutCases : public testing::TestWithParam<FlexCase> {};

TEST_P(FlexLayoutCases, PlacesChildren) {
    // The root is a row, so flex-grow widens C to the full 300 while the default stretch gives it
    // the full height of 200. The expected numbers in the table rest on that size.
    auto doc =
        MakeDocument(std::string(".root { flex-direction: row; } #C { flex-grow: 1; } ") + GetParam().Css);
    auto& c = AddNamed(doc->Root(), "C");
    auto& a = AddNamed(c, "A");
    auto& b = AddNamed(c, "B");
    auto& d = AddNamed(c, "D");
    // Without a rule of their own the inner elements are empty and add nothing to the size of A
    // and B. The automatic minimum cases give AI a size, which A may then not shrink below.
    AddNamed(a, "AI");
    AddNamed(b, "BI");
    doc->Update(0);
    EXPECT_EQ(a.Layout(), GetParam().A);
    EXPECT_EQ(b.Layout(), GetParam().B);
    EXPECT_EQ(d.Layout(), GetParam().D);
}

// Three boxes of 50 take 150 of the 300 available, leaving 150 to distribute. Space-between puts
// 75 in each of two gaps, so B starts at 50 + 75 = 125. Space-around gives each box 50, half on
// either side, so A starts at 25. Space-evenly makes four gaps of 37.5. The macro is a string
// literal that joins with the one after it, and its trailing space keeps the rules apart. Rules
// written after it win, as when D gets height: auto.
#define ROW "#C { flex-direction: row; } #A, #B, #D { width: 50px; height: 20px; } "
// Growing: with A at 60, the free 240 is split 1 to 3 into 60 and 180. Shrinking: two bases of 200
// exceed 300 by 100, so each loses 50. When a limit stops one item, the other absorbs the rest: a
// minimum of 180 on A leaves 120 for B, and a maximum of 100 on A leaves 300 - 20 - 100 = 180. The
// automatic minimum is the smaller of the content size and a given width: with width 100 and
// content of 180, A stays at 100 and B shrinks from 250 to 200.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlexLayoutCases,
    testing::Values(
        FlexCase{"ColumnStretchesAcross", "", {0, 0, 300, 0}, {0, 0, 300, 0}, {0, 0, 300, 0}},
        FlexCase{"ColumnStacksFixedHeights",
                 "#A { height: 10px; } #B { height: 20px; } #D { height: 30px; }",
                 {0, 0, 300, 10},
                 {0, 10, 300, 20},
                 {0, 30, 300, 30}},
        FlexCase{"PaddingAndBorderInsideTheBox",
                 "#C { padding: 10px; border-width: 5px; } #A { height: 10px; }",
                 {15, 15, 270, 10},
                 {15, 25, 270, 0},
                 {15, 25, 270, 0}},
        FlexCase{"RowGrowSharesFreeSpace",
                 "#C { flex-direction: row; } #A { width: 60px; } #B { flex-grow: 1; } #D { flex-grow: 3; }",
                 {0, 0, 60, 200},
                 {60, 0, 60, 200},
                 {120, 0, 180, 200}},
        FlexCase{"JustifyFlexStart", ROW, {0, 0, 50, 20}, {50, 0, 50, 20}, {100, 0, 50, 20}},
        FlexCase{"JustifyCenter",
                 ROW "#C { justify-content: center; }",
                 {75, 0, 50, 20},
                 {125, 0, 50, 20},
                 {175, 0, 50, 20}},
        FlexCase{"JustifyFlexEnd",
                 ROW "#C { justify-content: flex-end; }",
                 {150, 0, 50, 20},
                 {200, 0, 50, 20},
                 {250, 0, 50, 20}},
        FlexCase{"JustifySpaceBetween",
                 ROW "#C { justify-content: space-between; }",
                 {0, 0, 50, 20},
                 {125, 0, 50, 20},
                 {250, 0, 50, 20}},
        FlexCase{"JustifySpaceAround",
                 ROW "#C { justify-content: space-around; }",
                 {25, 0, 50, 20},
                 {125, 0, 50, 20},
                 {225, 0, 50, 20}},
        FlexCase{"JustifySpaceEvenly",
                 ROW "#C { justify-content: space-evenly; }",
                 {37.5f, 0, 50, 20},
                 {125, 0, 50, 20},
                 {212.5f, 0, 50, 20}},
        FlexCase{"RowReverse",
                 ROW "#C { flex-direction: row-reverse; }",
                 {250, 0, 50, 20},
                 {200, 0, 50, 20},
                 {150, 0, 50, 20}},
        FlexCase{"AlignItemsCenter",
                 ROW "#C { align-items: center; }",
                 {0, 90, 50, 20},
                 {50, 90, 50, 20},
                 {100, 90, 50, 20}},
        FlexCase{"AlignSelfOverrides",
                 ROW "#C { align-items: flex-end; } #B { align-self: flex-start; } #D { height: auto; "
                     "align-self: stretch; }",
                 {0, 180, 50, 20},
                 {50, 0, 50, 20},
                 {100, 0, 50, 200}},
        FlexCase{"WrapStartsNewLines",
                 "#C { flex-direction: row; flex-wrap: wrap; width: 120px; flex-grow: 0; } #A, #B, #D { "
                 "width: 50px; height: 20px; }",
                 {0, 0, 50, 20},
                 {50, 0, 50, 20},
                 {0, 20, 50, 20}},
        FlexCase{"ShrinkByBasis",
                 "#C { flex-direction: row; } #A { flex-basis: 200px; } #B { flex-basis: 200px; } #D { "
                 "display: none; }",
                 {0, 0, 150, 200},
                 {150, 0, 150, 200},
                 {0, 0, 0, 0}},
        FlexCase{"MinWidthHoldsAgainstShrink",
                 "#C { flex-direction: row; } #A { flex-basis: 200px; min-width: 180px; } #B { flex-basis: "
                 "200px; } #D { display: none; }",
                 {0, 0, 180, 200},
                 {180, 0, 120, 200},
                 {0, 0, 0, 0}},
        FlexCase{"MaxWidthCapsGrow",
                 "#C { flex-direction: row; } #A { flex-grow: 1; max-width: 100px; } #B { flex-grow: 1; } #D "
                 "{ width: 20px; }",
                 {0, 0, 100, 200},
                 {100, 0, 180, 200},
                 {280, 0, 20, 200}},
        FlexCase{"Percentages",
                 ROW "#A { width: 50%; height: 25%; } #B { display: none; } #D { margin-left: 10%; }",
                 {0, 0, 150, 50},
                 {0, 0, 0, 0},
                 {180, 0, 50, 20}},
        FlexCase{"MarginsSeparate",
                 ROW "#A { margin: 5px; } #B { margin-left: 10px; }",
                 {5, 5, 50, 20},
                 {70, 0, 50, 20},
                 {120, 0, 50, 20}},
        FlexCase{"DisplayNoneTakesNoSpace",
                 ROW "#B { display: none; }",
                 {0, 0, 50, 20},
                 {0, 0, 0, 0},
                 {50, 0, 50, 20}},
        FlexCase{"RelativeOffsetMovesOnlyItself",
                 ROW "#A { left: 5px; top: 7px; }",
                 {5, 7, 50, 20},
                 {50, 0, 50, 20},
                 {100, 0, 50, 20}},
        FlexCase{"AbsoluteWithOffsets",
                 "#C { padding: 10px; } #A { position: absolute; left: 10px; top: 20px; width: 30px; height: "
                 "40px; } "
                 "#B { position: absolute; right: 0; bottom: 0; width: 30px; height: 40px; } "
                 "#D { position: absolute; left: 10px; right: 10px; top: 0; bottom: 50%; }",
                 {10, 20, 30, 40},
                 {270, 160, 30, 40},
                 {10, 0, 280, 100}},
        FlexCase{"AbsoluteWithoutOffsetsFollowsAlignment",
                 "#C { align-items: center; justify-content: flex-end; } #A { position: absolute; width: "
                 "20px; height: 10px; }",
                 {140, 190, 20, 10},
                 {150, 200, 0, 0},
                 {150, 200, 0, 0}},
        FlexCase{"AutoHeightSumsChildren",
                 "#C { flex-grow: 0; align-self: flex-start; } #A { height: 10px; width: 40px; } "
                 "#B { height: 15px; width: 70px; } #D { height: 5px; width: 10px; }",
                 {0, 0, 40, 10},
                 {0, 10, 70, 15},
                 {0, 25, 10, 5}},
        // Automatic minimum sizes: a flex item whose min-width / min-height is auto shrinks no further than
        // its content's minimum along the main axis.
        FlexCase{
            "AutoMinRowKeepsTheContentWidth",
            "#C { flex-direction: row; } #A, #B { flex-basis: 200px; } #AI { width: 180px; } #D { display: "
            "none; }",
            {0, 0, 180, 200},
            {180, 0, 120, 200},
            {0, 0, 0, 0}},
        FlexCase{
            "AutoMinGivenZeroShrinksAsBefore",
            "#C { flex-direction: row; } #A, #B { flex-basis: 200px; } #A { min-width: 0; } #AI { width: "
            "180px; } #D { display: none; }",
            {0, 0, 150, 200},
            {150, 0, 150, 200},
            {0, 0, 0, 0}},
        FlexCase{"AutoMinNoneForAClippingBox",
                 "#C { flex-direction: row; } #A, #B { flex-basis: 200px; } #A { overflow: hidden; } #AI { "
                 "width: 180px; } #D { display: none; }",
                 {0, 0, 150, 200},
                 {150, 0, 150, 200},
                 {0, 0, 0, 0}},
        FlexCase{
            "AutoMinTheSmallerSpecifiedWidthHolds",
            "#C { flex-direction: row; } #A { width: 100px; } #B { flex-basis: 250px; } #AI { width: 180px; "
            "} #D { display: none; }",
            {0, 0, 100, 200},
            {100, 0, 200, 200},
            {0, 0, 0, 0}},
        FlexCase{
            "AutoMinZeroBasisGrowsNoNarrowerThanItsContent",
            "#C { flex-direction: row; } #A, #B { flex: 1 1 0; } #AI { width: 200px; } #D { display: none; }",
            {0, 0, 200, 200},
            {200, 0, 100, 200},
            {0, 0, 0, 0}},
        FlexCase{"AutoMinColumnKeepsTheContentHeight",
                 "#AI { height: 120px; } #B { height: 150px; } #D { display: none; }",
                 {0, 0, 300, 120},
                 {0, 120, 300, 80},
                 {0, 0, 0, 0}},
        FlexCase{
            "AutoMinIncludesPaddingAndTheContentsMargins",
            "#C { flex-direction: row; } #A, #B { flex-basis: 200px; } #A { padding: 0 10px; } #AI { width: "
            "100px; margin-left: 30px; } #D { display: none; }",
            {0, 0, 150, 200},
            {150, 0, 150, 200},
            {0, 0, 0, 0}}),
    [](const auto& tested) { return std::string(tested.param.Name); });
#undef ROW

TEST(Layout, ContainerSizesToItsContent) {
    // The align-self rule keeps the box from being stretched across the root, so its width comes
    // from its content.
    auto doc = MakeDocument("#Box { align-self: flex-start; padding: 4px; flex-direction: row; } "
                            "#Box > * { width: 10px; height: 30px; margin-right: 2px; }");
    auto& box = AddNamed(doc->Root(), "Box");
    AddNamed(box, "One");
    AddNamed(box, "Two");
    doc->Update(0);
    // The width is two children of 10 with a right margin of 2 each, plus 4 of padding on both
    // sides: 24 + 8 = 32. The height is the tallest child plus padding: 30 + 8 = 38. The last
    // child's margin counts too.
    EXPECT_EQ(box.Layout(), (Rect{0, 0, 32, 38}));
}

TEST(Layout, LabelSizesToItsText) {
    auto doc = MakeDocument("Label { font-size: 20px; align-self: flex-start; }");
    auto& label = doc->Root().Add(std::make_unique<Label>("Tessary"));
    doc->Update(0);
    // Must name the same size as the style sheet, since the expected values are measured with it.
    FontSpec font{20, false};
    EXPECT_FLOAT_EQ(label.Layout().Width, doc->Fonts().MeasureWidth(font, "Tessary"));
    EXPECT_FLOAT_EQ(label.Layout().Height, doc->Fonts().LineHeight(font));
    // The checks above compare the layout with the font measurer, so they would also pass if both
    // gave zero. This one demands a plausible width.
    EXPECT_GT(label.Layout().Width, 40);
}

TEST(Layout, LongTextWrapsToTheWidth) {
    auto doc = MakeDocument("#Box { width: 120px; } Label { font-size: 14px; }");
    auto& box = AddNamed(doc->Root(), "Box");
    auto& label = box.Add(std::make_unique<Label>("find every word that uses the centre letter"));
    doc->Update(0);
    float lineHeight = doc->Fonts().LineHeight({14, false});
    // The label is stretched to its box instead of taking the width of its text, and that width is
    // what the lines are broken against.
    EXPECT_EQ(label.Layout().Width, 120);
    EXPECT_GE(label.Layout().Height, 3 * lineHeight);
    // The height has to be a whole number of lines, with no extra space above, below or between
    // them.
    EXPECT_EQ(static_cast<float>(label.Lines().Lines.size()) * lineHeight, label.Layout().Height);
    for (const auto& line : label.Lines().Lines)
        EXPECT_LE(line.Width, 120.5f) << line.Text;

    // Changing the inline style must be enough to make the next update lay the label out again,
    // now as a single line that may run past the box.
    label.Style().SetFromCss("white-space: nowrap");
    doc->Update(0);
    EXPECT_EQ(label.Layout().Height, lineHeight);
}

// A row squeezed below its labels' text keeps each label as wide as its longest word, wrapping the rest.
TEST(Layout, SqueezedLabelKeepsItsLongestWord) {
    auto doc = MakeDocument(
        "#Row { flex-direction: row; width: 100px; } Label { font-size: 16px; flex-shrink: 1; }");
    auto& row = AddNamed(doc->Root(), "Row");
    auto& first = row.Add(std::make_unique<Label>("Extraordinarily long"));
    auto& second = row.Add(std::make_unique<Label>("Clear"));
    doc->Update(0);
    FontSpec font{16, false};
    float longest = doc->Fonts().MeasureWidth(font, "Extraordinarily");
    // If both labels fitted side by side nothing would shrink and the checks below would prove
    // nothing, so the test stops here when the font makes the words too narrow.
    ASSERT_GT(longest + doc->Fonts().MeasureWidth(font, "Clear"), 100) << "the fixture must squeeze the row";
    // The small tolerance absorbs float rounding. The two minimum widths together exceed the row,
    // so the labels overflow it rather than break a word.
    EXPECT_GE(first.Layout().Width, longest - 0.01f);
    EXPECT_GE(second.Layout().Width, doc->Fonts().MeasureWidth(font, "Clear") - 0.01f);
    EXPECT_GE(first.Layout().Height, 2 * doc->Fonts().LineHeight(font)); // wrapped, not clipped
}

// A heading above a long list in a column of fixed height: the list scrolls, the heading keeps its line.
TEST(Layout, ScrollViewGivesWayToTheLabelsAboveIt) {
    // The rows do not shrink, so the content stays far taller than the panel: 37 * 30 = 1110
    // against 200. The scroll view has to give up all of the missing space.
    auto doc = MakeDocument("#Panel { height: 200px; } .title { font-size: 24px; margin-bottom: 8px; } "
                            ".row { height: 30px; flex-shrink: 0; }");
    auto& panel = AddNamed(doc->Root(), "Panel");
    auto& title = panel.Add(std::make_unique<Label>("Yesterday's key"));
    title.AddClass("title");
    auto& list = panel.Add(std::make_unique<ScrollView>());
    for (int i = 0; i < 37; ++i)
        AddNamed(list, "Row" + std::to_string(i), "row");
    doc->Update(0);
    float line = doc->Fonts().LineHeight({24, false});
    EXPECT_EQ(title.Layout().Height, line);
    // The list starts below the title's line and its bottom margin of 8, and its height is what
    // remains of the 200. Together the checks leave no gap and no overflow in the panel.
    EXPECT_EQ(list.Layout().Y, line + 8);
    EXPECT_EQ(list.Layout().Height, 200 - line - 8);
    EXPECT_EQ(list.ContentSize().Height, 37 * 30);
}

TEST(Layout, TextChangeLaysOutAgain) {
    auto doc = MakeDocument("Label { align-self: flex-start; }");
    auto& label = doc->Root().Add(std::make_unique<Label>("A"));
    doc->Update(0);
    float narrow = label.Layout().Width;
    // No call asks for a new layout: SetText itself has to mark the label, otherwise the next
    // update would keep the old width.
    label.SetText("A much longer text");
    doc->Update(0);
    EXPECT_GT(label.Layout().Width, narrow * 4);
}

// Ten rows of 30 make 300 of content in a viewport of 100, so the scroll offset can range from 0
// to 200.
class ScrollLayout : public testing::Test {
protected:
    void SetUp() override {
        _doc = MakeDocument("#List { height: 100px; } .row { height: 30px; }");
        _list = &_doc->Root().Add(std::make_unique<ScrollView>());
        _list->SetName("List");
        for (int i = 0; i < 10; ++i)
            _rows.push_back(&AddNamed(*_list, "Row" + std::to_string(i), "row"));
        // The first layout happens here, so the tests start with row positions and content size
        // already known.
        _doc->Update(0);
    }

    std::unique_ptr<UIDocument> _doc;
    ScrollView* _list = nullptr;
    // Plain pointers to elements in the document's tree, in row order, so row i starts at 30 * i
    // within the content.
    std::vector<VisualElement*> _rows;
};

// The rows have no flex-shrink rule, yet they keep their 30 each: content of a scroll view is laid
// out at its full height instead of being squeezed into the viewport.
TEST_F(ScrollLayout, ContentKeepsItsNaturalHeight) {
    EXPECT_EQ(_list->Layout().Height, 100);
    EXPECT_EQ(_list->ContentSize().Height, 300);
    EXPECT_EQ(_list->ViewportSize().Height, 100);
    EXPECT_EQ(_rows[9]->Layout().Y, 270);
}

TEST_F(ScrollLayout, ScrollToBringsAnElementIntoView) {
    _list->ScrollTo(*_rows[8]);
    EXPECT_EQ(_list->GetScrollOffset().Y, 170) << "row 8 ends at 270, the viewport is 100 high";
    // Row 8 starts at 240 in the content, and 240 - 170 = 70 on screen. Its layout box does not
    // change with scrolling, while the world bound does.
    EXPECT_EQ(_rows[8]->WorldBound().Y, 70);
    _list->ScrollTo(*_rows[7]);
    EXPECT_EQ(_list->GetScrollOffset().Y, 170) << "already in view: no scroll";
    // Row 1 lies above the visible part, so its top edge is aligned with the top of the viewport.
    // A row below is aligned by its bottom edge instead, which makes each scroll the shortest one
    // that shows the whole row.
    _list->ScrollTo(*_rows[1]);
    EXPECT_EQ(_list->GetScrollOffset().Y, 30);
    _list->SetScrollOffset({0, 1000});
    EXPECT_EQ(_list->GetScrollOffset().Y, 200) << "kept within the content";
}

TEST_F(ScrollLayout, ScrollToANewRowWaitsForItsLayout) {
    auto& row = AddNamed(*_list, "Row10", "row");
    _list->ScrollTo(row);
    // With the eleventh row the content is 330 high, so showing its end takes 330 - 100 = 230. No
    // Update is called between adding the row and reading the offset. With the old content height
    // of 300 the offset could not pass 200.
    EXPECT_EQ(_list->GetScrollOffset().Y, 230);
    _list->Clear();
    // The content is now empty, so the old offset of 230 is out of range and has to be brought
    // back to 0 by the update.
    _doc->Update(0);
    EXPECT_EQ(_list->GetScrollOffset().Y, 0) << "an emptied list scrolls back";
}

TEST(Layout, ViewportResizeLaysOutAgain) {
    auto doc = MakeDocument("#Half { width: 50%; height: 10px; }");
    auto& half = AddNamed(doc->Root(), "Half");
    doc->Update(0);
    EXPECT_EQ(half.Layout().Width, 150);
    // Percentages depend on the viewport, so a resize must invalidate the layout: half of 300 is
    // 150, and half of 400 is 200.
    doc->SetViewportSize({400, 200});
    doc->Update(0);
    EXPECT_EQ(half.Layout().Width, 200);
}

} // namespace
} // namespace Engine::UI
