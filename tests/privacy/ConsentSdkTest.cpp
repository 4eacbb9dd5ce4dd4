// The consent client on its own: initialisation, the two dialog layers, stored answers, the
// configuration it reads and the game's callbacks that fail.
#include "Engine/Core/Configuration.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/Files.h"
#include "Sdk/Consent/ConsentDialog.h"
#include "Sdk/Consent/ConsentManager.h"
#include "Sdk/Consent/ConsentStore.h"
#include "tests/privacy/PrivacyScene.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>

using namespace Sdk::Consent;
using Tests::PrivacyScene;
using Tests::ConsentTemplates::Attribution;
using Tests::ConsentTemplates::SignIn;

namespace {

// Runs the static ConsentManager inside a small scene that supplies the runtime, document and
// theme manager. Initialize comes first, then ShowBanner, then taps on the dialog's elements;
// dismiss answers collect in responses. Restart drops what the manager holds in memory but keeps
// the data folder, so whatever is known afterwards came from the disk.
class ConsentSdkTest : public ::testing::Test {
protected:
    // Initialises and runs frames until the client has answered.
    ReadyStatus Initialize() {
        // Empty means no answer yet, which a default ReadyStatus could not express. The callback
        // captures this local by reference, so it has to run before the function returns; the
        // frame below sees to that.
        std::optional<ReadyStatus> ready;
        ConsentManager::Initialize([&](const ReadyStatus& s) { ready = s; },
                                   [](const std::string& e) { ADD_FAILURE() << "error callback: " << e; });
        // The answer is held back until a frame runs, so a caller can finish its own setup after
        // Initialize returns.
        EXPECT_FALSE(ready) << "answered in the same frame";
        ui.Frame();
        EXPECT_TRUE(ready);
        // If no answer came, the failure is already recorded and a default status avoids reading
        // an empty optional.
        return ready.value_or(ReadyStatus{});
    }
    // Shows the banner and collects what the dismiss callback receives.
    void ShowBanner() {
        ConsentManager::ShowFirstLayer(BannerSettings{},
                                       [this](const UserResponse& r) { responses.push_back(r); });
        ui.Frame();
    }
    // Answers are written on the file worker: what is on the disk once it has written them.
    StoredAnswers Stored() {
        // Without the wait the load could run before the worker has written. A store of its own
        // reads the file, so the result does not depend on what the manager remembers.
        Engine::Files::WaitForWrites(WriteTimeoutMs);
        return ConsentStore(ConsentStore::DefaultFolder()).Load();
    }
    std::string AnswersPath() {
        // Waits first, so that a caller reading or checking the path sees finished writes.
        Engine::Files::WaitForWrites(WriteTimeoutMs);
        return ui.rt.DataPath() + "/consent/answers.json";
    }
    static constexpr int WriteTimeoutMs = 30000; // a bound for a stuck worker, not a speed
    static std::map<std::string, bool> Statuses(const std::vector<ServiceConsent>& consents) {
        // Keyed by template id, so comparisons ignore the order of the services. A repeated id
        // would keep its last status.
        std::map<std::string, bool> out;
        for (auto& c : consents)
            out[c.TemplateId] = c.Status;
        return out;
    }
    // Starts again as after a restart: nothing in memory, the same data folder.
    void Restart() {
        Engine::Files::WaitForWrites(WriteTimeoutMs); // as a process finishes its writes before it ends
        // The order matters: pending writes finish before the state is dropped, and the document
        // is attached after the reset so that the new start has somewhere to put its dialog.
        ConsentManager::Reset();
        ConsentManager::AttachDocument(ui.Document);
    }

