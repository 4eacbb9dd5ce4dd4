/*
 * Exercises the puzzle storage service from request to cache file: replies are scripted on a test
 * server, a puzzle is asked for by id, and the returned task, the request count, the log and the
 * cache folder are checked. The fixture starts the services and drives the runtime until a
 * download ends. Cached reads and refused ids must finish without that driving, so those tests
 * call the service directly. Log lines and requests accumulate within a test, so loops clear the
 * log and count requests cumulatively.
 */
#include "Code/Services/PuzzleStorage/PuzzleStorageService.h"
#include "Code/Util/JsonHelper.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/Files.h"
#include "tests/data/DataTest.h"

using namespace Tests::Data;
using Code::Services::PuzzleStorage::Puzzle;
using Code::Services::PuzzleStorage::PuzzleStorageService;
using Code::Util::JsonHelper;
using Engine::Files;

namespace {

// Builds a playable puzzle whose record id can differ from the id requested. The damage test
// compares a cache file with this text byte for byte, so key order and the lack of spaces must
// match what the service writes.
std::string PuzzleJson(const std::string& id) {
    return R"({"Id":")" + id +
           R"(","CenterLetter":"a","OuterLetters":["t","p","n","l","e","c"],"ValidWords":["plan","plant"]})";
}

class PuzzleStorageTest : public DataTest {
protected:
    // Services must exist before Require is called, and the log is cleared last so that the
    // start-up line doesn't count in a test's own checks. A failed assertion here makes the
    // framework skip the test body.
    void SetUp() override {
        CreateServices();
        storage = &PuzzleStorageService::Require();
        auto init = storage->InitializeService();
        ASSERT_TRUE(init.IsCompleted());
        rt.Log().Clear();
    }
    // Runs the runtime until the task ends, then hands it back whether it succeeded or faulted, so
    // callers check IsFaulted before they read the result. EXPECT is used because ASSERT can't
    // appear in a function that returns a value.
    Engine::Task<Puzzle> Get(const std::string& id) {
        auto task = storage->GetPuzzle(id);
        EXPECT_TRUE(DriveUntilDone(rt.Runtime(), task));
        return task;
    }
    std::string CacheFolder() const { return rt.DataPath() + "/puzzle-cache"; }
    // Borrowed, not owned; set again for each test because the framework builds a new fixture
    // object every time.
    PuzzleStorageService* storage = nullptr;
};

TEST_F(PuzzleStorageTest, BootStepNamesTheDataFolder) {
    rt.Log().Clear();
    // This is the second initialisation, after the one in SetUp, so a repeated call must complete
    // at once and log the same single line.
    auto init = storage->InitializeService();
    EXPECT_TRUE(init.IsCompleted());
    EXPECT_EQ(InfoLines(), std::vector<std::string>{"<color=\"yellow\">caching puzzles in: " +
                                                    Engine::Application::PersistentDataPath() + "</color>"});
    EXPECT_FALSE(Files::DirectoryExists(CacheFolder())); // created by the first use, not the boot
}

TEST_F(PuzzleStorageTest, DownloadsOnceWithAuthorisationThenReadsTheCache) {
    server.Set(PuzzleHost(), "/p1/", Reply{200, PuzzleJson("p1")});
    auto first = Get("p1");
    ASSERT_FALSE(first.IsFaulted()) << ErrorOf(first);
    EXPECT_EQ(first.GetResult().Id, "p1");
    EXPECT_EQ(first.GetResult().ValidWords, (std::vector<std::string>{"plan", "plant"}));
    // Fatal on mismatch, since the next line indexes the first request.
    ASSERT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(server.Requests()[0].Headers["authorization"], "Bearer test-id-token");
    EXPECT_EQ(Files::ReadAllText(CacheFolder() + "/p1.json"), JsonHelper::ToJson(first.GetResult()));

    auto second = storage->GetPuzzle("p1");
    ASSERT_TRUE(second.IsCompleted()); // from the file, without a frame or a request
    EXPECT_EQ(second.GetResult().CenterLetter, "a");
    EXPECT_EQ(server.RequestCount(), 1u);
}

