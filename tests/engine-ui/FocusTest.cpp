// Keyboard focus: Tab and Shift+Tab walk what a tap could reach in reading order; Enter and Space press
// the focused element; everything else still goes to the key listeners.
#include "Engine/UI/Elements/Button.h"
#include "Engine/UI/Elements/Label.h"
#include "Engine/UI/Elements/Manipulator.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace Engine::UI {
namespace {

using Testing::AddNamed;
using Testing::MakeDocument;

// Seven hexagon-like keys laid out as a honeycomb (absolute, overlapping boxes), two buttons above.
constexpr const char* Comb = "Button { position: absolute; width: 60px; height: 52px; } "
                             "#Top1 { left: 0; top: 0; } #Top2 { left: 200px; top: 4px; } "
                             "#K1 { left: 60px; top: 60px; } "
                             "#K6 { left: 10px; top: 88px; } #K2 { left: 110px; top: 88px; } "
                             "#KC { left: 60px; top: 116px; } "
                             "#K5 { left: 10px; top: 144px; } #K3 { left: 110px; top: 144px; } "
                             "#K4 { left: 60px; top: 172px; }";

// Buttons from the sheet above in a 300 x 300 document, with two records: clicked takes the names
// of pressed buttons, heard the keys that reached the listener.
class Focus : public testing::Test {
protected:
    void SetUp() override {
        doc = MakeDocument(Comb, {300, 300});
        // Added out of reading order: the order comes from where they are, not from the tree.
        for (const char* name : {"K4", "KC", "Top2", "K1", "K2", "K3", "K5", "K6", "Top1"}) {
            auto& b = AddNamed<Button>(doc->Root(), name);
            // The name is captured by value: it points to a literal that outlives the loop, while
            // a reference to the loop variable would dangle.
            b.Clicked.Add([this, name] { clicked.push_back(name); });
        }
        doc->AddKeyListener([this](const KeyEvent& k) {
            heard.push_back(k.Key);
            return true;
        });
        // Positions decide the order, so the layout has to exist before the first key.
        doc->Update(0);
    }
    // Presses the key the given number of times and notes the focused name after each press, or an
    // empty string when nothing has the focus. The focus stays where the walk ended, so a second
    // walk goes on from there.
    std::vector<std::string> Walk(const char* key, int times) {
        std::vector<std::string> names;
        for (int i = 0; i < times; ++i) {
            doc->KeyDown({key});
            names.push_back(doc->Focused() ? doc->Focused()->Name() : "");
        }
        return names;
    }

