// Long content on the game's screens: a long typed word, a long list under a popup's or screen's
// headings. Nothing squeezes what must stay readable or tappable.
#include "Engine/UI/Elements/Label.h"
#include "Engine/UI/Elements/ScrollView.h"
#include "tests/screens/GameScreens.h"
#include "tests/support/LayoutChecks.h"

using namespace Tests::Screens;
using Engine::UI::VisualElement;

namespace {

class LongContentTest : public GameScreens {
protected:
    // count distinct four-letter words of the day's letters (centre first), each holding the centre.
    static Words WordsOf(const std::string& letters, int count) {
        Words words;
        // Counts in base 7 with the two middle letters: for "abcdefg", i = 36 gives 36 / 7 = 5 and
        // 36 % 7 = 1, so "afba". Words stay distinct up to a count of 49, after which they repeat.
        // letters must hold at least seven characters.
        for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i)
            words.push_back(std::string(1, letters[0]) + letters[(i / 7) % 7] + letters[i % 7] + letters[0]);
        return words;
    }
    // Each displayed label under the element named name has a box at least as tall as its lines.
    void ExpectLabelsKeepTheirLines(const std::string& name) {
        auto* root = Find(name);
        ASSERT_NE(root, nullptr) << name;
        int checked = 0;
        for (auto* label : root->QueryAll<Engine::UI::Label>()) {
            // Hidden or empty labels have no lines to protect and are not counted as checked.
            if (!label->IsDisplayed() || label->Text().empty())
                continue;
            const auto& lines = label->Lines();
            // The half unit allows for rounding in the layout. The second check demands room for
            // one full line as well, whatever the total height of the lines.
            EXPECT_GE(label->Layout().Height + 0.5f, lines.Height) << Tests::Describe(*label);
            EXPECT_GE(label->Layout().Height + 0.5f, lines.LineHeight) << Tests::Describe(*label);
            ++checked;
        }
        // At least three labels must have been checked, otherwise the loop could pass by finding
        // nothing.
        EXPECT_GT(checked, 2) << name;
    }
};

TEST_F(LongContentTest, TwentyLetterWordStaysReadableAndTheClearButtonKeepsItsSize) {
    Boot(FortyPointPuzzle());
    // Four times "plant" makes 20 letters, all on the puzzle's keys. Nothing is submitted, so it
    // need not be a valid word.
    Type("plantplantplantplant");
    Settle();
    ASSERT_EQ(Tiles().size(), 20u);
    auto* clear = Find("ClearButton");
    ASSERT_NE(clear, nullptr);
    EXPECT_GE(clear->WorldBound().Width, 44.0f);
    EXPECT_GE(clear->WorldBound().Height, 44.0f);
    auto* entry = clear->Parent();
    EXPECT_EQ(Tests::OverlappingSiblings(*entry), Tests::Findings{});

    auto* word = Find("WordContainer");
    ASSERT_NE(word, nullptr);
    auto tiles = word->QueryAll<Engine::UI::Label>();
    ASSERT_EQ(tiles.size(), 20u);
    for (auto* tile : tiles) {
        // Each letter as wide as its glyph, at no less than the floor size.
        EXPECT_GE(tile->Layout().Width + 0.5f, tile->Lines().Width) << tile->Text();
        // Letters may shrink to make room, but not below 20; a short word keeps 32, as the next
        // test checks.
        EXPECT_GE(tile->ResolvedStyle().FontSize, 20.0f);
    }
    EXPECT_EQ(Tests::OverlappingSiblings(*word), Tests::Findings{});
    // The newest letter is in view, inside the word's box and beside (not under) the clear button.
    auto last = tiles.back()->WorldBound(), box = word->WorldBound();
    // Together these three keep the last letter clear of the button: it ends within the box, and
    // the box ends before the button begins.
    EXPECT_GE(last.X, box.X - 0.5f);
    EXPECT_LE(last.Right(), box.Right() + 0.5f);
    EXPECT_LE(box.Right(), clear->WorldBound().X);
}