// The file name comes from the id inside the record, not from the id asked for. A request for
// "asked" answered with "other" leaves only other.json, so the second request misses the cache and
// goes out again.
TEST_F(PuzzleStorageTest, RecordIsStoredUnderItsOwnId) {
    server.Set(PuzzleHost(), "/asked/", Reply{200, PuzzleJson("other")});
    auto task = Get("asked");
    ASSERT_FALSE(task.IsFaulted()) << ErrorOf(task);
    EXPECT_EQ(task.GetResult().Id, "other");
    EXPECT_EQ(FilesIn(CacheFolder()), std::vector<std::string>{"other.json"});
    Get("asked");
    EXPECT_EQ(server.RequestCount(), 2u); // "asked" is still not cached
}

TEST_F(PuzzleStorageTest, NotFoundFailsWithOneLineAndCreatesNoFile) {
    server.Set(PuzzleHost(), "/gone/", Reply{404, "no puzzle", "text/plain"});
    auto task = Get("gone");
    ASSERT_TRUE(task.IsFaulted());
    auto errors = ErrorLines();
    // Two error lines are expected in this order: the server's status and body, then the retrieval
    // failure. The second is matched by prefix only, because rfind with position 0 finds text only
    // at the start.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0],
              "Reply from requested resource \"https://puzzle.tessary.test/gone/\" was not 200 OK. "
              "code: NotFound, body: no puzzle");
    EXPECT_EQ(errors[1].rfind("error retrieving puzzle: ", 0), 0u);
    EXPECT_TRUE(FilesIn(CacheFolder()).empty());
}

TEST_F(PuzzleStorageTest, IdsThatAreNotPlainNamesFailBeforeAnyFileOrNetwork) {
    // The explicit length 2 keeps the NUL byte inside the id; built from a plain literal, it would
    // end after "p". The last entry is a non-ASCII letter in UTF-8.
    const std::string ids[] = {"",
                               ".",
                               "..",
                               "a/b",
                               "a\\b",
                               "../p1",
                               "/etc/passwd",
                               "../../etc/passwd",
                               std::string("p\0", 2),
                               std::string(10000, 'p'),
                               "tab\tid",
                               "\xc3\xa4"};
    for (const auto& id : ids) {
        rt.Log().Clear();
        // Called without driving the runtime, so the refusal has to be complete when GetPuzzle
        // returns.
        auto task = storage->GetPuzzle(id);
        ASSERT_TRUE(task.IsCompleted()) << id;
        EXPECT_TRUE(task.IsFaulted()) << id;
        EXPECT_EQ(CountLines("error retrieving puzzle: "), 1u) << id;
    }
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_FALSE(Files::DirectoryExists(CacheFolder()));
}

TEST_F(PuzzleStorageTest, IdIsOnePercentEncodedPathSegment) {
    // Space becomes %20, "?" becomes %3F and "%" becomes %25. Left bare, the "?" would end the
    // path and start a query.
    server.Set(PuzzleHost(), "/a%20b%3F%25/", Reply{200, PuzzleJson("a b?%")});
    auto task = Get("a b?%");
    ASSERT_FALSE(task.IsFaulted()) << ErrorOf(task);
    EXPECT_EQ(server.Requests().at(0).Path, "/a%20b%3F%25/");
}

TEST_F(PuzzleStorageTest, RecordWithAnUnsafeIdIsNotWritten) {
    // The requested id is fine, so the request goes out and the check has to fall on the record's
    // id. Joined to the cache folder, "../escaped" would land one level up, which is why the data
    // folder is checked too.
    server.Set(PuzzleHost(), "/p1/", Reply{200, PuzzleJson("../escaped")});
    auto task = Get("p1");
    EXPECT_TRUE(task.IsFaulted());
    EXPECT_TRUE(FilesIn(CacheFolder()).empty());
    EXPECT_FALSE(Files::Exists(rt.DataPath() + "/escaped.json"));
}

