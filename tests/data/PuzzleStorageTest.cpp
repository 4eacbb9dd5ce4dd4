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

std::string PuzzleJson(const std::string& id) {
    return R"({"Id":")" + id +
           R"(","CenterLetter":"a","OuterLetters":["t","p","n","l","e","c"],"ValidWords":["plan","plant"]})";
}

class PuzzleStorageTest : public DataTest {
protected:
    void SetUp() override {
        CreateServices();
        storage = PuzzleStorageService::Instance();
        auto init = storage->InitializeService();
        ASSERT_TRUE(init.IsCompleted());
        rt.Log().Clear();
    }
    Engine::Task<Puzzle> Get(const std::string& id) {
        auto task = storage->GetPuzzle(id);
        EXPECT_TRUE(DriveUntilDone(rt.Runtime(), task));
        return task;
    }
    std::string CacheFolder() const { return rt.DataPath() + "/puzzle-cache"; }
    PuzzleStorageService* storage = nullptr;
};

TEST_F(PuzzleStorageTest, BootStepNamesTheDataFolder) {
    rt.Log().Clear();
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
    ASSERT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(server.Requests()[0].Headers["authorization"], "Bearer test-id-token");
    EXPECT_EQ(Files::ReadAllText(CacheFolder() + "/p1.json"), JsonHelper::ToJson(first.GetResult()));

    auto second = storage->GetPuzzle("p1");
    ASSERT_TRUE(second.IsCompleted()); // from the file, without a frame or a request
    EXPECT_EQ(second.GetResult().CenterLetter, "a");
    EXPECT_EQ(server.RequestCount(), 1u);
}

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
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0],
              "Reply from requested resource \"https://puzzle.tessary.test/gone/\" was not 200 OK. "
              "code: NotFound, body: no puzzle");
    EXPECT_EQ(errors[1].rfind("error retrieving puzzle: ", 0), 0u);
    EXPECT_TRUE(FilesIn(CacheFolder()).empty());
}

TEST_F(PuzzleStorageTest, IdsThatAreNotPlainNamesFailBeforeAnyFileOrNetwork) {
    for (const char* id : {"", ".", "..", "a/b", "a\\b", "../p1", "/etc/passwd"}) {
        rt.Log().Clear();
        auto task = storage->GetPuzzle(id);
        ASSERT_TRUE(task.IsCompleted()) << id;
        EXPECT_TRUE(task.IsFaulted()) << id;
        EXPECT_EQ(CountLines("error retrieving puzzle: "), 1u) << id;
    }
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_FALSE(Files::DirectoryExists(CacheFolder()));
}

TEST_F(PuzzleStorageTest, IdIsOnePercentEncodedPathSegment) {
    server.Set(PuzzleHost(), "/a%20b%3F%25/", Reply{200, PuzzleJson("a b?%")});
    auto task = Get("a b?%");
    ASSERT_FALSE(task.IsFaulted()) << ErrorOf(task);
    EXPECT_EQ(server.Requests().at(0).Path, "/a%20b%3F%25/");
}

TEST_F(PuzzleStorageTest, RecordWithAnUnsafeIdIsNotWritten) {
    server.Set(PuzzleHost(), "/p1/", Reply{200, PuzzleJson("../escaped")});
    auto task = Get("p1");
    EXPECT_TRUE(task.IsFaulted());
    EXPECT_TRUE(FilesIn(CacheFolder()).empty());
    EXPECT_FALSE(Files::Exists(rt.DataPath() + "/escaped.json"));
}

TEST_F(PuzzleStorageTest, UnreadableCacheFileFailsEveryTimeAndStays) {
    Files::CreateDirectory(CacheFolder());
    Files::WriteAllText(CacheFolder() + "/p1.json", "{\"Id\":\"p1\",");
    for (int i = 0; i < 2; ++i) {
        auto task = Get("p1");
        EXPECT_TRUE(task.IsFaulted());
    }
    EXPECT_EQ(CountLines("error retrieving puzzle: "), 2u);
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_EQ(Files::ReadAllText(CacheFolder() + "/p1.json"), "{\"Id\":\"p1\",");
}

TEST_F(PuzzleStorageTest, ClearCacheRemovesEverythingAndWorksOnAFreshDevice) {
    EXPECT_NO_THROW(storage->ClearCache());
    EXPECT_FALSE(Files::DirectoryExists(CacheFolder()));
    server.Set(PuzzleHost(), "/p1/", Reply{200, PuzzleJson("p1")});
    Get("p1");
    storage->ClearCache();
    EXPECT_FALSE(Files::DirectoryExists(CacheFolder()));
    Get("p1");
    EXPECT_EQ(server.RequestCount(), 2u);
}

} // namespace
