/*
 * Follows a day's puzzle through the services: PuzzleService asks the selection service for the
 * id, fetches that puzzle, restores its found words from a file and then judges and saves new
 * ones. PuzzleServiceTest runs this against the HTTPS test server, with virtual time for retry
 * pauses and day changes. FoundWordsFileTest loads its puzzle directly and concentrates on saving,
 * using hooks in Files to break or delay a write at a chosen moment. Both keep to one rule: a word
 * counts, scores and is announced only after its save has succeeded, and submissions are handled
 * in order.
 */
#include "Code/Services/Puzzle/PuzzleService.h"

#include "Code/Game/GameManager.h"
#include "Code/Services/Boot.h"
#include "Code/Services/Hint/HintService.h"
#include "Code/Services/PuzzleSelection/PuzzleSelectionService.h"
#include "Code/Services/PuzzleStorage/PuzzleStorageService.h"
#include "Code/Util/JsonHelper.h"
#include "Engine/Core/Files.h"
#include "tests/data/DataTest.h"
#include "tests/support/SeedData.h"

#include <atomic>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace Tests::Data;
using Code::Services::ServiceBase;
using Code::Services::Hint::HintService;
using Code::Services::Puzzle::Puzzle;
using Code::Services::Puzzle::PuzzleService;
using Code::Services::PuzzleSelection::PuzzleSelectionService;
using Code::Services::PuzzleSelection::Selection;
using Code::Services::PuzzleStorage::PuzzleStorageService;
using Code::Util::JsonHelper;
using Engine::Files;
using Engine::ParseUtc;
using Strings = std::vector<std::string>;

namespace {

Puzzle SamplePuzzle(const std::string& id, const std::string& center = "a") {
    // plan 1, plant 5, planet 6, placent 14 (a pangram): those of them that hold the centre
    Strings outer, words;
    // Leaving out the centre turns these seven letters into the six outer ones. With "e" they are
    // t, p, n, l, c, a, and the words holding it are planet and placent, so two puzzles can differ
    // in both letters and words.
    for (const char* letter : {"t", "p", "n", "l", "e", "c", "a"})
        if (letter != center)
            outer.push_back(letter);
    outer.resize(6);
    for (const char* word : {"plan", "plant", "planet", "placent"})
        if (std::string(word).find(center) != std::string::npos)
            words.push_back(word);
    return Puzzle{id, center, outer, words};
}

struct Report {
    double At; // virtual seconds
    float Progress;
    std::string Message;
};

class PuzzleServiceTest : public DataTest {
protected:
    void SetUp() override {
        // Midday keeps the tests well away from the change of day at 05:00 UTC; those that want a
        // new day set the clock themselves.
        rt.Runtime().SetUtc(ParseUtc("2024-03-09T12:00:00Z"));
        CreateServices();
        puzzle = PuzzleService::Instance();
        // Only the selection and storage services take their boot steps here; the puzzle service's
        // own step is left to Boot, so that a test can arrange replies or files first.
        auto selectionInit = PuzzleSelectionService::Require().InitializeService();
        auto storageInit = PuzzleStorageService::Instance()->InitializeService();
        loaded = PuzzleService::Loaded.Add([this] { ++loads; });
        errors = ServiceBase::Error.Add([this](std::string) { ++errorEvents; });
        puzzle->ProgressReported.Add([this](float p, std::string m) {
            reports.push_back(Report{Engine::Time::MonotonicSeconds(), p, m});
        });
        puzzle->PuzzleChanged.Add([this] { ++puzzleChanges; });
        puzzle->PuzzleDidNotChange.Add([this] { ++sameDay; });
        ServeDay("2024-03-09", SamplePuzzle("p1"));
    }
    void TearDown() override {
        // These two events belong to the classes and outlive the fixture, whose counters their
        // listeners write to.
        PuzzleService::Loaded.Remove(loaded);
        ServiceBase::Error.Remove(errors);
    }

