/*
 * Sends pointer events into a document and checks who receives them. A position is first matched
 * against the laid-out boxes to find the topmost element that takes input; press and release then
 * decide whether there is a click and for whom, and the click travels from the root down to its
 * target and back up. The same pointer state feeds the hover and active styles and lets a scroll
 * view turn a press into a drag. Many tests send input with no update before it, so the document
 * must have its layout ready by then.
 */
#include "Engine/UI/Elements/Button.h"
#include "Engine/UI/Elements/Label.h"
#include "Engine/UI/Elements/Manipulator.h"
#include "Engine/UI/Elements/ScrollView.h"
#include "TestSupport.h"

#include <functional>
#include <gtest/gtest.h>

namespace Engine::UI {
namespace {

using Testing::AddNamed;
using Testing::MakeDocument;

// Root 300 x 200; A at (0, 0, 100, 100) holds B (0, 0, 50, 50) and, above it, C (25, 25, 50, 50).
constexpr const char* SceneCss = "#A, #B, #C, #H { position: absolute; } "
                                 "#A { left: 0; top: 0; width: 100px; height: 100px; } "
                                 "#B { left: 0; top: 0; width: 50px; height: 50px; } "
                                 "#C { left: 25px; top: 25px; width: 50px; height: 50px; } ";

struct HitCase {
    const char* Name;
    // Appended to SceneCss, so a rule here for the same id comes later and wins.
    const char* Css;
    // Runs once A, B and C exist, for changes that CSS cannot make, such as the picking mode or an
    // added element.
    std::function<void(VisualElement& root)> Setup;
    Point Position;
    const char* Expected; // "" for the root
};

class HitTesting : public testing::TestWithParam<HitCase> {};

TEST_P(HitTesting, FindsTheElementThatTakesInput) {
    auto doc = MakeDocument(std::string(SceneCss) + GetParam().Css);
    auto& a = AddNamed(doc->Root(), "A");
    AddNamed(a, "B");
    AddNamed(a, "C");
    // Cases without a setup pass nullptr, which makes an empty function; calling that would throw.
    if (GetParam().Setup)
        GetParam().Setup(doc->Root());
    VisualElement* hit = doc->ElementAt(GetParam().Position);
    // The root takes whatever nothing else does, so a point inside the document always has an
    // element in these cases.
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->Name(), GetParam().Expected);
}

void Ignore(VisualElement& root, const char* name) {
    // The lookup result is used unchecked, so the name must be in the tree already.
    root.Q(name)->SetPickingMode(PickingMode::Ignore);
}

// B covers 0 to 50 and C 25 to 75, so (30, 30) lies in both and the later C wins unless it is
// ruled out. Widened to 150, C reaches x 175, and (150, 30) hits it only while A does not clip.
// The bar H turns about its centre (200, 55): it then covers x 195 to 205 and y 5 to 105, which
// takes in (200, 95) and gives up (160, 55). The point (27, 27) is inside C's box but outside the
// hexagon's slanted edge.
INSTANTIATE_TEST_SUITE_P(
    Cases, HitTesting,
    testing::Values(
        HitCase{"ChildOverParent", "", nullptr, {10, 10}, "B"},
        HitCase{"LaterSiblingOnTop", "", nullptr, {30, 30}, "C"},
        HitCase{"ParentWhereNoChild", "", nullptr, {90, 90}, "A"},
        HitCase{"RootElsewhere", "", nullptr, {200, 150}, ""},
        HitCase{"PickingIgnoreFallsThrough", "", [](VisualElement& r) { Ignore(r, "C"); }, {30, 30}, "B"},
        HitCase{"IgnoredParentStillPassesToChildren",
                "",
                [](VisualElement& r) { Ignore(r, "A"); },
                {30, 30},
                "C"},
        HitCase{"IgnoredParentIsNotHitItself", "", [](VisualElement& r) { Ignore(r, "A"); }, {90, 90}, ""},
        HitCase{"DisplayNoneIsSkipped", "#C { display: none; }", nullptr, {30, 30}, "B"},
        HitCase{"DisplayNoneHidesChildren", "#A { display: none; }", nullptr, {10, 10}, ""},
        HitCase{"HiddenIsSkipped", "#C { visibility: hidden; }", nullptr, {30, 30}, "B"},
        HitCase{"TransparentStillTakesInput", "#C { opacity: 0; }", nullptr, {30, 30}, "C"},
        HitCase{"OverflowHiddenClipsChildren",
                "#C { width: 150px; } #A { overflow: hidden; }",
                nullptr,
                {150, 30},
                ""},
        HitCase{"OverflowVisibleDoesNot", "#C { width: 150px; }", nullptr, {150, 30}, "C"},
        HitCase{"RotationTurnsTheBox",
                "#H { left: 150px; top: 50px; width: 100px; height: 10px; rotate: 90deg; }",
                [](VisualElement& r) { AddNamed(r, "H"); },
                {200, 95},
                "H"},
        HitCase{"RotationLeavesTheOldBox",
                "#H { left: 150px; top: 50px; width: 100px; height: 10px; rotate: 90deg; }",
                [](VisualElement& r) { AddNamed(r, "H"); },
                {160, 55},
                ""},
        HitCase{"HexagonCornersAreOutside", "#C { shape: hexagon-pointy; }", nullptr, {27, 27}, "B"},
        HitCase{"HexagonMiddleIsInside", "#C { shape: hexagon-pointy; }", nullptr, {50, 50}, "C"}),
    [](const auto& tested) { return std::string(tested.param.Name); });

// Root > Parent > Target, every one recording both phases.
class Propagation : public testing::Test {
protected:
    void SetUp() override {
        _doc =
            MakeDocument("#Parent { width: 100px; height: 100px; } #Target { width: 50px; height: 50px; }");
        _parent = &AddNamed(_doc->Root(), "Parent");
        _target = &AddNamed(*_parent, "Target");
        // Six callbacks in all, one for each element and phase, writing into one log so that the
        // order across elements shows.
        for (VisualElement* e : {&_doc->Root(), _parent, _target})
            for (Phase phase : {Phase::TrickleDown, Phase::BubbleUp})
                e->RegisterCallback(
                    EventType::Click,
                    [this, e, phase](PointerEvent& ev) {
                        // The root has no name, so it gets a label that the log and _stopAt can
                        // use.
                        std::string who = e->Name().empty() ? "Root" : e->Name();
                        _log.push_back(who + (phase == Phase::TrickleDown ? " down" : " up"));
                        // CurrentTarget changes with each stop on the way, while Target stays the
                        // element that was clicked.
                        EXPECT_EQ(ev.CurrentTarget, e);
                        EXPECT_EQ(ev.Target, _target);
                        // An empty _stopAt matches nobody, since every label has text, so the
                        // event runs its whole way by default.
                        if (who == _stopAt)
                            ev.StopPropagation();
                    },
                    phase);
    }
    void Tap(Point p) {
        _doc->PointerDown(p);
        _doc->PointerUp(p);
    }

