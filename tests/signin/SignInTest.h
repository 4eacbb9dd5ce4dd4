#pragma once
// What the sign-in tests share: a consent stand-in, a headless runtime on a virtual clock with the
// local profile, the embedded backend on that clock (its request lines captured), and helpers to run
// the sign-in services' boot steps and count the backend's requests by host.
#include "App/EmbeddedBackend.h"
#include "Code/Services/CMP/CmpService.h"
#include "Engine/Core/Task.h"
#include "tests/data/DataTest.h"
#include "tests/support/TestRuntime.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Tests::SignIn {

// Consents by template id and the opt-out of selling and sharing, set by the test; ShowPrivacySettings
// applies the answer as the dialog would.
class FakeConsent : public Code::Services::CMP::CmpService {
public:
    static inline std::map<std::string, bool> Granted;
    static inline bool OptedOut = false;
    bool OptedDoNotSell() const override { return OptedOut; }
    bool IsInitialized() const override { return true; }
    bool HasConsent(const std::string& templateId) const override {
        auto it = Granted.find(templateId);
        return it != Granted.end() && it->second;
    }
    void ShowPrivacySettings() override { ConsentsChanged.Invoke(); }
};

constexpr const char* PlatformTemplate = "hK3mP9-xA";
constexpr const char* AttributionTemplate = "Rt_7wQ2nB";
constexpr const char* AppId = "gs.tavik.tessary";

// The local profile (without the embedded flag: the fixture starts the backend itself).
std::string LocalProfile();

// The backend's request lines ("METHOD host path status time"), collected from its log thread;
// reading them first waits for the lines logged so far (Flush).
class RequestLines {
public:
    std::function<void()> Flush;

    void Add(const std::string& line);
    std::vector<std::string> All() const;
    // Lines whose host starts with label + "." ("userpool", "identity", ...).
    size_t Count(const std::string& label) const;
    void Clear();

private:
    mutable std::mutex _mutex;
    std::vector<std::string> _lines;
};

class SignInTest : public ::testing::Test {
protected:
    SignInTest();
    ~SignInTest() override;

    // Starts the embedded backend; adjust sets its options (token lifetimes) first.
    void StartBackend(const std::function<void(Server::LocalBackendOptions&)>& adjust = {});
    // Creates every service of the boot tree with the consent stand-in.
    void CreateServices();
    // Runs the boot steps of Environment, Platform services and sign-in, Authentication (and Attribution).
    void InitializeSignIn(bool withAttribution = false);

    // Frames until the task ends (real network time passes, frame time hardly).
    template <typename T> T Await(const Engine::Task<T>& task) {
        EXPECT_TRUE(Tests::Data::DriveUntilDone(rt.Runtime(), task, 30)) << "task did not finish";
        return task.GetResult();
    }
    void Await(const Engine::Task<void>& task) {
        EXPECT_TRUE(Tests::Data::DriveUntilDone(rt.Runtime(), task, 30)) << "task did not finish";
        task.GetResult();
    }
    // Moves the wall clock (and the backend's) by seconds, without frame time.
    void MoveClock(double seconds);
    // Frames until done() or maxSeconds of frame time.
    bool DriveUntil(const std::function<bool()>& done, double maxSeconds = 30) {
        return Tests::Data::Drive(rt.Runtime(), done, maxSeconds);
    }
    size_t CountLog(const std::string& text) { return rt.Log().Count(text); }

    Tests::TestRuntime rt{LocalProfile()};
    std::shared_ptr<RequestLines> requests = std::make_shared<RequestLines>();
    std::unique_ptr<App::EmbeddedBackend> backend;
    int signedIn = 0;
    int signedUp = 0;
    std::vector<std::string> authEvents; // "SignedUp", "SignedIn" in the order raised

private:
    Engine::ListenerToken _signedInToken{}, _signedUpToken{};
};

} // namespace Tests::SignIn