    PrivacyScene ui;
    // Grows through the whole test: index 0 is the first dismissal, index 1 the second.
    std::vector<UserResponse> responses;
};

TEST_F(ConsentSdkTest, FirstStartMustCollectAndListsEveryServiceRefused) {
    auto status = Initialize();
    EXPECT_TRUE(status.ShouldCollectConsent);
    ASSERT_EQ(status.Consents.size(), 2u);
    EXPECT_EQ(status.Consents[0].TemplateId, SignIn);
    EXPECT_EQ(status.Consents[0].Name, "Player sign-in");
    EXPECT_EQ(Statuses(status.Consents),
              (std::map<std::string, bool>{{SignIn, false}, {Attribution, false}}));
    // Empty as long as nobody has answered, which is different from an answer whose OptedOut is
    // false.
    EXPECT_FALSE(ConsentManager::GetUsPrivacyData());
}

TEST_F(ConsentSdkTest, BannerNamesTheServicesAboveTheWholeGameTree) {
    Initialize();
    ShowBanner();
    ASSERT_TRUE(ui.IsShown(ConsentDialog::BannerName));
    auto* text = ui.Document.Root().Q<Engine::UI::Label>("ConsentBannerText");
    ASSERT_NE(text, nullptr);
    // The two names are joined with "and" in the order of the configuration.
    EXPECT_NE(text->Text().find("Player sign-in and Install attribution"), std::string::npos) << text->Text();
    auto& root = ui.Document.Root();
    // The last child of the root lies over its siblings, which puts the dialog above the game.
    EXPECT_EQ(root.ChildAt(root.ChildCount() - 1).Name(), ConsentDialog::LayerName);
    // Nothing of the game beneath can be tapped while it is open.
    auto* layer = root.Q(ConsentDialog::LayerName);
    // The hit test returns the layer itself, so a tap outside the dialog's controls stops there.
    EXPECT_EQ(ui.Document.ElementAt({5, 5}), layer);
}

TEST_F(ConsentSdkTest, AcceptedAnswersSurviveARestart) {
    Initialize();
    ShowBanner();
    ui.Tap(ConsentDialog::AcceptAllButton);
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].Interaction, UserInteraction::AcceptAll);
    EXPECT_EQ(Statuses(responses[0].Consents),
              (std::map<std::string, bool>{{SignIn, true}, {Attribution, true}}));
    EXPECT_FALSE(ConsentManager::IsDialogOpen());
    EXPECT_FALSE(ui.IsShown(ConsentDialog::LayerName));

    // From here on the answers can only come from the file.
    Restart();
    auto status = Initialize();
    // Each configured service has a stored answer, so nothing is left to ask.
    EXPECT_FALSE(status.ShouldCollectConsent);
    EXPECT_EQ(Statuses(status.Consents), (std::map<std::string, bool>{{SignIn, true}, {Attribution, true}}));
    ASSERT_TRUE(ConsentManager::GetUsPrivacyData());
    EXPECT_FALSE(ConsentManager::GetUsPrivacyData()->OptedOut);
}

TEST_F(ConsentSdkTest, DenyAllStoresEveryServiceRefusedAndOptsOut) {
    Initialize();
    ShowBanner();
    ui.Tap(ConsentDialog::DenyAllButton);
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].Interaction, UserInteraction::DenyAll);
    // Parsed as plain JSON rather than loaded through ConsentStore, which pins the key names and
    // value types in the file. A change made to both saving and loading would still fail here.
    auto stored = nlohmann::json::parse(Engine::Files::ReadAllText(AnswersPath()));
    // The JSON library turns a list of pairs that begin with strings into an object, so this is
    // {"id": false, ...} and not an array of arrays.
    EXPECT_EQ(stored["services"], (nlohmann::json{{SignIn, false}, {Attribution, false}}));
    EXPECT_EQ(stored["optedOut"], true);
    ASSERT_TRUE(ConsentManager::GetUsPrivacyData());
    EXPECT_TRUE(ConsentManager::GetUsPrivacyData()->OptedOut);
}

