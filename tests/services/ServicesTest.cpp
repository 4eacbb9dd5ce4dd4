/*
 * Tests the boot process from single services up to a whole game start. Configurable fake services
 * are arranged in small trees to pin down creation, error reporting, weighting and boot order, and
 * the real tree is then checked for its shape and weights. The environment and settings services
 * are tested alone against seeded profiles and preferences. A service has to be created before it
 * can be initialized, and its dependencies before it. Work that waits for a frame moves on only
 * when the test runtime is run, while work that does not wait has finished by the time the call
 * returns.
 */
#include "Code/Game/GameManager.h"
#include "Code/Services/Boot.h"
#include "Code/Services/BootSequence.h"
#include "Code/Services/Environment/EnvironmentService.h"
#include "Code/Services/Puzzle/PuzzleService.h"
#include "Code/Services/Settings/SettingsService.h"
#include "Code/Services/Stats/StatsService.h"
#include "Engine/Android/AndroidJavaObject.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/PlayerPrefs.h"
#include "Engine/Core/Scheduler.h"
#include "tests/support/BootOrder.h"
#include "tests/support/SeedData.h"
#include "tests/support/TestRuntime.h"

#include <gtest/gtest.h>
#include <numeric>
#include <sstream>

using namespace Code::Services;
using Engine::LogLevel;