// Every kind of damage: the file is set aside with its bytes, the log names it, and the puzzle is
// fetched again and cached afresh.
TEST_F(PuzzleStorageTest, DamagedCacheFileIsSetAsideAndFetchedAgain) {
    // The random bytes need their length of 14 because the second one is NUL. The last entry is
    // well-formed but holds p2 in p1.json, so a file must also agree with its own name.
    const std::pair<const char*, std::string> damage[] = {
        {"empty", ""},
        {"cut in half", PuzzleJson("p1").substr(0, PuzzleJson("p1").size() / 2)},
        {"random bytes", std::string("\xff\x00\x1b[2J\x80garbage", 14)},
        {"wrong shape", R"({"Id":"p1","CenterLetter":7})"},
        {"another id", PuzzleJson("p2")},
    };
    server.Set(PuzzleHost(), "/p1/", Reply{200, PuzzleJson("p1")});
    size_t requests = 0;
    for (const auto& [kind, bytes] : damage) {
        rt.Log().Clear();
        Files::CreateDirectory(CacheFolder());
        // The previous round left a fresh p1.json and a set-aside file; without this the count of
        // two files below would fail.
        for (const auto& name : FilesIn(CacheFolder()))
            Files::Delete(CacheFolder() + "/" + name);
        Files::WriteAllText(CacheFolder() + "/p1.json", bytes);
        auto task = Get("p1");
        ASSERT_FALSE(task.IsFaulted()) << kind << ": " << ErrorOf(task);
        EXPECT_EQ(task.GetResult().Id, "p1") << kind;
        // The count runs across rounds, so each kind of damage must cost exactly one more request,
        // from 1 up to 5.
        EXPECT_EQ(server.RequestCount(), ++requests) << kind;
        EXPECT_EQ(Files::ReadAllText(CacheFolder() + "/p1.json"), PuzzleJson("p1")) << kind;
        auto names = FilesIn(CacheFolder());
        ASSERT_EQ(names.size(), 2u) << kind;
        // Picks the other file whichever order the listing gives.
        const std::string aside = names[0] == "p1.json" ? names[1] : names[0];
        EXPECT_EQ(aside.rfind("p1.json.damaged-", 0), 0u) << kind;
        EXPECT_EQ(Files::ReadAllText(CacheFolder() + "/" + aside), bytes) << kind;
        ASSERT_EQ(CountLines("damaged file: " + CacheFolder() + "/p1.json: "), 1u) << kind;
        EXPECT_EQ(CountLines("error retrieving puzzle: "), 0u) << kind;
    }
}

