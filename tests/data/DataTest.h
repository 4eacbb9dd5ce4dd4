#pragma once
// What the data tests share: an HTTPS test server for the test domain, a headless runtime on a virtual
// clock whose profile trusts and routes to it, a stand-in for the authentication service, and a frame
// driver that lets real network time pass without moving the virtual clock.
#include "Code/Services/Authentication/AuthenticationService.h"
#include "Engine/Core/Debug.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/Task.h"
#include "tests/data/HttpsTestServer.h"
#include "tests/support/TestRuntime.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace Tests::Data {

// Answers the token getters from fields; counts the calls in order.
class FakeAuthentication : public Code::Services::Authentication::AuthenticationService {
public:
    static inline std::string TokenType = "Bearer";
    static inline std::string IdToken = "test-id-token";
    static inline std::vector<std::string> Calls;

    Engine::Task<std::string> GetTokenType() override {
        Calls.push_back("GetTokenType");
        return Engine::Task<std::string>::FromResult(TokenType);
    }
    Engine::Task<std::string> GetIdToken() override {
        Calls.push_back("GetIdToken");
        return Engine::Task<std::string>::FromResult(IdToken);
    }
    static void Reset() {
        TokenType = "Bearer";
        IdToken = "test-id-token";
        Calls.clear();
    }
};

// Steps frames until done() holds or maxFrameSeconds of frame time have passed. While requests are in
// flight each frame waits (in real time) for the network and takes almost no frame time, so the virtual
// clock measures only the game's own waits.
bool Drive(Engine::HeadlessRuntime& runtime, const std::function<bool()>& done, double maxFrameSeconds);
// Steps frames until the task has ended.
template <typename T>
bool DriveUntilDone(Engine::HeadlessRuntime& runtime, const Engine::Task<T>& task,
                    double maxFrameSeconds = 5) {
    return Drive(
        runtime, [&] { return task.IsCompleted(); }, maxFrameSeconds);
}

// The message of a finished task's error (empty when it did not fail).
template <typename T> std::string ErrorOf(const Engine::Task<T>& task) {
    return task.IsFaulted() ? Engine::ErrorMessage(task.Exception()) : std::string();
}

// How many log lines begin with prefix.
size_t CountLinesStartingWith(const Engine::CaptureLogSink& log, const std::string& prefix);

// A loopback port that nobody listens on: connections to it are refused at once.
int ClosedLoopbackPort();

// Files (not folders) under a folder, as names; empty when the folder is missing.
std::vector<std::string> FilesIn(const std::string& folder);

// text as a gzip member (gzip) or as the zlib stream that HTTP calls deflate.
std::string Compress(const std::string& text, bool gzip);

class DataTest : public ::testing::Test {
protected:
    DataTest() { FakeAuthentication::Reset(); }
    ~DataTest() override;

    // Creates every service of the boot tree in the test's scene, with the authentication stand-in.
    void CreateServices();
    std::vector<std::string> ErrorLines() { return rt.Log().Lines(Engine::LogLevel::Error); }
    std::vector<std::string> InfoLines() { return rt.Log().Lines(Engine::LogLevel::Info); }
    size_t CountLines(const std::string& prefix) { return CountLinesStartingWith(rt.Log(), prefix); }

    std::string SelectionHost() const { return std::string("selection.") + HttpsTestServer::Domain; }
    std::string PuzzleHost() const { return std::string("puzzle.") + HttpsTestServer::Domain; }

    HttpsTestServer server;
    Tests::TestRuntime rt{server.Profile()};
};

} // namespace Tests::Data