    void ServeDay(const std::string& day, const Puzzle& p) {
        // Serves both halves of a day, as the selection's id decides which puzzle address is asked
        // next. The puzzle must have an id.
        server.Set(SelectionHost(), "/today/", Reply(200, JsonHelper::ToJson(Selection{day, *p.Id})));
        server.Set(PuzzleHost(), "/" + *p.Id + "/", Reply(200, JsonHelper::ToJson(p)));
    }
    // The boot step, run to its end.
    Engine::Task<void> Boot(double maxSeconds = 5) {
        auto task = puzzle->InitializeService();
        EXPECT_TRUE(DriveUntilDone(rt.Runtime(), task, maxSeconds));
        return task;
    }
    std::vector<std::string> Messages(float progress) const {
        std::vector<std::string> out;
        for (const auto& r : reports)
            if (r.Progress == progress)
                out.push_back(r.Message);
        return out;
    }
    std::vector<double> TimesOf(float progress) const {
        std::vector<double> out;
        for (const auto& r : reports)
            if (r.Progress == progress)
                out.push_back(r.At);
        return out;
    }
    std::string FoundWordsFile(const std::string& id) const {
        return rt.DataPath() + "/found-words/" + id + ".json";
    }
    void NewDay(const std::string& utc) {
        // Resuming makes the service look at the day at once, without the wait for its regular
        // check; the caller then drives the load that follows.
        rt.Runtime().Pause();
        rt.Runtime().SetUtc(ParseUtc(utc));
        rt.Runtime().Resume();
    }

    PuzzleService* puzzle = nullptr;
    Engine::ListenerToken loaded = 0, errors = 0;
    int loads = 0, errorEvents = 0, puzzleChanges = 0, sameDay = 0;
    std::vector<Report> reports;
};

TEST_F(PuzzleServiceTest, BootLoadsTodaysPuzzleWithAuthorisedRequestsAndReportsItsSteps) {
    auto boot = Boot();
    ASSERT_FALSE(boot.IsFaulted()) << ErrorOf(boot);
    std::vector<std::pair<float, std::string>> steps;
    for (const auto& r : reports)
        steps.emplace_back(r.Progress, r.Message);
    EXPECT_EQ(steps, (std::vector<std::pair<float, std::string>>{{0.1f, "loading today's puzzle..."},
                                                                 {0.5f, "processing today's puzzle..."},
                                                                 {1.0f, "puzzle loaded..."}}));
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(puzzle->GetPuzzle().Id, "p1");
    EXPECT_EQ(puzzle->GetCenterCharacter(), "a");
    EXPECT_TRUE(puzzle->GetFoundWords().empty());
    EXPECT_EQ(puzzle->GetCurrentScore(), 0);
    // All four sample words hold "a", so the maximum is 26.
    EXPECT_EQ(puzzle->GetMaxScore(), 1 + 5 + 6 + 14);
    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].Host + seen[0].Path, "selection.tessary.test/today/");
    EXPECT_EQ(seen[1].Host + seen[1].Path, "puzzle.tessary.test/p1/");
    for (auto& r : seen)
        EXPECT_EQ(r.Headers["authorization"], "Bearer test-id-token");
}