namespace {

// A configurable service for boot tests; N makes distinct singleton types.
template <int N> class FakeService : public ServiceSingleton<FakeService<N>> {
public:
    // These switches are static, so each N has its own set, shared by whatever instance exists. A
    // test can therefore set them before Create, and they outlive the test until ResetFake clears
    // them.
    static inline bool Fail = false;
    static inline bool ReportErrorOnFailure = false;
    // Each entry is a share of this service's own work, not of the whole bar; the boot sequence
    // scales it by the service's weight.
    static inline std::vector<float> Reports;
    static inline int Frames = 0;
    // Read while the service is being created, so it has to be set before Create. Both nullopt and
    // an empty list let creation go ahead.
    static inline ServiceTypes Dependencies = std::nullopt;

    const ServiceTypes& DependsOn() const override { return Dependencies; }
    // Waits first, then reports, then fails, so a failing fake still delivers its reports. With
    // Frames at 0 nothing suspends and the whole body runs inside the call.
    Engine::Task<void> InitializeService() override {
        for (int i = 0; i < Frames; ++i)
            co_await Engine::NextFrame();
        for (float r : Reports)
            this->ReportProgress(r, "fake " + std::to_string(N));
        if (Fail) {
            // Held as an exception_ptr so that the very same exception can be handed to
            // ReportError and then thrown from the task.
            auto error = std::make_exception_ptr(Engine::Error("fake failed"));
            if (ReportErrorOnFailure)
                this->ReportError(error);
            std::rethrow_exception(error);
        }
    }
    static void ResetFake() {
        Fail = ReportErrorOnFailure = false;
        Reports.clear();
        Frames = 0;
        Dependencies = std::nullopt;
    }
};
using A = FakeService<1>;
using B = FakeService<2>;
using C = FakeService<3>;
using D = FakeService<4>;

class ServicesTest : public ::testing::Test {
protected:
    // The fakes' settings are static and would otherwise leak from one test into the next. A fake
    // used by a test of this fixture has to be reset here as well.
    void SetUp() override {
        A::ResetFake();
        B::ResetFake();
        C::ResetFake();
        D::ResetFake();
    }
    // Built anew for each test, since gtest constructs a fresh fixture object every time, and it
    // is ready before SetUp runs.
    Tests::TestRuntime rt{Tests::TestRuntime::SignInProfileJson};
};

TEST_F(ServicesTest, SecondCreateReturnsTheSameInstanceOnOneSceneObject) {
    auto* first = A::Create();
    auto* second = A::Create();
    EXPECT_EQ(first, second);
    EXPECT_EQ(A::Instance(), first);
    // The object's name carries the namespace, here the unnamed one, whereas the boot log uses the
    // short form such as FakeService<2>. The count of 1 shows that the second Create added no
    // further object.
    EXPECT_EQ(rt.Scene().CountObjectsNamed("Service: (anonymous namespace)::FakeService<1>"), 1u);
    EXPECT_TRUE(first->GetGameObject().SurvivesSceneChange());
}

TEST_F(ServicesTest, SceneObjectIsNamedAfterTheFullTypeName) {
    ServiceSingleton<Settings::SettingsService>::Create();
    EXPECT_NE(rt.Scene().Find("Service: Code::Services::Settings::SettingsService"), nullptr);
}

// Creation is refused while a listed dependency has no instance, and the refusal leaves no
// half-made instance behind. The same call succeeds once the dependency exists.
TEST_F(ServicesTest, CreateFailsWhileADependencyHasNoInstance) {
    B::Dependencies = std::vector<ServiceType>{ServiceType::Of<C>()};
    EXPECT_THROW(
        {
            try {
                B::Create();
            } catch (const Engine::Error& e) {
                // The message is checked inside and the exception thrown on, so that EXPECT_THROW
                // can still check its type.
                EXPECT_STREQ(e.what(), "dependencies not initialized.");
                throw;
            }
        },
        Engine::Error);
    EXPECT_EQ(B::Instance(), nullptr);
    EXPECT_TRUE(rt.Log().Contains("dependencies for service not initialized properly."));
    C::Create();
    EXPECT_NE(B::Create(), nullptr);

    // An empty list, unlike nullopt, is a list that is present; it has nothing to wait for, so
    // creation succeeds too.
    D::Dependencies = std::vector<ServiceType>{};
    EXPECT_NE(D::Create(), nullptr);
}

// Both the listener and the catch block append to one vector, so its order proves which of them
// came first.
TEST_F(ServicesTest, ReportErrorTellsListenersBeforeTheErrorPropagates) {
    A::Fail = true;
    A::ReportErrorOnFailure = true;
    auto* a = A::Create();
    std::vector<std::string> order;
    auto token = ServiceBase::Error.Add([&](std::string m) { order.push_back("listener: " + m); });
    auto task = a->InitializeService();
    try {
        // The exception is stored in the task and comes out here, not at the call to
        // InitializeService above.
        task.GetResult();
    } catch (const Engine::Error& e) {
        order.push_back(std::string("caught: ") + e.what());
    }
    // The event is static and the listener refers to a local vector, so it has to be taken off
    // before the test ends.
    ServiceBase::Error.Remove(token);
    EXPECT_EQ(order, (std::vector<std::string>{"listener: error in service.", "caught: fake failed"}));
    auto errors = rt.Log().Lines(LogLevel::Error);
    // One report writes two error lines, first the general message and then the exception with its
    // type.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "error in service.");
    EXPECT_EQ(errors[1], "Engine::Error: fake failed");
}

// A -> { B -> D, C }: weights 0.1, 0.2, 0.3, 0.4
std::unique_ptr<BootSequence> SmallTree() {
    // The calls to Create run in the order written: A, B, D, C. The weights add up to 1.0, so a
    // finished boot should show a full bar.
    return std::make_unique<BootSequence>(std::vector<BootCommand>{
        BootCommand{A::Create(), 0.1f,
                    std::vector<BootCommand>{
                        BootCommand{B::Create(), 0.2f, std::vector<BootCommand>{{D::Create(), 0.4f, {}}}},
                        BootCommand{C::Create(), 0.3f, std::nullopt}}}});
}

// A finishes at once and releases B and C. C also finishes at once, while B waits two frames and
// then fails. Its weight of 0.2 is still added and D still starts, so a failure holds up neither
// the bar nor the branch below it.
TEST_F(ServicesTest, FailingServiceStillAddsItsWeightAndBootsItsDependants) {
    B::Fail = true;
    // The two frames let C finish before B, which fixes the order in which the weights are added.
    B::Frames = 2;
    D::Reports = {1.0f};
    auto boot = SmallTree();
    std::vector<std::string> errors;
    std::vector<float> progress;
    boot->Error.Add([&](std::string m) { errors.push_back(m); });
    boot->ProgressReported.Add([&](float p, std::string) { progress.push_back(p); });
    auto run = boot->Run();
    rt.Runtime().RunUntil([&] { return run.IsCompleted(); }, 5);
    // RunUntil may also stop at its limit, so completion is asserted before anything is read from
    // the result.
    ASSERT_TRUE(run.IsCompleted());
    EXPECT_FALSE(run.IsFaulted());
    // ReportErrorOnFailure is off, so this message comes from the sequence itself and not from the
    // service.
    EXPECT_EQ(errors, std::vector<std::string>{"exception raised initializing service."});
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_FLOAT_EQ(progress[0], 0.1f + 0.3f + 0.2f + 0.4f); // D finishes last: every weight before it
    EXPECT_FLOAT_EQ(boot->TotalProgress(), 1.0f);
    auto lines = rt.Log().Lines(LogLevel::Error);
    EXPECT_EQ(lines, (std::vector<std::string>{"exception raised initializing service.",
                                               "Engine::Error: fake failed"}));
    EXPECT_TRUE(rt.Log().Contains("done: FakeService<2>"));
    EXPECT_TRUE(rt.Log().Contains("completed: FakeService<4>"));
    EXPECT_EQ(rt.Log().Lines().back(), "boot completed");
    // The sequence has to detach from each service once it is done, and B shows that this holds
    // after a failure as well.
    EXPECT_EQ(A::Instance()->ProgressReported.ListenerCount(), 0u);
    EXPECT_EQ(B::Instance()->ProgressReported.ListenerCount(), 0u);
}

TEST_F(ServicesTest, ProgressIsFinishedWeightsPlusTheRunningShare) {
    // The example of the boot screen: everything before the puzzle (0.48) finished, puzzle (0.4) at half.
    C::Reports = {0.5f};
    auto boot = std::make_unique<BootSequence>(std::vector<BootCommand>{
        BootCommand{A::Create(), 0.48f, std::vector<BootCommand>{{C::Create(), 0.4f, {}}}}});
    std::vector<std::pair<float, std::string>> seen;
    boot->ProgressReported.Add([&](float p, std::string m) { seen.emplace_back(p, m); });
    // No frames are configured, so the report arrives during Run itself and can be checked without
    // running the runtime. The sum is 0.48 + 0.5 * 0.4 = 0.68.
    auto run = boot->Run();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NEAR(seen[0].first, 0.68f, 1e-6);
    EXPECT_EQ(seen[0].second, "fake 3");
}

// The tree as text: "Name weight" for a node, its dependants in braces, "[]" for an empty list and
// nothing for a leaf (null), so a chain, a fork and a leaf each read differently.
std::string Shape(const BootCommand& n) {
    std::ostringstream out;
    // typeid of the dereferenced pointer gives the service's actual type, not its base. The
    // stream's default six digits print a float such as 0.01f as 0.01, which lets the expected
    // text stay short.
    out << ServiceShortName(typeid(*n.Service)) << ' ' << n.ProgressWeight;
    // Tests whether a list is present, not whether it has entries: a leaf prints nothing more, and
    // an empty list prints a bare pair of braces.
    if (n.DependantCommands) {
        out << " {";
        for (size_t i = 0; i < n.DependantCommands->size(); ++i)
            out << (i ? ", " : "") << Shape((*n.DependantCommands)[i]);
        out << "}";
    }
    return out.str();
}

TEST_F(ServicesTest, RealTreeForksAfterTheConsentServiceWithTheFixedWeights) {
    // Asking for the tree also creates its services, which is why the scene objects can be counted
    // below without booting anything.
    const auto& roots = Boot::BootServices();
    ASSERT_EQ(roots.size(), 1u);
    // The attribution service is a leaf of the fork, and everything after it hangs in one chain
    // under its sibling, so each later service waits for the one before.
    EXPECT_EQ(
        Shape(roots[0]),
        "EnvironmentService 0.01 {SettingsService 0.05 {TermsService 0.01 {CmpService 0.01 {"
        "AttributionService 0.02, "
        "AttService 0.01 {PlatformServices 0.02 {PlatformAuthentication 0.05 {AuthenticationService 0.1 {"
        "PuzzleStorageService 0.1 {PuzzleSelectionService 0.1 {PuzzleService 0.4 {HintService "
        "0.1}}}}}}}}}}}");
    // The thirteen services of the tree, and the statistics record that stands beside it.
    EXPECT_EQ(rt.Scene().ObjectCount(), 14u);
    EXPECT_NE(Code::Services::Stats::StatsService::Instance(), nullptr);
}

TEST_F(ServicesTest, BootWeightsAreNamedAndAddUpToTheTopOfTheBar) {
    // Listed in the order in which the walk below visits the tree, parent first and then its
    // dependants from left to right. A service moved in the tree has to be moved here too.
    const float named[] = {Boot::EnvironmentWeight,
                           Boot::SettingsWeight,
                           Boot::TermsWeight,
                           Boot::CmpWeight,
                           Boot::AttributionWeight,
                           Boot::AttWeight,
                           Boot::PlatformServicesWeight,
                           Boot::PlatformAuthenticationWeight,
                           Boot::AuthenticationWeight,
                           Boot::PuzzleStorageWeight,
                           Boot::PuzzleSelectionWeight,
                           Boot::PuzzleWeight,
                           Boot::HintWeight};
    std::vector<float> inTree;
    // A std::function rather than auto, because the lambda has to call itself by name.
    std::function<void(const BootCommand&)> walk = [&](const BootCommand& n) {
        inTree.push_back(n.ProgressWeight);
        if (n.DependantCommands)
            for (auto& d : *n.DependantCommands)
                walk(d);
    };
    walk(Boot::BootServices()[0]);
    // Exact equality is right here because the same constants are compared without arithmetic; the
    // sum below needs a tolerance for rounding.
    EXPECT_EQ(inTree, std::vector<float>(std::begin(named), std::end(named)));
    EXPECT_NEAR(std::accumulate(inTree.begin(), inTree.end(), 0.0f), Boot::TotalWeight, 1e-6f);
    EXPECT_NEAR(Boot::TotalWeight, 0.98f, 1e-6f);
}

TEST_F(ServicesTest, GameManagerRaisesInitStartedBeforeTheBootAndInitCompletedAfterAFailedOne) {
    // A missing plug-in makes the environment service fail: the boot goes on and still completes.
    Engine::Android::DesktopJavaHost::UnregisterClass("gs.tavik.plugins.versioncode.VersionCode");
    Tests::SeedTodaysPuzzle(rt.DataPath(), Engine::Time::UtcNow()); // no backend needed for today's puzzle
    std::vector<std::string> trace;
    // Besides its own mark, the listener copies any booting lines already in the log, so a boot
    // that began too early would add entries and break the comparison at the end.
    auto s = Code::Game::GameManager::InitStarted.Add([&] {
        trace.push_back("started");
        for (auto& line : rt.Log().Lines())
            if (line.rfind("booting: ", 0) == 0)
                trace.push_back("already " + line);
    });
    auto c = Code::Game::GameManager::InitCompleted.Add([&] { trace.push_back("completed"); });
    rt.Scene().CreateGameObject("GameManager").AddComponent<Code::Game::GameManager>();
    // Checked before the runtime is run, so these settings have to be in place as soon as the
    // component has been added.
    EXPECT_EQ(Engine::Application::TargetFrameRate(), 60);
    EXPECT_EQ(Engine::Application::SleepTimeout(), Engine::Application::NeverSleep);
    rt.Runtime().RunUntil([&] { return trace.size() >= 2; }, 5);
    // Both events are static and their listeners refer to locals of this test, so they are removed
    // before those go out of scope.
    Code::Game::GameManager::InitStarted.Remove(s);
    Code::Game::GameManager::InitCompleted.Remove(c);
    EXPECT_EQ(trace, (std::vector<std::string>{"started", "completed"}));
    EXPECT_TRUE(rt.Log().Contains("exception raised initializing service."));
    EXPECT_EQ(rt.Log().Lines().back(), "boot completed");
}

// --- environment and settings ----------------------------------------------------------------------

struct EnvironmentCase {
    const char* Environment;
    bool Production;
};

// Not based on ServicesTest, because each case needs a runtime built from its own profile.
class EnvironmentTest : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(EnvironmentTest, ProductionOnlyForTheExactName) {
    // The name is pasted into the JSON as it stands, so a case must not use characters that JSON
    // would need escaped.
    std::string profile =
        std::string(R"({"environment":")") + GetParam().Environment +
        R"(","backend":{"domain":"d.test"},"userPool":{"clientId":"abcdefghijklmnopqrstuvwxyz"}})";
    Tests::TestRuntime rt(profile);
    auto* env = ServiceSingleton<Environment::EnvironmentService>::Create();
    // The profile's values can be read as soon as the service has been created; InitializeService
    // is called only further down, before the build pointer is read.
    EXPECT_EQ(env->IsProduction(), GetParam().Production);
    EXPECT_EQ(env->GetDomain(), "d.test");
    EXPECT_EQ(env->GetCognitoClientId(), "abcdefghijklmnopqrstuvwxyz");
    auto init = env->InitializeService();
    EXPECT_EQ(env->GetBuildPointer(), Engine::Application::Version() + "-" +
                                          Engine::Application::BuildNumber() + " (Android) - " +
                                          GetParam().Environment);
}