    std::unique_ptr<UIDocument> doc;
    std::vector<std::string> clicked, heard;
};

TEST_F(Focus, TabWalksRowsFromTheTopEachFromTheLeftAndWraps) {
    // Top1 at 0 and Top2 at 4 count as one row in spite of the 4 pixels, while K1 at 60 is a row
    // before K6 and K2 at 88 although their boxes overlap in height. Nine buttons and ten presses
    // bring the walk back to Top1.
    EXPECT_EQ(Walk("Tab", 10),
              (std::vector<std::string>{"Top1", "Top2", "K1", "K6", "K2", "KC", "K5", "K3", "K4", "Top1"}));
    // From Top1 the way back wraps to the last key, K4, and then takes the row above from the
    // right.
    EXPECT_EQ(Walk("Shift+Tab", 3), (std::vector<std::string>{"K4", "K3", "K5"}));
    EXPECT_TRUE(heard.empty()) << "Tab is the focus's own";
}

TEST_F(Focus, OnlyTheFocusedElementCarriesTheClass) {
    Walk("Tab", 3);
    int marked = 0;
    // Counting over all buttons shows that the class was taken off Top1 and Top2 when the focus
    // moved on.
    for (auto* b : doc->Root().QueryAll<Button>())
        marked += b->HasClass(UIDocument::FocusedClass) ? 1 : 0;
    EXPECT_EQ(marked, 1);
    EXPECT_TRUE(doc->Root().Q("K1")->HasClass(UIDocument::FocusedClass));
}

TEST_F(Focus, EnterAndSpacePressTheFocusedElementOtherKeysGoOn) {
    doc->KeyDown({"Enter"}); // no focus yet: the listeners have it
    Walk("Tab", 3);
    doc->KeyDown({"Enter"});
    doc->KeyDown({"Space"});
    // The second value marks a repeat from a held key: it neither clicks again nor reaches the
    // listener.
    doc->KeyDown({"Space", true}); // held: acts once
    doc->KeyDown({"a"});
    doc->KeyDown({"Escape"});
    EXPECT_EQ(clicked, (std::vector<std::string>{"K1", "K1"}));
    EXPECT_EQ(heard, (std::vector<std::string>{"Enter", "a", "Escape"}));
}

TEST_F(Focus, SkipsWhatATapCouldNotReachAndDropsAFocusThatBecameCovered) {
    Walk("Tab", 3); // K1
    auto& cover = AddNamed(doc->Root(), "Cover");
    // Added last, the cover lies on top from y 50 to 300. K1 starts at 60 and is hidden whole;
    // Top1 and Top2 only lose a few pixels at the bottom and stay reachable.
    cover.Style().SetFromCss("position: absolute; left: 0; top: 50px; width: 300px; height: 250px");
    doc->Update(0);
    doc->KeyDown({"Enter"}); // K1 lies under the cover now
    EXPECT_TRUE(clicked.empty());
    EXPECT_EQ(heard, (std::vector<std::string>{"Enter"}));
    // The press itself finds that K1 is out of reach, drops the focus with its class and passes
    // Enter on to the listener.
    EXPECT_EQ(doc->Focused(), nullptr);
    EXPECT_FALSE(doc->Root().Q("K1")->HasClass(UIDocument::FocusedClass));
    // With the focus gone the walk starts from the top again, and only two stops are left.
    EXPECT_EQ(Walk("Tab", 3), (std::vector<std::string>{"Top1", "Top2", "Top1"}));
}

TEST_F(Focus, HiddenElementsAreSkippedAndClickableLabelsTakePart) {
    doc->Root().Q("Top2")->Style().SetFromCss("display: none");
    doc->Root().Q("K1")->Style().SetFromCss("visibility: hidden");
    auto& link = doc->Root().Add(std::make_unique<Label>("Terms"));
    link.SetName("Link");
    link.Style().SetFromCss("position: absolute; left: 150px; top: 250px; width: 80px; height: 44px");
    Clickable clickable([this] { clicked.push_back("Link"); });
    link.AddManipulator(clickable);
    doc->Update(0);
    // Nine buttons less Top2 and K1, plus the link, make eight stops, so the ninth press is back
    // at Top1. The link comes last because it lies lowest, at y 250.
    EXPECT_EQ(Walk("Tab", 9),
              (std::vector<std::string>{"Top1", "K6", "K2", "KC", "K5", "K3", "K4", "Link", "Top1"}));
    // One step back from Top1 wraps to the link, where Enter acts through the manipulator just as
    // it does for a button.
    Walk("Shift+Tab", 1);
    doc->KeyDown({"Enter"});
    EXPECT_EQ(clicked, (std::vector<std::string>{"Link"}));
}

TEST_F(Focus, ALabelTakesPartOnlyWhileItsManipulatorIsOnIt) {
    // With the buttons out of the layout, the order can hold nothing but the two labels.
    for (auto* b : doc->Root().QueryAll<Button>())
        b->Style().SetFromCss("display: none");
    auto& terms = AddNamed<Label>(doc->Root(), "Terms");
    auto& privacy = AddNamed<Label>(doc->Root(), "Privacy");
    terms.Style().SetFromCss("position: absolute; left: 0; top: 0; width: 80px; height: 44px");
    privacy.Style().SetFromCss("position: absolute; left: 100px; top: 0; width: 80px; height: 44px");
    // No update runs after the style and manipulator changes, so FocusOrder has to take them in by
    // itself.
    auto names = [this] {
        std::vector<std::string> out;
        for (auto* e : doc->FocusOrder())
            out.push_back(e->Name());
        return out;
    };
    {
        Clickable link;
        terms.AddManipulator(link);
        EXPECT_EQ(names(), (std::vector<std::string>{"Terms"}));
        privacy.AddManipulator(link); // moves: the first label lets go of it
        EXPECT_EQ(names(), (std::vector<std::string>{"Privacy"}));
        privacy.RemoveManipulator(link);
        EXPECT_TRUE(names().empty());
        // Attached again so that the end of the block destroys the manipulator while the label
        // still has it; the label must then leave the order.
        terms.AddManipulator(link);
    } // destroyed while attached
    EXPECT_TRUE(names().empty());
}

TEST_F(Focus, APointerPressEndsTheFocus) {
    Walk("Tab", 1);
    ASSERT_NE(doc->Focused(), nullptr);
    // No button reaches this corner, as K4 ends at y 224, so even a press on empty ground ends the
    // focus.
    doc->PointerDown({290, 290});
    doc->PointerUp({290, 290});
    EXPECT_EQ(doc->Focused(), nullptr);
    EXPECT_FALSE(doc->Root().Q("Top1")->HasClass(UIDocument::FocusedClass));
    EXPECT_EQ(Walk("Tab", 1), (std::vector<std::string>{"Top1"}));
}

TEST(FocusEmpty, NothingToFocusLeavesNoFocus) {
    auto doc = MakeDocument();
    // With no candidates Tab must leave the focus null and not try to wrap.
    doc->KeyDown({"Tab"});
    EXPECT_EQ(doc->Focused(), nullptr);
}

// The player's text size scales every font; reduced motion lands every animation at once.
TEST(Preferences, TextScaleEnlargesTextAndLaysOutAgain) {
    // Without flex-start the label would be stretched to the document's width and its text could
    // not be measured by it.
    auto doc = MakeDocument("Label { font-size: 20px; align-self: flex-start; }");
    auto& label = doc->Root().Add(std::make_unique<Label>("Tessary"));
    doc->Update(0);
    float width = label.Layout().Width, height = label.Layout().Height;
    doc->SetTextScale(1.5f);
    doc->Update(0);
    // 20px times 1.5 is 30, so the box must match text measured at 30.
    EXPECT_FLOAT_EQ(label.Layout().Width, doc->Fonts().MeasureWidth({30, false}, "Tessary"));
    EXPECT_FLOAT_EQ(label.Layout().Height, doc->Fonts().LineHeight({30, false}));
    // Asking for 1.4 and not the full 1.5 leaves room for glyph widths that do not grow exactly in
    // step with the size.
    EXPECT_GT(label.Layout().Width, width * 1.4f);
    EXPECT_GT(label.Layout().Height, height * 1.4f);
    doc->SetTextScale(1.0f);
    doc->Update(0);
    // Returning to the old width shows that the scale applies to the declared size and does not
    // build up on the last one.
    EXPECT_FLOAT_EQ(label.Layout().Width, width);
}

TEST(Preferences, ReducedMotionEndsAnimationsAtTheirFirstStepWithTheirCompletion) {
    auto doc = MakeDocument();
    auto& e = AddNamed(doc->Root(), "E");
    doc->SetReducedMotion(true);
    std::vector<float> steps;
    bool completed = false;
    e.Animate(0, 1, 150, [&](VisualElement&, float v) { steps.push_back(v); }).OnCompleted([&] {
        completed = true;
    });
    doc->Update(0.016f);
    // 16 of 150 ms would normally give about 0.11; with reduced motion the first step is already
    // the end value.
    EXPECT_EQ(steps, (std::vector<float>{1.0f}));
    EXPECT_TRUE(completed);
    doc->SetReducedMotion(false);
    steps.clear();
    e.Animate(0, 1, 150, [&](VisualElement&, float v) { steps.push_back(v); });
    // 75 of 150 ms gives half, so turning the preference off brings normal timing back for a new
    // animation.
    doc->Update(0.075f);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_NEAR(steps[0], 0.5f, 0.01f);
}

} // namespace
} // namespace Engine::UI
