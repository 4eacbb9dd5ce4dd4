/*
 * Sets up the process-wide state that a test of the game needs, runs a headless runtime on top of
 * it, and takes both down again. The configuration, the log sink and the resets come before the
 * runtime is created, so it starts from a known state. Because that state belongs to the process,
 * two of these objects must not be alive at the same time.
 */
#include "tests/support/TestRuntime.h"

#include "Code/Services/Boot.h"
#include "Code/UI/Library/ScreenPresence.h"
#include "Engine/Core/Configuration.h"
#include "Engine/Core/Files.h"
#include "Plugins/Desktop/DesktopPlugins.h"
#include "Sdk/Consent/ConsentManager.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace Tests {

std::string MakeTempDir(const std::string& prefix) {
    // mkdtemp replaces the six X in place, so this string is first the pattern and then the path
    // of the new folder.
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    // With a missing or empty file nothing is inserted and the stream is marked as failed, but
    // str() still returns an empty string.
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

namespace {
std::string WithPrivacySettings(const std::string& profileJson) {
    // With exceptions turned off, broken JSON gives a discarded value, which is no object, and the
    // text is passed on unchanged.
    auto profile = nlohmann::json::parse(profileJson, nullptr, false);
    if (!profile.is_object())
        return profileJson; // a test of a broken profile
    const auto privacy = nlohmann::json::parse(TestRuntime::PrivacyJson);
    // Merges whole top-level keys: a profile with its own "consent" keeps it as it is and gains
    // only "privacy".
    for (auto& [key, value] : privacy.items())
        if (!profile.contains(key))
            profile[key] = value;
    return profile.dump();
}
} // namespace

TestRuntime::TestRuntime(const std::string& profileJson, Engine::UtcTime start)
    : _dataPath(MakeTempDir("tessary-test")), _log(std::make_shared<Engine::CaptureLogSink>()) {
    Engine::Configuration::LoadFromText("test", WithPrivacySettings(profileJson));
    Engine::Debug::AddSink(_log);
    Plugins::Desktop::DesktopPlugins::Register();
    Plugins::Desktop::DesktopPlugins::ClearRecords();
    Code::Services::Boot::Reset();
    Sdk::Consent::ConsentManager::Reset();
    Code::UI::Library::ScreenPresence::Clear();
    Engine::HeadlessRuntime::Options options;
    options.DataPath = _dataPath;
    options.StartUtc = start;
    _runtime = std::make_unique<Engine::HeadlessRuntime>(options);
}

void TestRuntime::Finish(const Engine::Task<void>& task) {
    // Measured on the real clock, since the virtual one hardly moves: 10,000 steps of 0.0001 s
    // make one virtual second.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!task.IsCompleted() && std::chrono::steady_clock::now() < deadline)
        _runtime->Step(0.0001f);
    // Asks the task again rather than the clock, because it may have ended in the last step before
    // the deadline.
    if (!task.IsCompleted())
        throw std::runtime_error("the task did not finish within 30 s");
    task.GetResult();
}

TestRuntime::~TestRuntime() {
    Code::Services::Boot::Reset();
    Sdk::Consent::ConsentManager::Reset();
    // The runtime goes before the log sink, so what it logs while closing is still captured, and
    // before the folder it works in is deleted.
    _runtime.reset();
    Engine::Debug::RemoveSink(_log);
    Engine::Files::WaitForWrites(30'000); // the file worker may still be writing into the folder
    Engine::Files::DeleteDirectory(_dataPath);
}

} // namespace Tests