INSTANTIATE_TEST_SUITE_P(Names, EnvironmentTest,
                         ::testing::Values(EnvironmentCase{"production", true},
                                           EnvironmentCase{"Production", false},
                                           EnvironmentCase{"development", false}));

TEST_F(ServicesTest, EnvironmentFromTheConfigurationProfileAndReportsLoaded) {
    auto* env = ServiceSingleton<Environment::EnvironmentService>::Create();
    std::vector<std::pair<float, std::string>> seen;
    env->ProgressReported.Add([&](float p, std::string m) { seen.emplace_back(p, m); });
    auto init = env->InitializeService();
    // Loading does not wait for a frame, so the single report has already been delivered when the
    // call returns.
    EXPECT_TRUE(init.IsCompleted());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (std::pair<float, std::string>{1.0f, "environment configuration loaded."}));
}

struct SettingsCase {
    int Stored;
    bool Read;
};

class SettingsReadTest : public ::testing::TestWithParam<SettingsCase> {};

// The stored number is compared with 1 and not tested for being non-zero, so 2 and -1 both read as
// false.
TEST_P(SettingsReadTest, OnlyOneReadsAsTrue) {
    Tests::TestRuntime rt;
    // Stored before the service is created, so that the values are there whenever it reads them.
    Engine::PlayerPrefs::SetInt(Settings::SettingsService::DarkModeKey, GetParam().Stored);
    Engine::PlayerPrefs::SetInt(Settings::SettingsService::HelpViewedKey, GetParam().Stored);
    auto* s = ServiceSingleton<Settings::SettingsService>::Create();
    auto init = s->InitializeService();
    EXPECT_EQ(s->IsDarkMode(), GetParam().Read);
    EXPECT_EQ(s->IsHelpViewed(), GetParam().Read);
}