TEST_F(PuzzleServiceTest, FiveFailuresPauseTwoToThirtyTwoSecondsThenTheLoadFails) {
    server.Set(SelectionHost(), "/today/", Reply(500, "down", "text/plain"));
    const double start = Engine::Time::MonotonicSeconds();
    // The pauses add up to 2 + 4 + 8 + 16 + 32 = 62 virtual seconds, so the usual limit of five
    // would end the drive too soon.
    auto boot = Boot(70);
    const double end = Engine::Time::MonotonicSeconds();
    ASSERT_TRUE(boot.IsFaulted());
    EXPECT_EQ(ErrorOf(boot), "Error loading today's puzzle, check your connection and try again.");
    EXPECT_EQ(
        Messages(0.25f),
        (Strings{"can't load, check your connection. (1 / 5)", "can't load, check your connection. (2 / 5)",
                 "can't load, check your connection. (3 / 5)", "can't load, check your connection. (4 / 5)",
                 "can't load, check your connection. (5 / 5)"}));
    auto at = TimesOf(0.25f);
    ASSERT_EQ(at.size(), 5u);
    // The first attempt is made without a pause, and each report comes when its attempt fails,
    // before the pause that follows.
    EXPECT_NEAR(at[0] - start, 0, 0.05);
    const double pauses[] = {2, 4, 8, 16};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(at[i + 1] - at[i], pauses[i], 0.05) << i;
    EXPECT_NEAR(end - at[4], 32, 0.05); // the last pause still runs before the failure
    EXPECT_EQ(server.RequestCount(), 5u);
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(errorEvents, 1);
    EXPECT_TRUE(Messages(0.5f).empty());
    EXPECT_TRUE(rt.Log().Contains(
        "Engine::Error: Error loading today's puzzle, check your connection and try again."));
}

TEST_F(PuzzleServiceTest, OneFailureThenSuccessCostsOnePauseOfTwoSeconds) {
    // Atomic because the handler runs on the server's threads.
    std::atomic<int> calls{0};
    server.Set(SelectionHost(), "/today/", [&calls](const SeenRequest&) {
        return ++calls == 1 ? Reply(503, "busy", "text/plain")
                            : Reply(200, JsonHelper::ToJson(Selection{"2024-03-09", "p1"}));
    });
    auto boot = Boot();
    ASSERT_FALSE(boot.IsFaulted()) << ErrorOf(boot);
    EXPECT_EQ(Messages(0.25f), Strings{"can't load, check your connection. (1 / 5)"});
    EXPECT_NEAR(TimesOf(0.5f).at(0) - TimesOf(0.25f).at(0), 2, 0.05);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(puzzle->GetRetryCount(), 1);
}

TEST_F(PuzzleServiceTest, AttemptsAreSharedByEveryLoadOfTheRun) {
    std::atomic<int> calls{0};
    server.Set(SelectionHost(), "/today/", [&calls](const SeenRequest&) {
        return ++calls <= 2 ? Reply(500, "down", "text/plain")
                            : Reply(200, JsonHelper::ToJson(Selection{"2024-03-09", "p1"}));
    });
    // Two failures cost 2 + 4 seconds, which fits in ten.
    ASSERT_FALSE(Boot(10).IsFaulted());
    EXPECT_EQ(puzzle->GetRetryCount(), 2);
    reports.clear();

    // The next day's selection comes, its puzzle does not.
    server.Set(SelectionHost(), "/today/", Reply(200, JsonHelper::ToJson(Selection{"2024-03-10", "p2"})));
    // The failures move from the selection to the puzzle, yet the messages go on from 3: the count
    // belongs to the service, not to one address or one day.
    server.Set(PuzzleHost(), "/p2/", Reply(500, "down", "text/plain"));
    NewDay("2024-03-10T06:00:00Z");
    // Even all five pauses would take 62 seconds, so 70 is enough.
    ASSERT_TRUE(Drive(
        rt.Runtime(), [&] { return errorEvents == 1; }, 70));
    EXPECT_EQ(Messages(0.25f), (Strings{"can't load, check your connection. (3 / 5)",
                                        "can't load, check your connection. (4 / 5)",
                                        "can't load, check your connection. (5 / 5)"}));
    EXPECT_EQ(puzzleChanges, 0);
    EXPECT_EQ(puzzle->GetPuzzle().Id, "p1"); // the play state keeps the day before
    EXPECT_EQ(puzzle->GetRetryCount(), 5);

    // With no attempt left, the next day's load fails at once, before asking for its puzzle.
    ServeDay("2024-03-11", SamplePuzzle("p3"));
    // Leaves only this day change's requests to be counted.
    server.ClearRequests();
    NewDay("2024-03-11T06:00:00Z");
    ASSERT_TRUE(Drive(
        rt.Runtime(), [&] { return errorEvents == 2; }, 1));
    EXPECT_EQ(server.RequestCount(), 1u); // the selection only
    EXPECT_EQ(puzzleChanges, 0);
}

