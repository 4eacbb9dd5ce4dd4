/*
 * Tests the engine's core services through their public calls: error chains, logging, the scene
 * lifecycle, files, preferences, time, random numbers and the application's handlers. Tests that
 * need a running engine build a TestRuntime, drive frames by hand with Step, and read results from
 * its scene, data path and log. Log sinks and the file-replace hook are shared state that outlives
 * a single call, so the tests that install them on their own also take them away. File tests work
 * in temporary folders, and one forks a child process to be killed in the middle of a write.
 */
#include "Engine/Core/Application.h"
#include "Engine/Core/Debug.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/Files.h"
#include "Engine/Core/PlayerPrefs.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"
#include "tests/support/TestRuntime.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace Engine;

namespace {

TEST(ErrorTest, DescribesTheWholeChain) {
    try {
        try {
            throw IoError("disk gone");
        } catch (...) {
            // Must be called inside the handler: the exception being handled becomes the inner
            // part of the chain that DescribeError prints after the arrow.
            ThrowWrapped("error saving, write failed.");
        }
    } catch (const std::exception& e) {
        EXPECT_EQ(DescribeError(e),
                  "Engine::Error: error saving, write failed.\n ---> Engine::IoError: disk gone");
    }
}

TEST(CaptureLogTest, KeepsTextExactlyWithLevels) {
    auto sink = std::make_shared<CaptureLogSink>();
    Debug::AddSink(sink);
    Debug::Log("<color=green>[>] https://x/ </color>");
    Debug::LogError("bad");
    // Removing the sink stops further capture, but the test's shared pointer keeps what was
    // recorded readable.
    Debug::RemoveSink(sink);
    auto entries = sink->Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Text, "<color=green>[>] https://x/ </color>");
    EXPECT_EQ(entries[0].Level, LogLevel::Info);
    EXPECT_EQ(entries[1].Level, LogLevel::Error);
    // TakeNew hands out entries once. The first call still returns both, so reading Entries before
    // it consumed nothing, and the second call finds nothing new.
    EXPECT_EQ(sink->TakeNew().size(), 2u);
    EXPECT_TRUE(sink->TakeNew().empty());
}

// Writes the name of each callback to a list, so a test can compare the whole order at once. Trace
// is borrowed: the vector must live until the component has had its last callback.
struct Recorder : Component {
    std::vector<std::string>* Trace;
    explicit Recorder(std::vector<std::string>* trace) : Trace(trace) {}
    void Awake() override { Trace->push_back("Awake"); }
    void OnEnable() override { Trace->push_back("OnEnable"); }
    void Start() override { Trace->push_back("Start"); }
    void Update() override { Trace->push_back("Update"); }
    void OnApplicationPause(bool p) override { Trace->push_back(p ? "Pause" : "Resume"); }
    void OnDisable() override { Trace->push_back("OnDisable"); }
    void OnDestroy() override { Trace->push_back("OnDestroy"); }
};

TEST(SceneTest, ComponentLifecycleRunsInOrder) {
    Tests::TestRuntime rt;
    std::vector<std::string> trace;
    auto& obj = rt.Scene().CreateGameObject("thing");
    auto& c = obj.AddComponent<Recorder>(&trace);
    ComponentHandle<Recorder> handle(&c);
    // Awake and OnEnable have run by the time AddComponent returns. Start waits for the first
    // Step, where it comes just before the first Update.
    EXPECT_EQ(trace, (std::vector<std::string>{"Awake", "OnEnable"}));
    rt.Runtime().Step();
    rt.Runtime().Step();
    rt.Runtime().Pause();
    rt.Runtime().Resume();
    c.SetEnabled(false);
    rt.Runtime().Step(); // disabled: no Update
    // Enabling again brings OnEnable but no second Start, as the expected trace below shows. No
    // Step follows before the object is destroyed, so there is no third Update.
    c.SetEnabled(true);
    rt.Scene().Destroy(obj);
    // Checked before another Step, so Destroy itself must have run OnDisable and then OnDestroy.
    EXPECT_EQ(trace, (std::vector<std::string>{"Awake", "OnEnable", "Start", "Update", "Update", "Pause",
                                               "Resume", "OnDisable", "OnEnable", "OnDisable", "OnDestroy"}));
    // The handle notices that its component is gone and turns false, which a plain reference such
    // as c can't do.
    EXPECT_FALSE(handle);
    rt.Runtime().Step();
    EXPECT_EQ(rt.Scene().Find("thing"), nullptr);
}