INSTANTIATE_TEST_SUITE_P(Values, SettingsReadTest,
                         ::testing::Values(SettingsCase{1, true}, SettingsCase{0, false},
                                           SettingsCase{2, false}, SettingsCase{-1, false}));

TEST_F(ServicesTest, SettingsWriteOneOrZeroAtOnce) {
    auto* s = ServiceSingleton<Settings::SettingsService>::Create();
    auto init = s->InitializeService();
    EXPECT_FALSE(s->IsDarkMode());
    s->SetDarkMode(true);
    // The default of -7 is a value the service does not write, so a missing key cannot pass for a
    // stored 1 or 0.
    EXPECT_EQ(Engine::PlayerPrefs::GetInt(Settings::SettingsService::DarkModeKey, -7), 1);
    s->SetDarkMode(false);
    // Switching off stores a 0 and keeps the key, rather than deleting it.
    EXPECT_TRUE(Engine::PlayerPrefs::HasKey(Settings::SettingsService::DarkModeKey));
    EXPECT_EQ(Engine::PlayerPrefs::GetInt(Settings::SettingsService::DarkModeKey, -7), 0);
    // Counted at once, on disk once the save has completed.
    Engine::Task<void> saved = s->SetHelpViewed(true);
    EXPECT_TRUE(s->IsHelpViewed());
    rt.Finish(saved);
    // Reads the preferences from disk again, so the checks below see what was saved and not what
    // was still in memory.
    Engine::PlayerPrefs::Reload();
    EXPECT_EQ(Engine::PlayerPrefs::GetInt(Settings::SettingsService::HelpViewedKey, -7), 1);
    EXPECT_EQ(Engine::PlayerPrefs::GetInt(Settings::SettingsService::DarkModeKey, -7), 0)
        << "the last of the writes asked for is the one on disk";
}