TEST_F(PuzzleServiceTest, ADayChangeWhosePuzzleDownloadAnswers500IsReportedOnce) {
    ASSERT_FALSE(Boot().IsFaulted());
    server.Set(SelectionHost(), "/today/", Reply(200, JsonHelper::ToJson(Selection{"2024-03-10", "p2"})));
    server.Set(PuzzleHost(), "/p2/", Reply(500, "down", "text/plain"));
    rt.Log().Clear();
    NewDay("2024-03-10T06:00:00Z");
    ASSERT_TRUE(Drive(
        rt.Runtime(), [&] { return errorEvents == 1; }, 70));
    rt.Runtime().Advance(5); // long enough for a second report to come
    EXPECT_EQ(errorEvents, 1);
    EXPECT_EQ(rt.Log().Count("error in service."), 1u);
    EXPECT_EQ(puzzleChanges, 0);
    EXPECT_EQ(puzzle->GetPuzzle().Id, "p1");

    // A failure of another day change is a new one, and told again.
    NewDay("2024-03-11T06:00:00Z");
    ASSERT_TRUE(Drive(
        rt.Runtime(), [&] { return errorEvents == 2; }, 5));
    EXPECT_EQ(rt.Log().Count("error in service."), 2u);
}

TEST_F(PuzzleServiceTest, FoundWordsComeBackInOrderWithOneLineEach) {
    // The file is laid down before the boot step, which reads it when it loads the puzzle.
    Files::CreateDirectory(rt.DataPath() + "/found-words");
    Files::WriteAllText(FoundWordsFile("p1"), R"(["plant","plan","planet"])");
    ASSERT_FALSE(Boot().IsFaulted());
    // The file's order is kept, not the puzzle's, where plan comes first.
    EXPECT_EQ(puzzle->GetFoundWords(), (Strings{"plant", "plan", "planet"}));
    EXPECT_EQ(puzzle->GetCurrentScore(), 5 + 1 + 6);
    for (const char* line : {"adding found word: plant, score: 5", "adding found word: plan, score: 1",
                             "adding found word: planet, score: 6"})
        EXPECT_EQ(rt.Log().Count(line), 1u) << line;
    EXPECT_EQ(CountLines("adding found word: "), 3u);
    auto lines = InfoLines();
    auto first = std::find(lines.begin(), lines.end(), "adding found word: plant, score: 5");
    auto last = std::find(lines.begin(), lines.end(), "adding found word: planet, score: 6");
    // Both lines are known to exist from the counts above, so comparing their positions is
    // meaningful.
    EXPECT_LT(first, last);
}

TEST_F(PuzzleServiceTest, AcceptedWordIsInTheFileBeforeItIsAnnounced) {
    ASSERT_FALSE(Boot().IsFaulted());
    std::string fileWhenAnnounced;
    // Reading the file inside the event catches the order of the two steps; read afterwards, it
    // would look the same either way.
    puzzle->ValidWordSubmitted.Add(
        [&](std::string) { fileWhenAnnounced = Files::ReadAllText(FoundWordsFile("p1")); });
    rt.Finish(puzzle->SubmitWord("PLANT"));
    // The word was entered in capitals and is stored in lower case.
    EXPECT_EQ(fileWhenAnnounced, R"(["plant"])");
    rt.Finish(puzzle->SubmitWord("plan"));
    EXPECT_EQ(fileWhenAnnounced, R"(["plant","plan"])");
    EXPECT_EQ(puzzle->GetFoundWordsForPuzzle("p1"), (Strings{"plant", "plan"}));
    EXPECT_TRUE(puzzle->GetFoundWordsForPuzzle("never-played").empty());
    // An id that would lead out of the folder finds no words, just like one that was never played.
    EXPECT_TRUE(puzzle->GetFoundWordsForPuzzle("../p1").empty());
}