// What the backend may send that cannot be played: each reply fails the request and writes nothing.
TEST_F(PuzzleStorageTest, PuzzleThatCannotBePlayedIsRefusedAndNotCached) {
    // Most entries break one rule of an otherwise playable puzzle. For example, "pelt" uses listed
    // letters but lacks the centre "a", "plank" adds an unlisted "k", and "tp" keeps the count at
    // six while one entry is two letters long.
    const std::pair<const char*, const char*> refused[] = {
        {"no letters", R"({"Id":"p1","CenterLetter":"","OuterLetters":[],"ValidWords":["plan"]})"},
        {"null fields", R"({"Id":"p1","CenterLetter":null,"OuterLetters":null,"ValidWords":null})"},
        {"no fields", R"({})"},
        {"seven copies of one letter",
         R"({"Id":"p1","CenterLetter":"a","OuterLetters":["a","a","a","a","a","a"],"ValidWords":["aaaa"]})"},
        {"centre among the outer letters",
         R"({"Id":"p1","CenterLetter":"a","OuterLetters":["a","p","n","l","e","c"],"ValidWords":["plan"]})"},
        {"non-ASCII letters",
         R"({"Id":"p1","CenterLetter":"\u00e4","OuterLetters":["t","p","n","l","e","c"],"ValidWords":["pl\u00e4n"]})"},
        {"upper-case letter",
         R"({"Id":"p1","CenterLetter":"A","OuterLetters":["t","p","n","l","e","c"],"ValidWords":["PLAN"]})"},
        {"two-letter entry",
         R"({"Id":"p1","CenterLetter":"a","OuterLetters":["tp","n","l","e","c","x"],"ValidWords":["plan"]})"},
        {"five outer letters",
         R"({"Id":"p1","CenterLetter":"a","OuterLetters":["t","p","n","l","e"],"ValidWords":["plan"]})"},
        {"no words",
         R"({"Id":"p1","CenterLetter":"a","OuterLetters":["t","p","n","l","e","c"],"ValidWords":[]})"},
        {"a three-letter word",
         R"({"Id":"p1","CenterLetter":"a","OuterLetters":["t","p","n","l","e","c"],"ValidWords":["pan"]})"},
        {"a word without the centre",
         R"({"Id":"p1","CenterLetter":"a","OuterLetters":["t","p","n","l","e","c"],"ValidWords":["pelt"]})"},
        {"a word with another letter",
         R"({"Id":"p1","CenterLetter":"a","OuterLetters":["t","p","n","l","e","c"],"ValidWords":["plank"]})"},
        {"a word list of the wrong type",
         R"({"Id":"p1","CenterLetter":"a","OuterLetters":["t","p","n","l","e","c"],"ValidWords":"plan"})"},
    };
    for (const auto& [kind, json] : refused) {
        rt.Log().Clear();
        server.Set(PuzzleHost(), "/p1/", Reply{200, json});
        auto task = Get("p1");
        EXPECT_TRUE(task.IsFaulted()) << kind;
        EXPECT_EQ(CountLines("error retrieving puzzle: "), 1u) << kind;
        // An empty folder also ensures the next round reaches the server instead of reading a
        // cached p1.
        EXPECT_TRUE(FilesIn(CacheFolder()).empty()) << kind;
    }
    std::string many =
        R"({"Id":"p1","CenterLetter":"a","OuterLetters":["t","p","n","l","e","c"],"ValidWords":[)";
    // Writes 2001 entries, with a comma before each except the first. The word itself is one that
    // PuzzleJson uses successfully.
    for (int i = 0; i < 2001; ++i)
        many += std::string(i ? "," : "") + "\"plan\"";
    server.Set(PuzzleHost(), "/p1/", Reply{200, many + "]}"});
    EXPECT_TRUE(Get("p1").IsFaulted()) << "a list past its bound";
    EXPECT_TRUE(FilesIn(CacheFolder()).empty());
    // Once the backend is healthy the same id plays.
    server.Set(PuzzleHost(), "/p1/", Reply{200, PuzzleJson("p1")});
    auto healthy = Get("p1");
    EXPECT_FALSE(healthy.IsFaulted()) << ErrorOf(healthy);
    // Exactly one file shows that none of the refused replies left anything behind.
    EXPECT_EQ(FilesIn(CacheFolder()), std::vector<std::string>{"p1.json"});
}

TEST_F(PuzzleStorageTest, ClearCacheRemovesEverythingAndWorksOnAFreshDevice) {
    // No puzzle has been fetched yet, so the folder doesn't exist; clearing must neither throw nor
    // create it.
    EXPECT_NO_THROW(storage->ClearCache());
    EXPECT_FALSE(Files::DirectoryExists(CacheFolder()));
    server.Set(PuzzleHost(), "/p1/", Reply{200, PuzzleJson("p1")});
    Get("p1");
    storage->ClearCache();
    EXPECT_FALSE(Files::DirectoryExists(CacheFolder()));
    Get("p1");
    // The first fetch and the one after clearing each reach the server, so no copy of p1 may
    // outlive ClearCache, in memory either.
    EXPECT_EQ(server.RequestCount(), 2u);
}

} // namespace