TEST_F(ServicesTest, FailingSettingsLoadedListenerGivesOneInformationLine) {
    int after = 0;
    // Added first on purpose: its exception ends the round of calls, so the second listener is not
    // reached and after stays 0. The service catches the exception, and its own initialization
    // still succeeds.
    auto bad = Settings::SettingsService::SettingsLoaded.Add([] { throw Engine::Error("listener broke"); });
    auto later = Settings::SettingsService::SettingsLoaded.Add([&] { ++after; });
    auto* s = ServiceSingleton<Settings::SettingsService>::Create();
    auto init = s->InitializeService();
    Settings::SettingsService::SettingsLoaded.Remove(bad);
    Settings::SettingsService::SettingsLoaded.Remove(later);
    EXPECT_TRUE(init.IsCompleted());
    EXPECT_FALSE(init.IsFaulted());
    EXPECT_EQ(after, 0);
    // The failure is logged as information only, and the check on the error lines below makes sure
    // it does not appear there as well.
    EXPECT_EQ(rt.Log().Lines(LogLevel::Info), std::vector<std::string>{"error invoking settings loaded."});
    EXPECT_TRUE(rt.Log().Lines(LogLevel::Error).empty());
}

} // namespace

namespace {

TEST(FullBootTest, BootsEveryServiceInTreeOrderAndNeverReportsAbove98) {
    Tests::TestRuntime rt(Tests::TestRuntime::SignInProfileJson);
    // Seeded before the game starts, so that the puzzle services find today's puzzle on the
    // device.
    Tests::SeedTodaysPuzzle(rt.DataPath(), Engine::Time::UtcNow());
    std::vector<float> progress;
    Boot::ProgressReported().Add([&](float p, std::string) { progress.push_back(p); });
    bool completed = false;
    auto c = Code::Game::GameManager::InitCompleted.Add([&] { completed = true; });
    rt.Scene().CreateGameObject("GameManager").AddComponent<Code::Game::GameManager>();
    rt.Runtime().RunUntil([&] { return completed; }, 600);
    Code::Game::GameManager::InitCompleted.Remove(c);
    ASSERT_TRUE(completed);
    std::vector<std::string> bootLines;
    for (auto& l : rt.Log().Lines())
        if (l.rfind("booting: ", 0) == 0 || l.rfind("done: ", 0) == 0 || l.rfind("completed: ", 0) == 0 ||
            l == "boot completed")
            bootLines.push_back(l);
    // The helper returns the violations it finds, so an empty list means the order was right, and
    // a failure prints what was wrong.
    EXPECT_EQ(Tests::CheckBootOrder(bootLines), std::vector<std::string>{});
    ASSERT_FALSE(progress.empty());
    // The tree's weights add up to 0.98, so boot alone cannot fill the bar; the small margin
    // allows for float rounding.
    for (float p : progress)
        EXPECT_LE(p, 0.98f + 1e-6f);
}

} // namespace