TEST_F(PuzzleServiceTest, NewDayBringsItsPuzzleAndASameDayResumeIsPassedOn) {
    ASSERT_FALSE(Boot().IsFaulted());
    rt.Finish(puzzle->SubmitWord("plan"));
    rt.Runtime().Pause();
    rt.Runtime().Resume();
    EXPECT_EQ(sameDay, 1);
    EXPECT_EQ(puzzleChanges, 0);

    ServeDay("2024-03-10", SamplePuzzle("p2", "e"));
    // One second into the new game day.
    NewDay("2024-03-10T05:00:01Z");
    ASSERT_TRUE(Drive(
        rt.Runtime(), [&] { return puzzleChanges == 1; }, 2));
    EXPECT_EQ(puzzle->GetPuzzle().Id, "p2");
    EXPECT_EQ(puzzle->GetCenterCharacter(), "e");
    EXPECT_TRUE(puzzle->GetFoundWords().empty());
    EXPECT_EQ(puzzle->GetFoundWordsForPuzzle("p1"), Strings{"plan"}); // yesterday's words stay
    // Hints follow the new puzzle with no step of their own.
    EXPECT_EQ(HintService::Instance()->GetRemainingWords(), (Strings{"plane _", "placen _"}));
    EXPECT_EQ(sameDay, 1);
}

TEST_F(PuzzleServiceTest, FailingSameDayListenerIsReportedWithoutBreakingTheResume) {
    ASSERT_FALSE(Boot().IsFaulted());
    // The exception must be caught and reported on its way out of the event; otherwise it would
    // pass through Resume into the runtime.
    puzzle->PuzzleDidNotChange.Add([] { throw Engine::Error("popup broke"); });
    rt.Runtime().Pause();
    EXPECT_NO_THROW(rt.Runtime().Resume());
    EXPECT_EQ(errorEvents, 1);
    EXPECT_TRUE(rt.Log().Contains("Engine::Error: popup broke"));
    rt.Runtime().Step(); // the game goes on
}

TEST_F(PuzzleServiceTest, CacheFilesAreReplacedWholeOrNotAtAll) {
    // Selection: a wrong-dated file for today whose replacement fails between write and rename.
    Files::CreateDirectory(rt.DataPath() + "/selection-cache");
    const std::string selectionFile = rt.DataPath() + "/selection-cache/2024-03-09.json";
    Files::WriteAllText(selectionFile, R"({"Date":"2024-03-01","PuzzleId":"old"})");
    // The hook runs once the new text is in a temporary file and before that file takes the real
    // name, the point at which a half-done replacement would show.
    Files::SetBeforeReplaceHook([](const std::string&) { throw Engine::IoError("disk went away"); });
    auto id = PuzzleSelectionService::Instance()->GetCurrentPuzzleId();
    ASSERT_TRUE(DriveUntilDone(rt.Runtime(), id));
    // The hook is still set, so the puzzle's cache file meets the same failure as the selection's.
    auto get = PuzzleStorageService::Instance()->GetPuzzle("p1");
    ASSERT_TRUE(DriveUntilDone(rt.Runtime(), get));
    // The hook belongs to Files as a whole and would go on breaking writes until it is removed.
    Files::SetBeforeReplaceHook(nullptr);

    EXPECT_EQ(ErrorOf(id), "disk went away");
    // The wrong-dated file was set aside before the download; the failed replacement left nothing.
    const auto left = FilesIn(rt.DataPath() + "/selection-cache");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].rfind("2024-03-09.json.damaged-", 0), 0u) << left[0];
    EXPECT_EQ(Files::ReadAllText(rt.DataPath() + "/selection-cache/" + left[0]),
              R"({"Date":"2024-03-01","PuzzleId":"old"})");
    EXPECT_EQ(ErrorOf(get), "disk went away");
    EXPECT_TRUE(FilesIn(rt.DataPath() + "/puzzle-cache").empty());
}