TEST(SceneTest, UnloadKeepsObjectsMarkedToSurvive) {
    Tests::TestRuntime rt;
    rt.Scene().CreateGameObject("temporary");
    // The mark is set on the object itself, and Unload passes over it while removing its unmarked
    // neighbour.
    rt.Scene().CreateGameObject("kept").DontDestroyOnLoad();
    rt.Scene().Unload();
    EXPECT_EQ(rt.Scene().Find("temporary"), nullptr);
    EXPECT_NE(rt.Scene().Find("kept"), nullptr);
}

TEST(FilesTest, WritesReplaceWholeFilesAndFoldersComeAndGo) {
    auto dir = Tests::MakeTempDir("files");
    auto path = dir + "/a/b/c.json";
    // Neither "a" nor "a/b" exists yet, so one call must create both levels.
    Files::CreateDirectory(dir + "/a/b");
    Files::WriteAllText(path, "[\"one\"]");
    // The second text is shorter than the first. Writing over the old bytes without dropping the
    // rest would leave a tail after "[]".
    Files::WriteAllText(path, "[]");
    EXPECT_EQ(Files::ReadAllText(path), "[]");
    EXPECT_THROW(Files::ReadAllText(dir + "/missing"), IoError);
    Files::DeleteDirectory(dir + "/a");
    EXPECT_FALSE(Files::DirectoryExists(dir + "/a"));
    // Deleting a folder that is already gone is no error, so cleanup code may repeat it.
    EXPECT_NO_THROW(Files::DeleteDirectory(dir + "/a"));
    Files::DeleteDirectory(dir);
}

TEST(FilesTest, AFailureBeforeTheRenameLeavesTheOldFile) {
    auto dir = Tests::MakeTempDir("files");
    auto path = dir + "/words.json";
    Files::WriteAllText(path, "[\"old\"]");
    // The hook runs once the new text is in a temporary file and before that file takes the place
    // of the old one. Throwing here stands for any failure at that moment.
    Files::SetBeforeReplaceHook([](const std::string&) { throw IoError("injected"); });
    EXPECT_THROW(Files::WriteAllText(path, "[\"new\"]"), IoError);
    // The hook stays installed until it is replaced. Left in place, it would make the later writes
    // in this test throw too.
    Files::SetBeforeReplaceHook(nullptr);
    EXPECT_EQ(Files::ReadAllText(path), "[\"old\"]");

    // A process killed between writing and renaming leaves the old file too.
    pid_t child = fork();
    // The child has its own copy of the process, so the hook it sets doesn't touch the parent. It
    // kills itself between write and rename, with no chance to clean up.
    if (child == 0) {
        Files::SetBeforeReplaceHook([](const std::string&) { ::raise(SIGKILL); });
        Files::WriteAllText(path, "[\"torn\"");
        // Reached only if the write returned. The child then exits normally, WIFSIGNALED is false
        // in the parent and the test fails. _exit also keeps the child from running the parent's
        // exit handlers.
        _exit(0);
    }
    int status = 0;
    // The parent must wait for the child to be dead before it looks at the files; otherwise it
    // would race with the write.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(Files::ReadAllText(path), "[\"old\"]");
    // The killed writer's temporary file goes with the next write of the same file.
    auto leftover = dir + "/.words.json.tmp-" + std::to_string(child);
    // The temporary name ends in the writer's process id, which the parent knows from fork. Its
    // presence proves the child got as far as writing.
    EXPECT_TRUE(Files::Exists(leftover));
    Files::WriteAllText(path, "[\"next\"]");
    EXPECT_FALSE(Files::Exists(leftover));
    EXPECT_EQ(Files::ReadAllText(path), "[\"next\"]");
    Files::DeleteDirectory(dir);
}