TEST_F(LongContentTest, ShortWordKeepsTheLargeLettersCentred) {
    Boot(FortyPointPuzzle());
    Type("plan");
    Settle();
    auto* word = Find("WordContainer");
    ASSERT_NE(word, nullptr);
    auto tiles = word->QueryAll<Engine::UI::Label>();
    ASSERT_EQ(tiles.size(), 4u);
    EXPECT_EQ(tiles[0]->ResolvedStyle().FontSize, 32.0f);
    // The gaps on either side of the word must match to within 2, which is what centred means
    // here.
    float left = tiles.front()->WorldBound().X - word->WorldBound().X;
    float right = word->WorldBound().Right() - tiles.back()->WorldBound().Right();
    EXPECT_NEAR(left, right, 2.0f);
}

TEST_F(LongContentTest, YesterdaysKeyWithALongListKeepsItsHeadings) {
    // 37 words, enough to overflow the list. The two seeded as found are words[0], "aaaa", and
    // words[5], "aafa".
    auto words = WordsOf("abcdefg", 37);
    SeedDay(Yesterday, Puzzle{"long", "a", Words{"b", "c", "d", "e", "f", "g"}, words}, {words[0], words[5]});
    Boot(FortyPointPuzzle());
    Tap("YesterdaysKeyButton");
    Settle();
    ASSERT_EQ(TopPopup(), "YesterdaysKeyPopup");
    auto* list = FindAs<Engine::UI::ScrollView>("ValidWordsContainer");
    ASSERT_NE(list, nullptr);
    // Guards the test itself: if the list fitted, nothing would press on the headings and the
    // checks below would prove little.
    EXPECT_GT(list->ContentSize().Height, list->ViewportSize().Height) << "the list must scroll";
    auto* card = list->Parent();
    ASSERT_NE(card, nullptr);
    // Named here because ExpectLabelsKeepTheirLines looks its root up by name.
    card->SetName("KeyCard");
    for (auto* label : {Find("PuzzleDescriptionLabel"), Find("FoundWordCountLabel")}) {
        ASSERT_NE(label, nullptr);
        auto* text = dynamic_cast<Engine::UI::Label*>(label);
        ASSERT_NE(text, nullptr) << Tests::Describe(*label);
        EXPECT_GE(label->Layout().Height + 0.5f, text->Lines().Height) << Tests::Describe(*label);
    }
    ExpectLabelsKeepTheirLines("KeyCard");
    EXPECT_EQ(Tests::OverlappingSiblings(*card), Tests::Findings{});
}

TEST_F(LongContentTest, HintScreenWithManyHintsKeepsItsCount) {
    // Indices run to 42, still below the 49 at which WordsOf repeats. No word is seeded as found,
    // so all 43 remain to be hinted at.
    Boot(Puzzle{"many", "a", Words{"c", "e", "l", "n", "p", "t"}, WordsOf("acelnpt", 43)});
    Tap("HintButton");
    Settle();
    auto* count = Find("FoundWordCount");
    ASSERT_NE(count, nullptr);
    auto* text = dynamic_cast<Engine::UI::Label*>(count);
    ASSERT_NE(text, nullptr);
    EXPECT_GE(count->Layout().Height + 0.5f, text->Lines().Height);
    // 18 + 52 is 70, and the rounding allowance lowers the bound to 69.5. A long list must not
    // push the count up past it.
    EXPECT_GE(count->Layout().Y, 18.0f + 52.0f - 0.5f) << "below the bar, its margin kept";
    auto* list = FindAs<Engine::UI::ScrollView>("RemainingContainer");
    ASSERT_NE(list, nullptr);
    // As with yesterday's key, the list has to overflow for the checks on the count to mean
    // anything.
    EXPECT_GT(list->ContentSize().Height, list->ViewportSize().Height);
    EXPECT_EQ(Tests::OverlappingSiblings(*count->Parent()), Tests::Findings{});
}

} // namespace
