/*
 * Measures how much work an update does and checks the element tree it works on. The Incremental
 * fixture settles a small tree, then its tests make one change and read the update counters to see
 * how far the change spread. The remaining tests build their own trees: one reads a snapshot both
 * as JSON and directly, the others cover child ownership and the class list. The counters describe
 * the latest update, so they must be read before the next one.
 */
#include "Engine/UI/Elements/Label.h"
#include "Engine/UI/Elements/ProgressBar.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace Engine::UI {
namespace {

using Testing::AddNamed;
using Testing::MakeDocument;

// 1 + 10 rows of (row, label, box) under the root.
class Incremental : public testing::Test {
protected:
    void SetUp() override {
        // The sheet puts .on in the rightmost position of a selector and .dark in an ancestor
        // position, the two cases the tests tell apart by how many elements get resolved.
        _doc = MakeDocument(".on { color: red; } .dark Label { color: white; } .row { flex-direction: row; } "
                            ".box { width: 10px; height: 10px; }");
        for (int i = 0; i < 10; ++i) {
            auto& row = AddNamed(_doc->Root(), "Row" + std::to_string(i), "row");
            _labels.push_back(&AddNamed<Label>(row, "Label" + std::to_string(i)));
            _labels.back()->SetText("word " + std::to_string(i));
            AddNamed(row, "Box" + std::to_string(i), "box");
        }
        // Settles the new tree before the tests begin, so their counters don't include the work of
        // building it.
        _doc->Update(0);
        _doc->Update(0);
    }
    // Advances by one 60 Hz frame, unlike the zero steps in SetUp, so a running animation would
    // show up in the counters. The result is a reference, so finish with it before updating again.
    const UIDocument::UpdateStats& Update() {
        _doc->Update(1.0f / 60);
        return _doc->LastStats();
    }