TEST(PlayerPrefsTest, PersistsAcrossReloads) {
    Tests::TestRuntime rt;
    EXPECT_EQ(PlayerPrefs::GetInt("k", 5), 5);
    // Zero is stored on purpose: it differs from the default of 5, so a stored zero can't pass for
    // a missing key.
    PlayerPrefs::SetInt("k", 0);
    // No save call comes between, so SetInt must have written the store already for the value to
    // survive the reload.
    PlayerPrefs::Reload();
    EXPECT_TRUE(PlayerPrefs::HasKey("k"));
    EXPECT_EQ(PlayerPrefs::GetInt("k", 5), 0);
}

TEST(PlayerPrefsTest, DamagedStoreFallsBackToDefaults) {
    Tests::TestRuntime rt;
    Files::WriteAllText(rt.DataPath() + "/prefs.json", "{not json");
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("k", 3), 3);
    EXPECT_EQ(rt.Log().Lines(LogLevel::Error).size(), 1u);
}

// Damage of every kind: nothing of the file is read, its bytes are set aside, and the next write
// starts a sound store.
TEST(PlayerPrefsTest, DamagedStoreIsSetAsideAndNothingOfItIsRead) {
    // In order: an empty file, JSON cut short, bytes that aren't text, an array instead of an
    // object, a string value, and a number too big for a 32-bit int. Several hold a good "k":1,
    // which must be ignored along with the rest. The length is given for the bytes with a NUL
    // inside, which would otherwise end the string early.
    const std::string damage[] = {"",         R"({"k":1,"j")",         std::string("\xff\x00\x1b", 3),
                                  R"([1,2])", R"({"k":1,"j":"text"})", R"({"k":1,"j":99999999999})"};
    for (const auto& bytes : damage) {
        // A new runtime for each case, so the count of error lines starts at zero.
        Tests::TestRuntime rt;
        const std::string path = rt.DataPath() + "/prefs.json";
        Files::WriteAllText(path, bytes);
        PlayerPrefs::Reload();
        EXPECT_FALSE(PlayerPrefs::HasKey("k")) << bytes;
        ASSERT_EQ(rt.Log().Lines(LogLevel::Error).size(), 1u) << bytes;
        const auto line = rt.Log().Lines(LogLevel::Error)[0];
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(line.rfind("damaged file: " + path + ": ", 0), 0u) << line;
        // The new file name is the last word of the log line, so the text after the last space is
        // its path. This needs a data path without spaces.
        const auto aside = line.substr(line.rfind(' ') + 1);
        EXPECT_EQ(aside.rfind(path + ".damaged-", 0), 0u) << line;
        // The damaged bytes must be kept exactly, so nothing is lost by starting over.
        EXPECT_EQ(Files::ReadAllText(aside), bytes);
        PlayerPrefs::SetInt("k", 2);
        PlayerPrefs::Reload();
        EXPECT_EQ(PlayerPrefs::GetInt("k", 0), 2);
    }
}

TEST(FilesTest, MoveAsideKeepsTheBytesUnderAFreshNameEachTime) {
    Tests::TestRuntime rt;
    const std::string path = rt.DataPath() + "/f.json";
    std::set<std::string> asides;
    for (const char* text : {"first", "second", "third"}) {
        Files::WriteAllText(path, text);
        auto aside = Files::MoveAside(path);
        EXPECT_FALSE(Files::Exists(path));
        EXPECT_EQ(aside.rfind(path + ".damaged-", 0), 0u) << aside;
        EXPECT_EQ(Files::ReadAllText(aside), text);
        asides.insert(aside);
    }
    // The set drops repeated names, so 3 entries mean that no move reused a name, although the
    // moves come right after each other.
    EXPECT_EQ(asides.size(), 3u); // within one second too
    // The last round already moved the file away, so there is nothing left to move, and that is an
    // error.
    EXPECT_THROW(Files::MoveAside(path), IoError);
}

