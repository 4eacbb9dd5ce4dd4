#pragma once
// The whole game headless for screen tests: the real scene wiring, templates and services on a virtual
// clock, with the days' selections, puzzles and found words put on the device first (no backend).
// Input goes in as a player's would: pointer taps at the centre of what is displayed.
#include "App/GameScene.h"
#include "Code/Services/PuzzleStorage/Library/Puzzle.h"
#include "Code/UI/UIManager.h"
#include "Engine/UI/Elements/TextElement.h"
#include "Engine/UI/Templates/VisualTreeAsset.h"
#include "Engine/UI/UIDocument.h"
#include "tests/support/TestRuntime.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace Tests::Screens {

using Code::Services::PuzzleStorage::Library::Puzzle;
using Words = std::vector<std::string>;

// Centre a, outer t p n l e c; 40 points in all: ten 4-letter words, two of five, one of six and the
// pangram "placent" (14). Four 4-letter finds make 0.1, a fifth 0.125.
Puzzle FortyPointPuzzle(const std::string& id = "forty");
// Centre a, outer t p n l e c, one word of each praise: "plan" 4, "plant" 5, "planet" 6, "capelet" 7,
// "tentacle" 8, "appellant" 9, "placent" pangram of 7, "placenta" pangram of 8.
Puzzle PraisePuzzle(const std::string& id = "praise");
// Centre o, outer r m s d u w, the words "word" and "sword": the next day's puzzle, id "next".
Puzzle TomorrowsPuzzle();

class GameScreens : public ::testing::Test {
protected:
    static constexpr const char* Today = "2024-03-01";
    static constexpr const char* Yesterday = "2024-02-29";
    static constexpr const char* Tomorrow = "2024-03-02";

    // The test profile: environment "test" (or the one given), the share link and the legal pages.
    static std::string Profile(const std::string& environment = "test");

    explicit GameScreens(const std::string& profileJson = Profile());
    ~GameScreens() override;

    // Before Boot: a day's selection and puzzle in the caches, and its found words.
    void SeedDay(const std::string& day, const Puzzle& puzzle, const Words& found = {});
    // Builds the game's scene and runs the boot until the main screen has faded in. A returning
    // player's welcome-back popup is closed with its continue button unless keepGreeting.
    void Boot(bool keepGreeting = false);
    void Boot(const Puzzle& today, const Words& found = {}, bool keepGreeting = false);
    // The clock moves to just after tomorrow's game day began and runs until the day check has run.
    void CrossIntoTomorrow();

    void Frame() { rt.Runtime().Step(); }
    void Advance(double seconds) { rt.Runtime().Advance(seconds); }
    // Lets fades and transitions finish.
    void Settle() { Advance(0.5); }

    // The displayed element named name drawn on top of any others of that name.
    Engine::UI::VisualElement* Find(const std::string& name);
    template <class T> T* FindAs(const std::string& name) { return dynamic_cast<T*>(Find(name)); }
    std::string TextOf(const std::string& name);
    bool HasClass(const std::string& name, const std::string& className);
    // A press and release at the centre of the displayed element named name; fails the test when it is
    // missing or covered.
    void Tap(const std::string& name);
    // Closes popups with their close buttons until none is left.
    void CloseAllPopups();
    // Taps the letter keys for letters (either case), then nothing else.
    void Type(const std::string& letters);
    // Types word and taps enter.
    void Submit(const std::string& word);
    // The letters of the typed word as tiles: their texts, and which carry "center".
    Words Tiles();
    Words CenterTiles();
    // The letters on the outer keys, first to sixth.
    Words KeyLetters();

    Code::UI::UIManager& Manager();
    template <class T> T& Screen(const std::string& registeredName) {
        auto* object = rt.Scene().Find("Screen: " + registeredName);
        T* screen = object ? object->GetComponent<T>() : nullptr;
        if (!screen)
            throw std::runtime_error("no screen registered as " + registeredName);
        return *screen;
    }
    // The registered name of the popup on top of the stack, or "" when none.
    std::string TopPopup();
    std::string ActiveModal();
    std::vector<std::string> Shares();
    size_t HapticCount() const;

    TestRuntime rt;
    Engine::UI::UIDocument document;
    Engine::UI::UIAssets assets;
};

} // namespace Tests::Screens