    std::unique_ptr<UIDocument> _doc;
    // Borrowed from the tree in _doc; index i is the label in row i.
    std::vector<Label*> _labels;
};

TEST_F(Incremental, NothingChangedMeansNothingDone) {
    const auto& stats = Update();
    EXPECT_EQ(stats.StylesResolved, 0);
    EXPECT_EQ(stats.ElementsLaidOut, 0);
    EXPECT_EQ(stats.AnimationsStepped, 0);
    // The fixture only updates and never paints, so the repaint request is still pending even
    // though the update did no work.
    EXPECT_TRUE(_doc->NeedsRepaint()) << "never painted yet";
}

// An inline opacity reaches the resolved style without a counted style resolution, and since it
// can't move anything it needs no layout either.
TEST_F(Incremental, InlineOpacityOnlyRepaints) {
    _labels[3]->Style().SetOpacity(0.5f);
    const auto& stats = Update();
    EXPECT_EQ(stats.StylesResolved, 0);
    EXPECT_EQ(stats.ElementsLaidOut, 0);
    EXPECT_FLOAT_EQ(_labels[3]->ResolvedStyle().Opacity, 0.5f);
    EXPECT_TRUE(_doc->NeedsRepaint());
}

// No selector uses .on to reach a descendant, so only the label itself can match differently. The
// second update finds nothing left to resolve.
TEST_F(Incremental, ClassTestedOnTheRightResolvesOneElement) {
    _labels[3]->AddClass("on");
    EXPECT_EQ(Update().StylesResolved, 1);
    EXPECT_EQ(_labels[3]->ResolvedStyle().TextColor, Color::Rgb(255, 0, 0));
    EXPECT_EQ(Update().StylesResolved, 0);
}

// No selector in the sheet mentions this class, so adding it can't change a match.
TEST_F(Incremental, ClassNoSelectorTestsResolvesNothing) {
    _labels[3]->AddClass("unused");
    EXPECT_EQ(Update().StylesResolved, 0);
}

TEST_F(Incremental, ClassTestedInAncestorPositionResolvesTheSubtree) {
    _doc->Root().AddClass("dark");
    // The root plus ten rows of three elements: 1 + 10 * 3 = 31. Rows and boxes count too,
    // although only labels can match the rule.
    EXPECT_EQ(Update().StylesResolved, 31);
    EXPECT_EQ(_labels[7]->ResolvedStyle().TextColor, Color::White());
    _doc->Root().AddClass("dark"); // twice: one class
    EXPECT_EQ(std::count(_doc->Root().Classes().begin(), _doc->Root().Classes().end(), "dark"), 1);
    // Adding a class that is already present must not mark styles as stale.
    EXPECT_EQ(Update().StylesResolved, 0);
    _doc->Root().RemoveClass("dark");
    Update();
    // With .dark gone no rule sets the colour, so it falls back to the initial black.
    EXPECT_EQ(_labels[7]->ResolvedStyle().TextColor, Color::Black());
}

TEST_F(Incremental, TextChangeLaysOutItsPathAndSiblings) {
    _labels[5]->SetText("a longer word");
    int laidOut = Update().ElementsLaidOut;
    EXPECT_GT(laidOut, 0);
    // The tree has 31 elements, so this bound also shows that the other nine rows were left alone.
    EXPECT_LE(laidOut, 4) << "root, its row, the label and its sibling";
}

// The test calls no Update before the snapshot, so the rects below show that the snapshot works
// from a current layout.
TEST(Snapshot, DescribesTheTree) {
    auto doc = MakeDocument("#Panel { padding: 5px; } #Gone { display: none; } #Faded { opacity: 0; }");
    // The class string "card dark" given to the panel is split at the space and appears in the
    // JSON as two classes in that order.
    auto& panel = AddNamed(doc->Root(), "Panel", "card dark");
    AddNamed<Label>(panel, "Title").SetText("Hello");
    AddNamed(panel, "Gone");
    AddNamed(AddNamed(panel, "Faded"), "UnderFaded");
    auto& bar = AddNamed<ProgressBar>(panel, "Bar");
    bar.SetValue(68);
    bar.SetTitle("processing today's puzzle...");

    // Parsed back rather than compared as text, so key order and spacing don't matter. Children
    // are indexed in the order they were added: Title, Gone, Faded, Bar.
    auto json = nlohmann::json::parse(ToJson(doc->Snapshot()));
    EXPECT_EQ(json["type"], "VisualElement");
    const auto& p = json["children"][0];
    EXPECT_EQ(p["name"], "Panel");
    EXPECT_EQ(p["classes"], nlohmann::json::array({"card", "dark"}));
    EXPECT_EQ(p["rect"]["width"], 300);
    const auto& title = p["children"][0];
    EXPECT_EQ(title["type"], "Label");
    EXPECT_EQ(title["text"], "Hello");
    // The panel starts at 0 and its 5px padding pushes the title to 5, on both axes.
    EXPECT_EQ(title["rect"]["x"], 5);
    EXPECT_EQ(title["visible"], true);
    EXPECT_EQ(p["children"][1]["display"], "none");
    EXPECT_EQ(p["children"][1]["visible"], false);
    EXPECT_EQ(p["children"][2]["opacity"], 0);
    EXPECT_EQ(p["children"][2]["children"][0]["visible"], false) << "under a transparent parent";
    EXPECT_EQ(p["children"][3]["type"], "ProgressBar");
    EXPECT_EQ(p["children"][3]["value"], 68);
    // A progress bar reports its title as its text.
    EXPECT_EQ(p["children"][3]["text"], "processing today's puzzle...");

    ElementSnapshot snap = doc->Snapshot();
    ASSERT_NE(FindByName(snap, "Title"), nullptr);
    EXPECT_EQ(FindByName(snap, "Title")->Bound.Y, 5);
    EXPECT_EQ(FindByName(snap, "Nobody"), nullptr);
}

TEST(Tree, ChildrenAreOwnedAndRemovable) {
    auto doc = MakeDocument();
    auto& parent = AddNamed(doc->Root(), "Parent");
    auto& child = AddNamed(parent, "Child");
    ElementRef<VisualElement> ref = child.Ref();
    EXPECT_TRUE(parent.Contains(child));
    EXPECT_EQ(child.Parent(), &parent);
    EXPECT_EQ(child.Document(), doc.get());
    // Remove hands ownership to the caller, so the child lives on without parent or document and
    // the weak reference still holds.
    std::unique_ptr<VisualElement> taken = parent.Remove(child);
    ASSERT_EQ(taken.get(), &child);
    EXPECT_FALSE(parent.Contains(child));
    EXPECT_EQ(child.Parent(), nullptr);
    EXPECT_EQ(child.Document(), nullptr);
    EXPECT_EQ(parent.Remove(child), nullptr) << "not a child any more";
    EXPECT_TRUE(ref);
    // Destroys the element; from here on child dangles and only ref may be asked about it.
    taken.reset();
    EXPECT_FALSE(ref) << "references see the element die";
    EXPECT_THROW(parent.Add(std::unique_ptr<VisualElement>()), std::invalid_argument);
    // inner sits inside outer, so adding outer below it would make the two own each other.
    auto outer = std::make_unique<VisualElement>();
    VisualElement& inner = outer->Add(std::make_unique<VisualElement>());
    EXPECT_THROW(inner.Add(std::move(outer)), std::invalid_argument) << "no cycles";
}

TEST(Tree, ClassListOperations) {
    // Class operations work on an element that belongs to no document.
    VisualElement e;
    e.AddClass("a");
    e.AddClass("b");
    e.AddClass("a");
    EXPECT_EQ(e.Classes(), (std::vector<std::string>{"a", "b"}));
    e.ToggleClass("a");
    EXPECT_FALSE(e.HasClass("a"));
    // Toggling "a" off and on again moves it behind "b", giving {b, a}; disabling "b" then leaves
    // {a}.
    e.ToggleClass("a");
    e.EnableClass("b", false);
    EXPECT_EQ(e.Classes(), (std::vector<std::string>{"a"}));
    e.ClearClasses();
    EXPECT_TRUE(e.Classes().empty());
}

} // namespace
} // namespace Engine::UI