TEST_F(PuzzleServiceTest, WholeGameBootsAgainstTheBackendWithoutErrors) {
    // Seeded before the game manager is created, since its boot starts from there.
    Tests::SeedPrivacyAnswers(rt.DataPath());
    bool completed = false;
    auto c = Code::Game::GameManager::InitCompleted.Add([&] { completed = true; });
    rt.Scene().CreateGameObject("GameManager").AddComponent<Code::Game::GameManager>();
    bool done = Drive(
        rt.Runtime(), [&] { return completed; }, 10);
    // Removed before the assertion, which can leave the test early: the listener refers to a local
    // variable.
    Code::Game::GameManager::InitCompleted.Remove(c);
    ASSERT_TRUE(done);
    EXPECT_EQ(rt.Log().Lines().back(), "boot completed");
    // The message is evaluated only if the check fails, so front is not called on an empty list.
    EXPECT_TRUE(ErrorLines().empty()) << ErrorLines().front();
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(puzzle->GetPuzzle().Id, "p1");
    // One request for the selection and one for the puzzle.
    EXPECT_EQ(server.RequestCount(), 2u);
}

// --- the found-words file survives a writer that dies mid-replacement -------------------------------

class FoundWordsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        Code::Services::Boot::BootServices();
        puzzle = PuzzleService::Instance();
        puzzle->LoadPuzzle(SamplePuzzle("p1"));
        // Added before the first word is submitted, so each test starts with "plan" saved, scored
        // and already in the announced list.
        puzzle->ValidWordSubmitted.Add([this](std::string w) { announced.push_back(w); });
        rt.Finish(puzzle->SubmitWord("plan"));
    }
    // Hook and flusher are shared by the whole process, so they are cleared even when a test has
    // ended early.
    void TearDown() override {
        Files::SetBeforeReplaceHook(nullptr);
        Files::SetFlusher(nullptr);
    }
    std::string Folder() const { return rt.DataPath() + "/found-words"; }

    Tests::TestRuntime rt; // no server: this fixture forks
    PuzzleService* puzzle = nullptr;
    Strings announced;
};

TEST_F(FoundWordsFileTest, WriterKilledBetweenWriteAndRenameLeavesTheOldFile) {
    // A child process does the dying, so the parent can look at what it left on disk. Only the
    // forking thread lives on in the child, which is why no server may be running.
    pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // SIGKILL can't be caught, so no destructor or clean-up runs after the temporary file is
        // written. The exit code 3 further down tells the parent that the hook was not reached.
        Files::SetBeforeReplaceHook([](const std::string&) { ::raise(SIGKILL); });
        rt.Finish(puzzle->SubmitWord("plant"));
        ::_exit(3); // only if the hook never ran
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Ending by signal has to be checked before the signal's number is read, as the number has no
    // meaning for a normal exit.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    // The new list was complete in the temporary file; the real one is the old, whole list.
    EXPECT_EQ(Files::ReadAllText(Folder() + "/p1.json"), R"(["plan"])");
    auto files = FilesIn(Folder());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].rfind(".p1.json.tmp-", 0), 0u);
    EXPECT_EQ(Files::ReadAllText(Folder() + "/" + files[0]), R"(["plan","plant"])");

    // The next start reads it without trouble.
    puzzle->LoadPuzzle(SamplePuzzle("p1"));
    EXPECT_EQ(puzzle->GetFoundWords(), Strings{"plan"});
    rt.Finish(puzzle->SubmitWord("plant"));
    EXPECT_EQ(puzzle->GetFoundWordsForPuzzle("p1"), (Strings{"plan", "plant"}));
}