    std::unique_ptr<UIDocument> _doc;
    VisualElement* _parent = nullptr;
    VisualElement* _target = nullptr;
    std::vector<std::string> _log;
    std::string _stopAt;
};

TEST_F(Propagation, TrickleDownThenTargetAndBubble) {
    Tap({10, 10});
    EXPECT_EQ(_log, (std::vector<std::string>{"Root down", "Parent down", "Target down", "Target up",
                                              "Parent up", "Root up"}));
}

TEST_F(Propagation, StopPropagationEndsTheWay) {
    _stopAt = "Parent";
    Tap({10, 10});
    // Stopped on the way down, the event reaches neither the target nor the way back up.
    EXPECT_EQ(_log, (std::vector<std::string>{"Root down", "Parent down"}));
}

TEST_F(Propagation, UnregisteredCallbacksDoNotRun) {
    auto token =
        _target->RegisterCallback(EventType::Click, [this](PointerEvent&) { _log.push_back("extra"); });
    // A token works once: the first call removes the callback and returns true, the second finds
    // nothing and returns false.
    EXPECT_TRUE(_target->UnregisterCallback(token));
    EXPECT_FALSE(_target->UnregisterCallback(token));
    Tap({10, 10});
    EXPECT_EQ(std::count(_log.begin(), _log.end(), "extra"), 0);
}

TEST(Click, GoesToTheInnermostElementHoldingPressAndRelease) {
    // The row puts Left at x 0 to 50 and Right at 50 to 100.
    auto doc = MakeDocument(".row { flex-direction: row; height: 50px; } .cell { width: 50px; }");
    auto& row = AddNamed(doc->Root(), "Row", "row");
    auto& left = AddNamed(row, "Left", "cell");
    AddNamed(row, "Right", "cell");
    std::vector<std::string> clicked;
    for (VisualElement* e : {&row, &left})
        e->RegisterCallback(EventType::Click, [&clicked, e](PointerEvent& ev) {
            // A click on Left also bubbles through Row; without this test the first tap would be
            // noted twice.
            if (ev.CurrentTarget == ev.Target)
                clicked.push_back(e->Name());
        });
    doc->PointerDown({10, 10});
    doc->PointerUp({20, 20});
    doc->PointerDown({10, 10});
    doc->PointerMove({60, 10});
    doc->PointerUp({60, 10});
    // The first press and release both lie in Left. The second goes from Left to Right, and the
    // innermost element holding both points is the row.
    EXPECT_EQ(clicked, (std::vector<std::string>{"Left", "Row"}));
}

TEST(Click, ButtonRaisesClickedOncePerClick) {
    auto doc = MakeDocument("Button { width: 80px; height: 40px; }");
    auto& button = doc->Root().Add(std::make_unique<Button>("Go"));
    int clicks = 0;
    // The token is kept to take the handler off again below.
    auto token = button.Clicked.Add([&] { ++clicks; });
    doc->PointerDown({10, 10});
    doc->PointerUp({10, 10});
    EXPECT_EQ(clicks, 1);
    doc->PointerDown({10, 10});
    doc->PointerUp({200, 150}); // released outside: no click
    EXPECT_EQ(clicks, 1);
    doc->PointerDown({200, 150});
    doc->PointerUp({10, 10}); // pressed outside
    EXPECT_EQ(clicks, 1);
    button.Clicked.Remove(token);
    doc->PointerDown({10, 10});
    doc->PointerUp({10, 10});
    EXPECT_EQ(clicks, 1);
}

TEST(Click, ClickableManipulatorFollowsItsTarget) {
    auto doc = MakeDocument("Label { height: 40px; }");
    auto& first = doc->Root().Add(std::make_unique<Label>("terms"));
    auto& second = doc->Root().Add(std::make_unique<Label>("privacy"));
    int clicks = 0;
    Clickable clickable([&] { ++clicks; });
    // The labels are 40 high, so y 10 lies in the first and y 50 in the second.
    auto tap = [&](float y) {
        doc->PointerDown({5, y});
        doc->PointerUp({5, y});
    };
    first.AddManipulator(clickable);
    tap(10);
    EXPECT_EQ(clicks, 1);
    second.AddManipulator(clickable); // moves
    EXPECT_EQ(clickable.Target(), &second);
    tap(10);
    tap(50);
    // Of the two taps only the one at 50 counts: the first label let go of the manipulator when it
    // moved.
    EXPECT_EQ(clicks, 2);
    second.RemoveManipulator(clickable);
    EXPECT_EQ(clickable.Target(), nullptr);
    tap(50);
    EXPECT_EQ(clicks, 2);

    first.AddManipulator(clickable);
    // At the end of the test the manipulator would go before the document, so the opposite order
    // has to be forced here.
    doc->Root().Clear(); // the target dies before the manipulator
    EXPECT_EQ(clickable.Target(), nullptr);
}

TEST(Click, ManipulatorMayDieBeforeItsTarget) {
    auto doc = MakeDocument("Label { height: 40px; }");
    auto& label = doc->Root().Add(std::make_unique<Label>("terms"));
    {
        // After the block the label must no longer refer to this object or its callback, or the
        // tap below would run into it.
        Clickable clickable([] { FAIL() << "destroyed manipulators do not click"; });
        label.AddManipulator(clickable);
    }
    doc->PointerDown({5, 5});
    doc->PointerUp({5, 5});
}

TEST(Click, CallbackMayDestroyItsElement) {
    auto doc = MakeDocument("#Panel { height: 100px; } Button { height: 40px; }");
    auto& panel = AddNamed(doc->Root(), "Panel");
    auto& button = panel.Add(std::make_unique<Button>("Close"));
    bool parentSaw = false;
    // Registered on the parent to see what the click looks like after the button's handler has
    // run.
    panel.RegisterCallback(EventType::Click, [&](PointerEvent& ev) {
        parentSaw = true;
        EXPECT_EQ(ev.Target, nullptr) << "the target is gone";
    });
    // Destroys the button while its own click is still under way. The event must go on to the
    // panel, with Target set to null so that nobody follows a dead pointer.
    button.Clicked.Add([&] { panel.Clear(); });
    doc->PointerDown({5, 5});
    doc->PointerUp({5, 5});
    EXPECT_TRUE(parentSaw);
    EXPECT_EQ(panel.ChildCount(), 0u);
}

TEST(Click, SecondPointerIsIgnoredWhileOneIsDown) {
    auto doc = MakeDocument("Button { height: 40px; }");
    auto& button = doc->Root().Add(std::make_unique<Button>("Go"));
    int clicks = 0;
    button.Clicked.Add([&] { ++clicks; });
    doc->PointerDown({5, 5}, 1);
    // Pointer 1 owns the press, so neither this press nor its release may end it or start another.
    doc->PointerDown({5, 150}, 2);
    doc->PointerUp({5, 150}, 2);
    doc->PointerUp({5, 5}, 1);
    EXPECT_EQ(clicks, 1);
    doc->PointerDown({5, 5}, 1);
    // Cancelling forgets the press, so the release that follows has nothing to pair with.
    doc->PointerCancel(1);
    doc->PointerUp({5, 5}, 1);
    EXPECT_EQ(clicks, 1) << "a cancelled press does not click";
}

TEST(PointerStates, HoverAndActiveFollowThePointer) {
    constexpr Color Hover = Color::Rgb(255, 0, 0), Active = Color::Rgb(0, 0, 255);
    // A pressed key is hovered as well; both rules weigh the same, so :active wins by standing
    // later in the sheet.
    auto doc =
        MakeDocument(".key { height: 40px; background-color: white; } .key:hover { background-color: red; } "
                     ".key:active { background-color: blue; } .panel:hover .key { color: red; }");
    auto& panel = AddNamed(doc->Root(), "Panel", "panel");
    auto& key = AddNamed(panel, "Key", "key");
    // Pointer calls change the state at once, but the resolved colours follow only with an update,
    // so each reading does one first.
    auto background = [&] {
        doc->Update(0);
        return key.ResolvedStyle().BackgroundColor;
    };
    EXPECT_EQ(background(), Color::White());
    doc->PointerMove({5, 5});
    EXPECT_TRUE(key.IsHovered());
    EXPECT_TRUE(panel.IsHovered()) << "ancestors are hovered too";
    EXPECT_EQ(background(), Hover);
    EXPECT_EQ(key.ResolvedStyle().TextColor, Hover) << ":hover in ancestor position";
    doc->PointerDown({5, 5});
    EXPECT_EQ(background(), Active);
    // Off the key both states end, though the press is still remembered.
    doc->PointerMove({5, 150});
    EXPECT_FALSE(key.IsActive()) << "pressed but the pointer left";
    EXPECT_EQ(background(), Color::White());
    doc->PointerMove({5, 5});
    // Coming back with the pointer still down makes the key active again without a new press.
    EXPECT_TRUE(key.IsActive());
    doc->PointerUp({5, 5});
    EXPECT_FALSE(key.IsActive());
    // The release ends only the active state; the pointer still rests on the key.
    EXPECT_EQ(background(), Hover);
    doc->PointerLeave();
    EXPECT_EQ(background(), Color::White());
}

TEST(Scrolling, DragScrollsInsteadOfClicking) {
    auto doc = MakeDocument("ScrollView { height: 100px; } Button { height: 40px; }");
    auto& list = doc->Root().Add(std::make_unique<ScrollView>());
    int clicks = 0;
    // Ten rows of 40 make 400 of content in a view of 100. All share one counter, so a click on
    // any row would show.
    for (int i = 0; i < 10; ++i)
        list.Add(std::make_unique<Button>("Word")).Clicked.Add([&] { ++clicks; });
    doc->Update(0);
    doc->PointerDown({20, 80});
    doc->PointerMove({20, 75}); // within the threshold: still a press
    doc->PointerMove({20, 40});
    doc->PointerMove({20, 20});
    doc->PointerUp({20, 20});
    EXPECT_EQ(clicks, 0);
    // The offset runs from 75 to 20, which is 55; the first 5 pixels were used up inside the
    // threshold.
    EXPECT_EQ(list.GetScrollOffset().Y, 55);
    doc->Wheel({20, 20}, 0, 1000);
    // The wheel asks for 1000 but stops at the end of the content, 400 - 100.
    EXPECT_EQ(list.GetScrollOffset().Y, 300) << "ten rows of 40 in a 100 high view";
    doc->PointerDown({20, 20});
    doc->PointerUp({20, 20});
    // After the drag a plain tap clicks again, so no trace of the scrolling is left in the pointer
    // state.
    EXPECT_EQ(clicks, 1);
}

} // namespace
} // namespace Engine::UI