// Log lines reach every sink as valid UTF-8 without terminal controls; sound text is unchanged.
TEST(CaptureLogTest, EscapesControlCharactersAndBytesThatAreNotUtf8) {
    // Each pair is the text logged and the text a sink must receive. Newline and tab pass through,
    // while carriage return and the other control characters are escaped. Bytes that look like
    // UTF-8 but break its rules are escaped one by one: a sequence cut short, an overlong form, a
    // surrogate, or a code point past the last one.
    const std::pair<std::string, std::string> cases[] = {
        {"<color=green>[>] caf\u00e9 \u2713 \U0001F600 </color>",
         "<color=green>[>] caf\u00e9 \u2713 \U0001F600 </color>"},
        {"Engine::Error: outer\n ---> inner\tdetail", "Engine::Error: outer\n ---> inner\tdetail"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x1b[2J\x07\x7f\r", "\\x1B[2J\\x07\\x7F\\x0D"},
        {"\xff\xfe", "\\xFF\\xFE"},
        {"\x80 lone continuation", "\\x80 lone continuation"},
        {"cut \xe2\x82", "cut \\xE2\\x82"},
        {"overlong \xc0\xaf", "overlong \\xC0\\xAF"},
        {"surrogate \xed\xa0\x80", "surrogate \\xED\\xA0\\x80"},
        {"past U+10FFFF \xf4\x90\x80\x80", "past U+10FFFF \\xF4\\x90\\x80\\x80"},
    };
    auto capture = std::make_shared<CaptureLogSink>();
    Debug::AddSink(capture);
    for (const auto& [text, logged] : cases) {
        Debug::LogError(text);
        EXPECT_EQ(capture->Lines().back(), logged);
    }
    // Every byte value, in one line, makes text that JSON can carry.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    Debug::Log(all);
    // The JSON library's dump throws on invalid UTF-8 by default, so not throwing proves the line
    // is valid. In rising order no lead byte is followed by a continuation byte, so every byte
    // from 0x80 up is invalid here.
    EXPECT_NO_THROW((void)nlohmann::json(capture->Lines().back()).dump());
    Debug::RemoveSink(capture);
}

TEST(TimeTest, ParsesAndFormatsUtc) {
    auto t = ParseUtc("2024-03-10T04:59:59Z");
    EXPECT_EQ(FormatUtc(t), "2024-03-10T04:59:59Z");
    EXPECT_EQ(FormatDate(t), "2024-03-10");
    EXPECT_THROW(ParseUtc("yesterday"), Error);
    VirtualClock clock(t);
    // One call moves both clocks: wall time rolls over from 04:59:59 to 05:00:00, and the
    // monotonic time, which starts at 0, reads 1.
    clock.Advance(1);
    EXPECT_EQ(FormatUtc(clock.UtcNow()), "2024-03-10T05:00:00Z");
    EXPECT_DOUBLE_EQ(clock.MonotonicSeconds(), 1.0);
}

TEST(TimeTest, MalformedTimesAreRejectedNamingTheExpectedForm) {
    // Pairs of input and its formatted form. A fraction is cut off, not rounded, so 59.5 seconds
    // print as 59, and a zero offset counts as UTC.
    const char* accepted[][2] = {
        {"2024-02-29T23:59:59Z", "2024-02-29T23:59:59Z"}, // a leap day
        {"2024-03-10T04:59:59.5Z", "2024-03-10T04:59:59Z"},
        {"2024-03-10T04:59:59+00:00", "2024-03-10T04:59:59Z"},
    };
    for (auto& [text, formatted] : accepted)
        EXPECT_EQ(FormatUtc(ParseUtc(text)), formatted) << text;
    const char* rejected[] = {
        "2024-02-30T00:00:00Z", // no such day
        "2023-02-29T00:00:00Z", // not a leap year
        "2024-04-31T00:00:00Z",      "2024-13-01T00:00:00Z",  "2024-03-10T24:00:00Z", "2024-03-10T04:60:00Z",
        "2024-03-10T04:59:60Z",
        "2024-03-10T04:59:59",   // no zone
        "2024-03-10T04:59:1e1Z", // seconds in exponent form
        "2024-03-10T04:59:59+01:00", "2024-03-10T04:59:59ZZ", "2024-03-10 04:59:59Z", "2024-3-10T04:59:59Z",
        "+2024-03-10T04:59:59Z",     "2024-03-10T04:59:59.Z", "2024-03-10T4:59:59Z",  "",
    };
    for (const char* text : rejected) {
        try {
            ParseUtc(text);
            // Reached only when ParseUtc didn't throw. It records the failure and lets the loop go
            // on to the other texts.
            ADD_FAILURE() << "accepted " << text;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("yyyy-MM-ddTHH:mm:ssZ"), std::string::npos) << e.what();
        }
    }
}

TEST(RandomTest, RangesAndSecureBytes) {
    // A fixed seed makes the draws repeat from run to run, so the check that 200 draws hit all six
    // values can't fail by chance.
    Random::InitState(42);
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        int v = Random::Range(0, 6);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 6);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 6u);
    // The upper bound is exclusive, so this range is empty; it gives back the lower bound instead
    // of failing.
    EXPECT_EQ(Random::Range(3, 3), 3);
    // 16 is a count of bytes, each printed as two hex digits, hence 32 characters below. Two equal
    // results would be a 1 in 2^128 chance.
    EXPECT_NE(SecureRandom::Hex(16), SecureRandom::Hex(16));
    EXPECT_EQ(SecureRandom::Hex(16).size(), 32u);
}