TEST_F(ConsentSdkTest, SecondLayerSavesExactlyTheTogglesShown) {
    Initialize();
    ShowBanner();
    ui.Tap(ConsentDialog::MoreOptionsButton);
    ASSERT_TRUE(ui.IsShown(ConsentDialog::SettingsName));
    // Closing it from the banner goes back to the banner: an answer is still owed.
    ui.Tap(ConsentDialog::CloseButton);
    EXPECT_TRUE(responses.empty());
    ASSERT_TRUE(ui.IsShown(ConsentDialog::BannerName));
    ui.Tap(ConsentDialog::MoreOptionsButton);
    // Both services start refused, so one tap turns attribution on and leaves sign-in off.
    ui.Tap(std::string(ConsentDialog::TogglePrefix) + Attribution);
    // The opt-out is separate from the service toggles: attribution ends up true while OptedOut is
    // true as well.
    ui.Tap(ConsentDialog::DoNotSellToggle);
    ui.Tap(ConsentDialog::SaveButton);
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].Interaction, UserInteraction::Granular);
    EXPECT_EQ(Statuses(responses[0].Consents),
              (std::map<std::string, bool>{{SignIn, false}, {Attribution, true}}));
    // The response above shows what the game was told, this what reached the disk.
    auto stored = Stored();
    EXPECT_EQ(stored.Services, (std::map<std::string, bool>{{SignIn, false}, {Attribution, true}}));
    EXPECT_EQ(stored.OptedOut, true);

    // Opened again, it shows what was saved; closing it answers with the same.
    ConsentManager::ShowSecondLayer(BannerSettings{},
                                    [this](const UserResponse& r) { responses.push_back(r); });
    // No frame runs after ShowSecondLayer, so its toggles have to exist as soon as the call
    // returns.
    auto* toggle = ui.Find(std::string(ConsentDialog::TogglePrefix) + Attribution);
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->HasClass(ConsentDialog::ToggleOnClass));
    EXPECT_FALSE(
        ui.Find(std::string(ConsentDialog::TogglePrefix) + SignIn)->HasClass(ConsentDialog::ToggleOnClass));
    // This time the second layer was opened directly, with no banner to go back to. Closing it
    // therefore dismisses the dialog and calls back with NoInteraction and the saved statuses.
    ui.Tap(ConsentDialog::CloseButton);
    ASSERT_EQ(responses.size(), 2u);
    EXPECT_EQ(responses[1].Interaction, UserInteraction::NoInteraction);
    EXPECT_EQ(Statuses(responses[1].Consents), Statuses(responses[0].Consents));
}

struct BrokenFile {
    // Becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* Name;
    const char* Text;
};

// Adds only the parameter interface, because ConsentSdkTest already brings in ::testing::Test;
// TestWithParam would add a second copy of that base.
class UnreadableAnswersTest : public ConsentSdkTest, public ::testing::WithParamInterface<BrokenFile> {};

TEST_P(UnreadableAnswersTest, CountAsNoneAreLoggedAndBringTheBannerBack) {
    // The file is planted before the client first runs, so the folder has to be made here.
    Engine::Files::CreateDirectory(ui.rt.DataPath() + "/consent");
    Engine::Files::WriteAllText(AnswersPath(), GetParam().Text);
    auto status = Initialize();
    EXPECT_TRUE(status.ShouldCollectConsent);
    EXPECT_EQ(Statuses(status.Consents),
              (std::map<std::string, bool>{{SignIn, false}, {Attribution, false}}));
    bool logged = false;
    // rfind with position 0 can match only at the start of the line, which makes it a prefix test.
    // The reason after the last colon differs from case to case and is left open.
    for (auto& line : ui.rt.Log().Lines(Engine::LogLevel::Error))
        logged |= line.rfind("damaged file: " + AnswersPath() + ": ", 0) == 0;
    EXPECT_TRUE(logged);
    // Set aside, not lost: the folder holds the old bytes beside where the answers go.
    EXPECT_FALSE(Engine::Files::Exists(AnswersPath()));
    // The end of the new file name is not fixed, so the folder is searched by prefix. A file
    // counts only if its bytes equal the planted text, and exactly one copy may exist.
    int kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ui.rt.DataPath() + "/consent"))
        if (entry.path().filename().string().rfind("answers.json.damaged-", 0) == 0 &&
            Engine::Files::ReadAllText(entry.path().string()) == GetParam().Text)
            ++kept;
    EXPECT_EQ(kept, 1);
    ShowBanner();
    EXPECT_TRUE(ui.IsShown(ConsentDialog::BannerName));
}

// Torn breaks off inside the word true and Garbage is not JSON. The last three parse but do not
// fit: an array instead of an object, a string where a boolean belongs, and a tracking number
// outside the accepted range.
INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableAnswersTest,
    ::testing::Values(BrokenFile{"Empty", ""}, BrokenFile{"Torn", R"({"services":{"hK3mP9-xA":tr)"},
                      BrokenFile{"Garbage", "\x01\x02 not json"}, BrokenFile{"WrongShape", "[1, 2, 3]"},
                      BrokenFile{"WrongType", R"({"services":{"hK3mP9-xA":"yes"}})"},
                      BrokenFile{"TrackingOutOfRange", R"({"services":{},"tracking":9})"}),
    [](const auto& tested) { return std::string(tested.param.Name); });

