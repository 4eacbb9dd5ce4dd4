/*
 * These tests drive a UI document from code and check two ways a key can act on it: listeners that
 * receive key events, and presses that click a button without a pointer. The listener tests log
 * who was asked into a vector and compare the order after each key. The press tests share a
 * fixture that builds and lays out a small button row, counts clicks, and advances time in small
 * steps, because the pressed look ends only as updates pass. Pointer presses are mixed in to show
 * that the two kinds of press hold the active state separately.
 */
#include "Engine/UI/Elements/Button.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace Engine::UI {
namespace {

using Testing::AddNamed;
using Testing::MakeDocument;

TEST(KeyListeners, NewestIsAskedFirstAndTheFirstThatTakesTheKeyEndsIt) {
    auto doc = MakeDocument();
    std::vector<std::string> asked;
    // Returning true takes the key. This listener takes every key that reaches it, so its absence
    // from the log for Escape proves that the newer one stopped the delivery.
    int older = doc->AddKeyListener([&](const KeyEvent& k) {
        asked.push_back("older " + k.Key);
        return true;
    });
    int newer = doc->AddKeyListener([&](const KeyEvent& k) {
        asked.push_back("newer " + k.Key);
        return k.Key == "Escape";
    });
    EXPECT_NE(older, 0);
    EXPECT_NE(older, newer);
    doc->KeyDown({"a"});
    doc->KeyDown({"Escape"});
    EXPECT_EQ(asked, (std::vector<std::string>{"newer a", "older a", "newer Escape"}));

    asked.clear();
    doc->RemoveKeyListener(newer);
    doc->RemoveKeyListener(newer); // twice does nothing
    doc->KeyDown({"b"});
    EXPECT_EQ(asked, (std::vector<std::string>{"older b"}));
    doc->RemoveKeyListener(older);
    // No listener is left, so the log keeps just the "older b" entry from the key before.
    doc->KeyDown({"c"});
    EXPECT_EQ(asked.size(), 1u);
}

TEST(KeyListeners, ChangesWhileAKeyIsDeliveredCountFromTheNextKey) {
    auto doc = MakeDocument();
    std::vector<std::string> asked;
    int oldest = doc->AddKeyListener([&](const KeyEvent&) {
        asked.push_back("oldest");
        return false;
    });
    // Declared before the listener is added, because the lambda captures it by reference and must
    // see the id that is assigned once AddKeyListener returns.
    int middle = 0;
    middle = doc->AddKeyListener([&](const KeyEvent&) {
        asked.push_back("middle");
        doc->RemoveKeyListener(middle); // itself, while running
        return false;
    });
    doc->AddKeyListener([&](const KeyEvent&) {
        asked.push_back("newest");
        // The oldest listener has not been asked yet at this point, and its removal already holds
        // for the current key: the log ends with "middle". The listener added next is not asked
        // for this key.
        doc->RemoveKeyListener(oldest);
        doc->AddKeyListener([&](const KeyEvent&) {
            asked.push_back("added");
            return true;
        });
        return false;
    });
    doc->KeyDown({"a"});
    EXPECT_EQ(asked, (std::vector<std::string>{"newest", "middle"}));
    asked.clear();
    // The added listener is now the newest and takes the key, so the one that added it is not
    // asked and does not add another.
    doc->KeyDown({"a"});
    EXPECT_EQ(asked, (std::vector<std::string>{"added"}));
}

// Two buttons in a row: Key (0, 0, 80, 40) and Other (80, 0, 80, 40), inside Row.
class Pressing : public testing::Test {
protected:
    void SetUp() override {
        _doc =
            MakeDocument("#Row { flex-direction: row; height: 40px; } Button { width: 80px; height: 40px; } "
                         ".cover { position: absolute; left: 0; top: 0; width: 300px; height: 200px; }");
        _row = &AddNamed(_doc->Root(), "Row");
        _key = &AddNamed<Button>(*_row, "Key");
        _other = &AddNamed<Button>(*_row, "Other");
        _key->Clicked.Add([this] { ++_clicks; });
        _doc->Update(0);
    }
    // Update takes seconds, so each step is 10 ms: Frames(90) makes nine updates. Small steps let
    // a timed release happen between frames, as it would in a running program.
    void Frames(float ms) {
        for (float t = 0; t < ms; t += 10)
            _doc->Update(0.010f);
    }

