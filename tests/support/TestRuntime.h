#pragma once
// A headless runtime for one test: a fresh temporary data folder, a virtual clock, a captured log, the
// desktop plug-in stand-ins, and a configuration profile given as text. The game's process-wide state
// (the boot, the consent client, the plug-ins' records, which screens are on screen) starts afresh.
// Everything is torn down after.
#include "Engine/Core/Debug.h"
#include "Engine/Core/Task.h"
#include "Engine/Runtime/HeadlessRuntime.h"

#include <memory>
#include <string>

namespace Tests {

class TestRuntime {
public:
    static constexpr const char* DefaultProfileJson =
        R"({"environment":"test","backend":{"domain":"tessary.test"},"userPool":{"clientId":"abcdefghijklmnopqrstuvwxyz"},"share":{"link":"https://tessary.test/get"}})";
    // The default profile whose platform sign-in asks for the consent service "Player sign-in" of
    // PrivacyJson: a boot with the privacy answers seeded gets past the sign-in's consent.
    static constexpr const char* SignInProfileJson =
        R"({"environment":"test","backend":{"domain":"tessary.test"},"userPool":{"clientId":"abcdefghijklmnopqrstuvwxyz"},"share":{"link":"https://tessary.test/get"},"platform":{"consentTemplateId":"hK3mP9-xA"}})";
    // Added to every profile that has none of its own: the legal pages and the consent services.
    static constexpr const char* PrivacyJson =
        R"({"privacy":{"termsUrl":"https://tessary.test/terms/","privacyUrl":"https://tessary.test/privacy/"},)"
        R"("consent":{"services":[)"
        R"({"templateId":"hK3mP9-xA","name":"Player sign-in","purpose":"Signs you in without an account."},)"
        R"({"templateId":"Rt_7wQ2nB","name":"Install attribution","purpose":"Tells which ads brought you."}]}})";

    explicit TestRuntime(const std::string& profileJson = DefaultProfileJson,
                         Engine::UtcTime start = std::chrono::system_clock::now());
    ~TestRuntime();

    Engine::HeadlessRuntime& Runtime() { return *_runtime; }
    Engine::Scene& Scene() { return _runtime->GetScene(); }
    Engine::CaptureLogSink& Log() { return *_log; }
    const std::string& DataPath() const { return _dataPath; }
    // Steps short frames until the task has ended (a frame waits for the files asked for to be written;
    // at most 30 s), and rethrows its error.
    void Finish(const Engine::Task<void>& task);

private:
    std::string _dataPath;
    std::shared_ptr<Engine::CaptureLogSink> _log;
    std::unique_ptr<Engine::HeadlessRuntime> _runtime;
};

// A fresh empty folder under the system's temporary folder, removed by the caller.
std::string MakeTempDir(const std::string& prefix);
// Every byte of a file; empty when there is none.
std::string ReadBytes(const std::string& path);

} // namespace Tests
