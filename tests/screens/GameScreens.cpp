/*
 * Runs a game on a virtual clock and drives it from outside: a test seeds puzzles, boots, taps and
 * reads back what is displayed. Seeding writes to the data path that the boot reads, so it comes
 * first, and the popup and modal queries need the scene that Boot builds. Input and reading share
 * one lookup, Find, and Tap also checks that the pointer would reach the element. Time moves only
 * when a helper steps or advances the runtime, so a fade needs Settle before its result is
 * checked. A failed ASSERT leaves only the helper it is in; the calling test runs on.
 */
#include "tests/screens/GameScreens.h"

#include "Code/Game/GameManager.h"
#include "Code/UI/Library/Modals/ModalBase.h"
#include "Code/UI/Library/Popups/PopupBase.h"
#include "Engine/Core/Configuration.h"
#include "Engine/UI/Elements/ScrollView.h"
#include "Plugins/Desktop/DesktopPlugins.h"
#include "tests/support/SeedData.h"

#include <filesystem>

namespace Tests::Screens {

using Engine::UI::VisualElement;

// The points add up as 10 x 1 for the four-letter words, 2 x 5, 6 for "planet" and 14 for
// "placent", which is 40. Changing the list shifts the percentages that tests expect.
Puzzle FortyPointPuzzle(const std::string& id) {
    return Puzzle{id, "a", Words{"t", "p", "n", "l", "e", "c"},
                  Words{"plan", "clap", "pant", "tape", "lane", "neat", "pale", "tale", "lean", "peal",
                        "plant", "plane", "planet", "placent"}};
}

// Only the last two words use all seven letters: "capelet" lacks n, "tentacle" lacks p and
// "appellant" lacks c. Lengths 7 and 8 therefore occur both with and without a pangram.
Puzzle PraisePuzzle(const std::string& id) {
    return Puzzle{
        id, "a", Words{"t", "p", "n", "l", "e", "c"},
        Words{"plan", "plant", "planet", "capelet", "tentacle", "appellant", "placent", "placenta"}};
}

// Has no letter in common with the two puzzles above, so a key left over from the old day is
// noticed.
Puzzle TomorrowsPuzzle() {
    return Puzzle{"next", "o", Words{"r", "m", "s", "d", "u", "w"}, Words{"word", "sword"}};
}

// The environment is pasted into the JSON unescaped, so it must not contain quotes or backslashes.
// Static, because the constructor's default argument calls it before the fixture exists.
std::string GameScreens::Profile(const std::string& environment) {
    return R"({"environment":")" + environment +
           R"(","backend":{"domain":"tessary.test"},"userPool":{"clientId":"abcdefghijklmnopqrstuvwxyz","region":"eu-west-1"},)"
           R"("platform":{"identityEndpoint":"https://identity.tessary.test","consentTemplateId":"hK3mP9-xA"},)"
           R"("share":{"link":"https://tessary.test/get"},)"
           R"("privacy":{"termsUrl":"https://tessary.test/terms","privacyUrl":"https://tessary.test/privacy"}})";
}

// Noon UTC is past the 05:00 change of day, so the game day is Today from the start.
GameScreens::GameScreens(const std::string& profileJson)
    : rt(profileJson, Engine::ParseUtc(std::string(Today) + "T12:00:00Z")),
      assets(std::filesystem::path(Engine::Configuration::AssetsDirectory()) / "UI") {
    rt.Runtime().Show(document);
}

GameScreens::~GameScreens() = default;

void GameScreens::SeedDay(const std::string& day, const Puzzle& puzzle, const Words& found) {
    Tests::SeedDay(rt.DataPath(), day, puzzle);
    // Found words are seeded by puzzle id, without the day, so puzzles seeded for different days
    // need different ids.
    if (!found.empty())
        SeedFoundWords(rt.DataPath(), *puzzle.Id, found);
}

void GameScreens::Boot(const Puzzle& today, const Words& found, bool keepGreeting) {
    SeedDay(Today, today, found);
    Boot(keepGreeting);
}

void GameScreens::Boot(bool keepGreeting) {
    SeedPrivacyAnswers(rt.DataPath()); // the first start's terms and consent are behind the player
    bool completed = false;
    // Subscribed before the scene is built, so a completion raised during the build is not missed.
    // The handler refers to a local variable and must be removed before the ASSERT below can
    // return.
    auto token = Code::Game::GameManager::InitCompleted.Add([&] { completed = true; });
    App::BuildGameScene(rt.Scene(), {document, assets});
    rt.Runtime().RunUntil([&] { return completed; }, 30);
    Code::Game::GameManager::InitCompleted.Remove(token);
    ASSERT_TRUE(completed) << "the boot did not complete";
    // These failures are not fatal, so each logged error is reported and the boot carries on.
    for (const auto& line : rt.Log().Lines(Engine::LogLevel::Error))
        ADD_FAILURE() << "boot error: " << line;
    Settle();
    // Closed before the records are cleared, so that this tap leaves no trace in them either.
    if (!keepGreeting && TopPopup() == "WelcomeBackPopup") {
        Tap("ContinueButton");
        Settle();
    }
    Plugins::Desktop::DesktopPlugins::ClearRecords(); // what the boot's screens did is not the test's
}