TEST(ApplicationTest, QuitAndOpenUrlReachTheRuntimeHandlers) {
    Tests::TestRuntime rt;
    int quitWith = -1;
    std::string opened;
    Application::SetQuitHandler([&](int code) { quitWith = code; });
    Application::SetOpenURLHandler([&](const std::string& url) { opened = url; });
    Application::OpenURL("https://tessary.test/terms");
    // With a handler set, Quit hands over the code and returns, so the test can go on to check the
    // exit code.
    Application::Quit(1);
    EXPECT_EQ(quitWith, 1);
    EXPECT_EQ(opened, "https://tessary.test/terms");
    EXPECT_EQ(Application::ExitCode(), 1);
    EXPECT_EQ(Application::PersistentDataPath(), rt.DataPath());
}

TEST(ApplicationTest, ClipboardKeepsTheLastTextAndHandsItToTheRuntime) {
    Tests::TestRuntime rt;
    EXPECT_EQ(Application::ClipboardText(), "");
    Application::SetClipboardText("without a handler");
    EXPECT_EQ(Application::ClipboardText(), "without a handler");
    std::vector<std::string> system;
    // The handler hears only of texts set from now on; the one set before isn't replayed, as the
    // expected list below shows.
    Application::SetClipboardHandler([&](const std::string& text) { system.push_back(text); });
    Application::SetClipboardText("Zestful 50% 2024-03-01\nhttps://tessary.test/");
    // Clearing the clipboard is a change like any other and reaches the handler as an empty
    // string.
    Application::SetClipboardText("");
    EXPECT_EQ(system, (std::vector<std::string>{"Zestful 50% 2024-03-01\nhttps://tessary.test/", ""}));
    EXPECT_EQ(Application::ClipboardText(), "");
    Application::SetClipboardText("kept");
    Application::ResetForRuntime(); // a new run starts with an empty clipboard and no handler
    EXPECT_EQ(Application::ClipboardText(), "");
    Application::SetClipboardText("after");
    // Two texts and "kept" make 3. "after" came once the reset had dropped the handler, so it
    // isn't counted.
    EXPECT_EQ(system.size(), 3u);
}

} // namespace

namespace {

// Throws from both the frame callback and the pause callback, since errors have to be contained in
// each.
struct Failing : Engine::Component {
    void Update() override { throw Engine::Error("update broke"); }
    void OnApplicationPause(bool) override { throw Engine::Error("pause broke"); }
};
struct Counting : Engine::Component {
    int Updates = 0;
    void Update() override { ++Updates; }
};

TEST(SceneTest, AFailingComponentIsLoggedAndTheFrameGoesOn) {
    Tests::TestRuntime rt;
    rt.Scene().CreateGameObject("broken").AddComponent<Failing>();
    // Added after the failing component, so its count shows whether an error earlier in the scene
    // cuts the frame short.
    auto& counting = rt.Scene().CreateGameObject("fine").AddComponent<Counting>();
    rt.Runtime().Step();
    rt.Runtime().Step();
    EXPECT_NO_THROW(rt.Runtime().Pause());
    EXPECT_EQ(counting.Updates, 2);
    // One line for each of the two Steps: a component that throws isn't switched off but is called
    // again in the next frame.
    EXPECT_EQ(rt.Log().Count("unhandled error: Engine::Error: update broke"), 2u);
    EXPECT_EQ(rt.Log().Count("unhandled error: Engine::Error: pause broke"), 1u);
}

} // namespace