TEST_F(FoundWordsFileTest, FailedSaveLeavesThePlayStateAsItWasAndTheWordCanBeSubmittedAgain) {
    const int score = puzzle->GetCurrentScore();
    Files::SetBeforeReplaceHook([](const std::string&) { throw Engine::IoError("no space left"); });
    EXPECT_THROW(rt.Finish(puzzle->SubmitWord("plant")), Engine::IoError);
    Files::SetBeforeReplaceHook(nullptr);
    EXPECT_EQ(announced, Strings{"plan"});
    EXPECT_EQ(puzzle->GetFoundWords(), Strings{"plan"});
    EXPECT_EQ(puzzle->GetCurrentScore(), score);
    EXPECT_FALSE(puzzle->IsFoundWord("plant"));
    EXPECT_EQ(Files::ReadAllText(Folder() + "/p1.json"), R"(["plan"])");
    // Here the process lives on, so unlike after a kill the temporary file has been removed.
    EXPECT_EQ(FilesIn(Folder()), Strings{"p1.json"});

    Strings rejected;
    puzzle->InvalidWordSubmitted.Add([&](std::string m) { rejected.push_back(m); });
    rt.Finish(puzzle->SubmitWord("plant")); // the disk has room again
    // Had the failed attempt left the word marked as found, this one would be turned away as a
    // repeat.
    EXPECT_TRUE(rejected.empty()) << rejected.front();
    EXPECT_EQ(announced, (Strings{"plan", "plant"}));
    EXPECT_EQ(puzzle->GetCurrentScore(), score + 5);
    EXPECT_EQ(Files::ReadAllText(Folder() + "/p1.json"), R"(["plan","plant"])");
}

// --- a store that keeps writes later (the browser's): a word counts once it has them ---------------

TEST_F(FoundWordsFileTest, AWordCountsOnlyOnceTheStoreHasFlushedIt) {
    const int score = puzzle->GetCurrentScore();
    std::vector<Engine::TaskCompletionSource<void>> flushes;
    // Each save gets a task that the test completes by hand, so the time between writing the file
    // and having it kept can be examined.
    Files::SetFlusher([&] {
        flushes.emplace_back();
        return flushes.back().GetTask();
    });
    Strings rejected;
    puzzle->InvalidWordSubmitted.Add([&](std::string m) { rejected.push_back(m); });

    Engine::Task<void> plant = puzzle->SubmitWord("plant");
    Engine::Task<void> planet = puzzle->SubmitWord("planet"); // waits its turn behind plant
    // Only one flush is open although two words were submitted: the second save has not begun.
    ASSERT_TRUE(rt.Runtime().RunUntil([&] { return flushes.size() == 1; }, 5.0));
    // The file already holds both words, so the file alone does not make a word count; the flush
    // does.
    EXPECT_EQ(Files::ReadAllText(Folder() + "/p1.json"), R"(["plan","plant"])");
    EXPECT_EQ(announced, Strings{"plan"});
    EXPECT_FALSE(puzzle->IsFoundWord("plant"));
    EXPECT_EQ(puzzle->GetCurrentScore(), score);

    flushes[0].TrySetResult();
    rt.Finish(plant);
    EXPECT_EQ(announced, (Strings{"plan", "plant"}));
    EXPECT_EQ(puzzle->GetCurrentScore(), score + 5);
    // The second flush begins only after the first word has counted, so its list can include
    // plant.
    ASSERT_TRUE(rt.Runtime().RunUntil([&] { return flushes.size() == 2; }, 5.0));
    EXPECT_FALSE(planet.IsCompleted());
    flushes[1].TrySetResult();
    rt.Finish(planet);
    EXPECT_EQ(announced, (Strings{"plan", "plant", "planet"}));
    EXPECT_EQ(puzzle->GetFoundWords(), (Strings{"plan", "plant", "planet"}));
    // Five for plant and six for planet.
    EXPECT_EQ(puzzle->GetCurrentScore(), score + 11);
    EXPECT_TRUE(rejected.empty());
}