TEST_F(ConsentSdkTest, AServiceAddedToTheConfigurationAsksAgain) {
    // Saved straight through the store, without a dialog: both configured services have an answer,
    // one of them a refusal. A refusal counts as answered, so the first start below does not ask.
    ConsentStore(ConsentStore::DefaultFolder())
        .Save({{{SignIn, true}, {Attribution, false}}, false, std::nullopt});
    Restart();
    EXPECT_FALSE(Initialize().ShouldCollectConsent);

    // Replaces the profile with one that lists a third service. It has to be loaded before the
    // next Initialize, which compares the stored answers with the configured services.
    Engine::Configuration::LoadFromText(
        "test", Tests::ProfileWithConsent(
                    R"({"services":[{"templateId":"hK3mP9-xA","name":"Player sign-in","purpose":"p"},)"
                    R"({"templateId":"Rt_7wQ2nB","name":"Install attribution","purpose":"p"},)"
                    R"({"templateId":"Nw-srv_01","name":"Crash reports","purpose":"p"}]})"));
    Restart();
    auto status = Initialize();
    EXPECT_TRUE(status.ShouldCollectConsent);
    // The two old answers are kept; only the new service, which has none, is listed as refused and
    // makes the client ask again.
    EXPECT_EQ(Statuses(status.Consents),
              (std::map<std::string, bool>{{SignIn, true}, {Attribution, false}, {"Nw-srv_01", false}}));
}

TEST_F(ConsentSdkTest, AFailingGameCallbackIsLoggedAndNeverEndsTheGame) {
    ConsentManager::Initialize([](const ReadyStatus&) { throw Engine::Error("the game broke"); }, nullptr);
    EXPECT_NO_THROW(ui.Frame());
    // A throwing ready callback does not undo the initialisation, so the banner can still be shown
    // below.
    EXPECT_TRUE(ConsentManager::IsInitialized());
    // Exactly one line, carrying the exception's type and its message.
    EXPECT_EQ(ui.rt.Log().Count("consent: error in the game's ready callback: Engine::Error: the game broke"),
              1u);

    ConsentManager::ShowFirstLayer(BannerSettings{},
                                   [](const UserResponse&) { throw Engine::Error("dismiss broke"); });
    EXPECT_NO_THROW(ui.Tap(ConsentDialog::AcceptAllButton));
    EXPECT_TRUE(
        ui.rt.Log().Contains("consent: error in the game's dismiss callback: Engine::Error: dismiss broke"));
    EXPECT_EQ(Stored().Services.size(), 2u); // the answer is kept all the same
}

TEST_F(ConsentSdkTest, AnAnswerThatCannotBeWrittenIsLoggedAndHoldsForThisRun) {
    // Initialises before the folder below is created, so loading sees simply no answers and the
    // only failure is the later write.
    Initialize();
    ShowBanner();
    // A folder where the file goes: the write fails on the file worker, after the tap.
    std::filesystem::create_directories(ui.rt.DataPath() + "/consent/answers.json");
    ui.Tap(ConsentDialog::AcceptAllButton);
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(Statuses(responses[0].Consents),
              (std::map<std::string, bool>{{SignIn, true}, {Attribution, true}}));
    // The worker has to fail first; the frames then let the failure reach the log. With a second
    // frame, a report that repeated itself would show up as a second line.
    Engine::Files::WaitForWrites(WriteTimeoutMs);
    ui.Frame();
    ui.Frame();
    std::vector<std::string> errors;
    for (const std::string& line : ui.rt.Log().Lines(Engine::LogLevel::Error))
        if (line.starts_with("consent: answers not saved: "))
            errors.push_back(line);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("consent/answers.json"), std::string::npos) << errors[0];
    // The choice stays in memory although the disk has none of it.
    ASSERT_TRUE(ConsentManager::GetUsPrivacyData());
    EXPECT_FALSE(ConsentManager::GetUsPrivacyData()->OptedOut);
}