    std::unique_ptr<UIDocument> _doc;
    VisualElement* _row = nullptr;
    Button* _key = nullptr;
    Button* _other = nullptr;
    int _clicks = 0;
};

TEST_F(Pressing, ClicksThroughTheTapPathAndLooksPressedForAMoment) {
    // Both callbacks sit on Row, the parent of the pressed button, so the log shows the click
    // travelling down through the ancestors and back up with Key as its target.
    std::vector<std::string> phases;
    _row->RegisterCallback(
        EventType::Click, [&](PointerEvent& e) { phases.push_back("row down " + e.Target->Name()); },
        Phase::TrickleDown);
    _row->RegisterCallback(EventType::Click, [&](PointerEvent&) { phases.push_back("row up"); });

    _doc->Press(*_key);
    EXPECT_EQ(_clicks, 1);
    EXPECT_EQ(phases, (std::vector<std::string>{"row down Key", "row up"}));
    EXPECT_TRUE(_key->IsActive());
    EXPECT_TRUE(_row->IsActive());
    // The checks at 90 ms and 110 ms bracket the moment of release without relying on an exact
    // frame.
    Frames(90);
    EXPECT_TRUE(_key->IsActive());
    Frames(20);
    EXPECT_FALSE(_key->IsActive());
    EXPECT_FALSE(_row->IsActive());
}

TEST_F(Pressing, PressedAgainTheLookLastsFromTheSecondPress) {
    _doc->Press(*_key);
    Frames(60);
    _doc->Press(*_key);
    // By now 120 ms have passed since the first press but only 60 ms since the second, so a timer
    // left over from the first press would already have ended the look.
    Frames(60);
    EXPECT_TRUE(_key->IsActive());
    Frames(50);
    EXPECT_FALSE(_key->IsActive());
    EXPECT_EQ(_clicks, 2);
}

TEST_F(Pressing, AKeyPressEndingLeavesThePointersPressAlone) {
    _doc->PointerDown({120, 20}); // on Other
    _doc->Press(*_key);
    Frames(110);
    EXPECT_FALSE(_key->IsActive());
    EXPECT_TRUE(_other->IsActive());
    EXPECT_TRUE(_row->IsActive()); // shared by both presses
    _doc->PointerUp({120, 20});
    EXPECT_FALSE(_other->IsActive());

    _doc->Press(*_key);
    // The reverse order of the case above: Row must stay active because the press on Key still
    // holds it after the pointer lets go.
    _doc->PointerDown({120, 20});
    _doc->PointerUp({120, 20}); // the pointer's press ends first
    EXPECT_TRUE(_key->IsActive());
    EXPECT_TRUE(_row->IsActive());
}

TEST_F(Pressing, DoesNothingWhereATapCouldNotReach) {
    auto other = MakeDocument();
    auto& stranger = AddNamed<Button>(other->Root(), "Stranger");
    int strangerClicks = 0;
    stranger.Clicked.Add([&] { ++strangerClicks; });
    _doc->Press(stranger);
    EXPECT_EQ(strangerClicks, 0);

    // No Update follows the style and tree changes in this test, so each Press has to act on the
    // current state rather than on the last layout.
    _key->Style().SetFromCss("display: none;");
    _doc->Press(*_key);
    EXPECT_EQ(_clicks, 0);
    _key->Style().SetFromCss("display: flex;");

    auto& cover = AddNamed(_doc->Root(), "Cover", "cover"); // a popup's background over everything
    _doc->Press(*_key);
    EXPECT_EQ(_clicks, 0);
    EXPECT_FALSE(_key->IsActive());
    cover.RemoveFromHierarchy();
    _doc->Press(*_key);
    EXPECT_EQ(_clicks, 1);
}

TEST_F(Pressing, AButtonThatRemovesItselfWhenClickedIsLetGo) {
    std::unique_ptr<VisualElement> removed;
    _other->Clicked.Add([&] { removed = _other->RemoveFromHierarchy(); });
    _doc->Press(*_other);
    ASSERT_TRUE(removed);
    // Destroys the button while its pressed look is still pending. The later frames must release
    // Row without touching the destroyed element, and _other must not be used from here on.
    removed.reset();
    Frames(110);
    EXPECT_FALSE(_row->IsActive());
}

} // namespace
} // namespace Engine::UI