TEST_F(FoundWordsFileTest, AFailedFlushIsAFailedSaveAndTheWordCanBeSubmittedAgain) {
    const int score = puzzle->GetCurrentScore();
    Engine::TaskCompletionSource<void> flush;
    Files::SetFlusher([&] { return flush.GetTask(); });
    Strings rejected;
    puzzle->InvalidWordSubmitted.Add([&](std::string m) { rejected.push_back(m); });

    Engine::Task<void> plant = puzzle->SubmitWord("plant");
    // Waits until the write itself is done and only the flush holds the word back, so that the
    // failure lands in that stage.
    rt.Runtime().RunUntil([&] { return Files::PendingWrites() == 0 && !plant.IsCompleted(); }, 5.0);
    flush.TrySetException(std::make_exception_ptr(Engine::IoError("quota exceeded: /data")));
    EXPECT_THROW(rt.Finish(plant), Engine::IoError);
    EXPECT_EQ(announced, Strings{"plan"});
    EXPECT_EQ(puzzle->GetCurrentScore(), score);
    EXPECT_FALSE(puzzle->IsFoundWord("plant"));
    // A failed save comes out as an exception from the task, not as a rejected word: the word
    // itself was valid.
    EXPECT_TRUE(rejected.empty());

    Files::SetFlusher(nullptr); // the store takes writes again
    rt.Finish(puzzle->SubmitWord("plant"));
    EXPECT_EQ(announced, (Strings{"plan", "plant"}));
    EXPECT_EQ(puzzle->GetCurrentScore(), score + 5);
}

TEST_F(FoundWordsFileTest, AFlushThatEndsAfterTheDayChangedCountsNothingInTheNewPuzzle) {
    Engine::TaskCompletionSource<void> flush;
    Files::SetFlusher([&] { return flush.GetTask(); });
    Engine::Task<void> plant = puzzle->SubmitWord("plant");
    rt.Runtime().RunUntil([&] { return Files::PendingWrites() == 0 && !plant.IsCompleted(); }, 5.0);
    // The new puzzle has the same letters and words as the old, so plant would be valid there too.
    // It must be dropped because it was submitted to another puzzle, not because it doesn't fit.
    puzzle->LoadPuzzle(SamplePuzzle("p2"));
    flush.TrySetResult();
    // The task ends without an error, as the save did succeed; only the counting and the
    // announcement are left out.
    rt.Finish(plant);
    EXPECT_EQ(announced, Strings{"plan"});
    EXPECT_TRUE(puzzle->GetFoundWords().empty());
}

TEST_F(FoundWordsFileTest, AWordCountsOnlyOnceSavedAndTheNextOneWaitsItsTurn) {
    // No frame has run: the saves are on the file worker, nothing counts yet.
    Strings rejected;
    puzzle->InvalidWordSubmitted.Add([&](std::string m) { rejected.push_back(m); });
    Engine::Task<void> first = puzzle->SubmitWord("plant");
    Engine::Task<void> second = puzzle->SubmitWord("planet");
    // Judged on entry it would pass, since plant is not yet found. Its turn comes after the first
    // two, and by then it is a repeat.
    Engine::Task<void> again = puzzle->SubmitWord("plant"); // entered twice before the first counted
    EXPECT_FALSE(first.IsCompleted());
    EXPECT_FALSE(second.IsCompleted());
    EXPECT_EQ(announced, Strings{"plan"});
    EXPECT_FALSE(puzzle->IsFoundWord("plant"));

    rt.Finish(first);
    EXPECT_EQ(announced, (Strings{"plan", "plant"}));
    rt.Finish(second);
    rt.Finish(again);
    EXPECT_EQ(announced, (Strings{"plan", "plant", "planet"}));
    EXPECT_EQ(rejected, Strings{"Already found."}) << "judged after the first had counted";
    // Plant is in the file once, so the rejected repeat wrote nothing.
    EXPECT_EQ(Files::ReadAllText(Folder() + "/p1.json"), R"(["plan","plant","planet"])");
}

} // namespace