TEST_F(ConsentSdkTest, DialogFollowsTheAppearance) {
    Initialize();
    ShowBanner();
    // Looked up once and kept through both switches, so the class has to change on the open layer
    // itself; a rebuilt dialog would not satisfy the checks.
    auto* layer = ui.Document.Root().Q(ConsentDialog::LayerName);
    EXPECT_FALSE(layer->HasClass("dark"));
    ui.Manager->SetDarkMode(true);
    EXPECT_TRUE(layer->HasClass("dark"));
    ui.Manager->SetDarkMode(false);
    EXPECT_FALSE(layer->HasClass("dark"));
}

// One faulty "consent" section of the profile, and the text by which its error must be
// recognisable.
struct BadConfiguration {
    const char* Name;
    const char* Consent;
    const char* Named; // what the error text must name
};

// Does not build on ConsentSdkTest, whose scene is made with a working profile; here each case
// makes its own scene from the faulty one.
class ConsentConfigurationTest : public ::testing::TestWithParam<BadConfiguration> {};

TEST_P(ConsentConfigurationTest, IsAnErrorNamingTheFault) {
    PrivacyScene ui(Tests::ProfileWithConsent(GetParam().Consent));
    std::optional<std::string> error;
    bool ready = false;
    // Exactly one of the two callbacks may answer: the error is set and ready stays false.
    ConsentManager::Initialize([&](const ReadyStatus&) { ready = true; },
                               [&](const std::string& e) { error = e; });
    ui.Frame();
    EXPECT_FALSE(ready);
    // Fatal on failure, because the next line dereferences the optional.
    ASSERT_TRUE(error);
    EXPECT_NE(error->find(GetParam().Named), std::string::npos) << *error;
    EXPECT_FALSE(ConsentManager::IsInitialized());
    // After a failed initialisation, showing a dialog throws instead of silently doing nothing, so
    // the game cannot wait for an answer that never comes.
    EXPECT_THROW(ConsentManager::ShowFirstLayer(BannerSettings{}, nullptr), Engine::Error);
}

// Each case breaks one rule. The ids have 3 and 10 characters where 9 are needed; "abc de!gh" has
// the right length, so only its space and exclamation mark are at fault. The expected ids include
// their quotation marks, so the error has to quote the whole id.
INSTANTIATE_TEST_SUITE_P(
    Profiles, ConsentConfigurationTest,
    ::testing::Values(
        BadConfiguration{"TooShort", R"({"services":[{"templateId":"abc","name":"A","purpose":"p"}]})",
                         "\"abc\""},
        BadConfiguration{"TooLong", R"({"services":[{"templateId":"abcdefghij","name":"A","purpose":"p"}]})",
                         "\"abcdefghij\""},
        BadConfiguration{"BadCharacter",
                         R"({"services":[{"templateId":"abc de!gh","name":"A","purpose":"p"}]})",
                         "\"abc de!gh\""},
        BadConfiguration{"Twice",
                         R"({"services":[{"templateId":"abcdefghi","name":"A","purpose":"p"},)"
                         R"({"templateId":"abcdefghi","name":"B","purpose":"p"}]})",
                         "listed twice"},
        BadConfiguration{"NoName", R"({"services":[{"templateId":"abcdefghi","purpose":"p"}]})", "\"name\""},
        BadConfiguration{"NoServices", R"({"services":[]})", "consent.services"},
        BadConfiguration{"NotAnObject", "null", "consent.services"}),
    [](const auto& tested) { return std::string(tested.param.Name); });

// The length must be exactly nine: "hK3mP9-x" has eight. "hK3mP9.xA" has nine but contains a dot.
TEST(TemplateIdTest, NineLettersDigitsHyphensOrUnderscores) {
    EXPECT_TRUE(ConsentConfiguration::IsValidTemplateId("hK3mP9-xA"));
    EXPECT_TRUE(ConsentConfiguration::IsValidTemplateId("_________"));
    EXPECT_FALSE(ConsentConfiguration::IsValidTemplateId("hK3mP9-x"));
    EXPECT_FALSE(ConsentConfiguration::IsValidTemplateId("hK3mP9.xA"));
    // The two escapes are one UTF-8 letter, so the text has eight letters in nine bytes. A check
    // of the byte length alone would let it through; the character check has to refuse it.
    EXPECT_FALSE(
        ConsentConfiguration::IsValidTemplateId("h\xc3\xa4mP9-xA")); // 9 bytes, one letter outside ASCII
}

} // namespace