void GameScreens::CrossIntoTomorrow() {
    // From noon this is a jump of 17 hours and 1 second with no frames run in between.
    rt.Runtime().SetUtc(Engine::ParseUtc(std::string(Tomorrow) + "T05:00:01Z"));
    Advance(61); // the day check
}

VisualElement* GameScreens::Find(const std::string& name) {
    document.Update(0);
    // The last in tree order is the one drawn on top: a popup's button before the screen's beneath.
    auto all = document.Root().QueryAll<VisualElement>(name);
    // Hidden elements are skipped, so one that is merely present in the tree counts as missing.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->IsDisplayed())
            return *it;
    return nullptr;
}

std::string GameScreens::TextOf(const std::string& name) {
    auto* text = FindAs<Engine::UI::TextElement>(name);
    // A missing element gives a marker text instead of a crash, and a failed comparison then names
    // it.
    return text ? text->Text() : "<no text element " + name + ">";
}

bool GameScreens::HasClass(const std::string& name, const std::string& className) {
    // Also false when the element is missing, so a test expecting false should check Find as well.
    auto* e = Find(name);
    return e && e->HasClass(className);
}

void GameScreens::Tap(const std::string& name) {
    auto* target = Find(name);
    ASSERT_NE(target, nullptr) << "nothing displayed is named " << name;
    // A player scrolls to what lies below the fold of a short screen first.
    for (auto* p = target->Parent(); p; p = p->Parent())
        if (auto* scroll = dynamic_cast<Engine::UI::ScrollView*>(p)) {
            // Only the nearest scroll view is moved. The hit test comes afterwards because
            // scrolling changes where the centre lies.
            scroll->ScrollTo(*target);
            break;
        }
    auto at = document.HitAtCentre(*target);
    auto* hit = at.Hit;
    ASSERT_TRUE(at.Reaches) << name << " is covered by "
                            << (hit ? std::string(hit->TypeName()) + " " + hit->Name() : "nothing")
                            << (hit && !hit->Classes().empty() ? " ." + hit->Classes().front() : "");
    document.PointerDown(at.Centre);
    document.PointerUp(at.Centre);
    Frame();
}

void GameScreens::CloseAllPopups() {
    // Bounded at five rounds, so a popup that stays open cannot hang the test.
    for (int i = 0; i < 5 && !TopPopup().empty(); ++i) {
        Tap("Close");
        Settle();
    }
}

void GameScreens::Type(const std::string& letters) {
    static const char* keys[] = {"KeyboardCenter",      "KeyboardOuter1Label", "KeyboardOuter2Label",
                                 "KeyboardOuter3Label", "KeyboardOuter4Label", "KeyboardOuter5Label",
                                 "KeyboardOuter6Label"};
    for (char c : letters) {
        std::string letter(1, static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        const char* key = nullptr;
        // The labels are read anew for each letter, so typing still works after a shuffle.
        for (const char* k : keys)
            if (TextOf(k) == letter)
                key = k;
        ASSERT_NE(key, nullptr) << "no key shows " << letter;
        Tap(key);
    }
}

void GameScreens::Submit(const std::string& word) {
    Type(word);
    Tap("EnterButton");
}

Words GameScreens::Tiles() {
    Words out;
    if (auto* word = Find("WordContainer"))
        for (size_t i = 0; i < word->ChildCount(); ++i)
            out.push_back(static_cast<Engine::UI::TextElement&>(word->ChildAt(i)).Text());
    return out;
}

Words GameScreens::CenterTiles() {
    Words out;
    // Runs parallel to Tiles: four tiles with the class on the third give "-", "-", "center", "-".
    if (auto* word = Find("WordContainer"))
        for (size_t i = 0; i < word->ChildCount(); ++i)
            out.push_back(word->ChildAt(i).HasClass("center") ? "center" : "-");
    return out;
}

Words GameScreens::KeyLetters() {
    Words letters;
    for (int k = 1; k <= 6; ++k)
        letters.push_back(TextOf("KeyboardOuter" + std::to_string(k) + "Label"));
    return letters;
}

Code::UI::UIManager& GameScreens::Manager() {
    auto* ui = rt.Scene().Find("UI");
    return *ui->GetComponent<Code::UI::UIManager>();
}

namespace {
std::string ObjectName(const Engine::Component& c) {
    const std::string prefix = "Screen: ";
    const auto& name = c.GetGameObject().Name();
    // Strips the prefix that Screen() adds for its lookup: "Screen: HintModal" becomes
    // "HintModal", and other names stay whole.
    return name.rfind(prefix, 0) == 0 ? name.substr(prefix.size()) : name;
}
} // namespace

std::string GameScreens::TopPopup() {
    const auto& stack = Manager().PopupStack();
    return stack.empty() ? std::string() : ObjectName(*stack.back());
}

std::string GameScreens::ActiveModal() {
    auto* modal = Manager().ActiveModal();
    // An active modal that is not drawn counts as none.
    return modal && modal->IsDrawn() ? ObjectName(*modal) : std::string();
}

std::vector<std::string> GameScreens::Shares() {
    std::vector<std::string> out;
    // Message and link are joined by "|", so one string comparison covers both.
    for (const auto& s : Plugins::Desktop::DesktopPlugins::Shares())
        out.push_back(s.Message + "|" + s.Url);
    return out;
}

size_t GameScreens::HapticCount() const {
    return Plugins::Desktop::DesktopPlugins::HapticFeedbacks().size();
}

} // namespace Tests::Screens
