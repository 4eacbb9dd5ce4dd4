/*
 * Sets up what a sign-in test needs and collects the embedded backend's request lines. The
 * constructor grants both consents and subscribes to the sign-in events; a test then starts the
 * backend, if it needs one, and runs the services' boot steps. The backend's log feeds the shared
 * line collector through Add, and reading or clearing the collector first flushes that log. The
 * destructor undoes the subscriptions, because the events are static and outlive one test.
 */
#include "tests/signin/SignInTest.h"

#include "Code/Services/Attribution/AttributionService.h"
#include "Code/Services/Authentication/AuthenticationService.h"
#include "Code/Services/Boot.h"
#include "Code/Services/Environment/EnvironmentService.h"
#include "Code/Services/Platform/PlatformAuthentication.h"
#include "Code/Services/Platform/PlatformServices.h"
#include "Engine/Core/Time.h"
#include "Sdk/Attribution/AttributionSdk.h"

#include <filesystem>

namespace Tests::SignIn {

using namespace Code::Services;

std::string LocalProfile() {
    return R"({
      "environment": "development",
      "backend": { "domain": "tessary.localhost" },
      "userPool": { "clientId": "tessarylocaldev00client001", "region": "eu-west-1",
                    "endpoint": "https://userpool.tessary.localhost/" },
      "platform": { "identityEndpoint": "https://identity.tessary.localhost", "consentTemplateId": "hK3mP9-xA" },
      "attribution": { "collector": "https://attribution.tessary.localhost", "devKey": "TessaryLocalDevKey001",
                       "appId": "gs.tavik.tessary", "consentTemplateId": "Rt_7wQ2nB" }
    })";
}

void RequestLines::Add(const std::string& line) {
    std::lock_guard guard(_mutex);
    _lines.push_back(line);
}

std::vector<std::string> RequestLines::All() const {
    // Flushing comes before locking: the lines it waits for arrive through Add, which takes the
    // same mutex, so a flush under the lock could wait for good.
    if (Flush)
        Flush();
    std::lock_guard guard(_mutex);
    return _lines;
}

size_t RequestLines::Count(const std::string& label) const {
    if (Flush)
        Flush();
    std::lock_guard guard(_mutex);
    size_t n = 0;
    for (const auto& line : _lines) {
        auto host = line.find(' ');
        // For "GET userpool.tessary.localhost ..." the space is at 3, so nine characters from 4
        // are compared with "userpool.". The dot keeps a label from matching a longer one that
        // starts alike; a line without a space counts as 0.
        n += host != std::string::npos && line.compare(host + 1, label.size() + 1, label + ".") == 0;
    }
    return n;
}

void RequestLines::Clear() {
    if (Flush)
        Flush();
    std::lock_guard guard(_mutex);
    _lines.clear();
}

SignInTest::SignInTest() {
    // Both consent fields are static, so they are set anew here lest one test's answers carry over
    // to the next.
    FakeConsent::Granted = {{PlatformTemplate, true}, {AttributionTemplate, true}};
    FakeConsent::OptedOut = false;
    _signedInToken = Authentication::AuthenticationService::SignedIn.Add([this] {
        ++signedIn;
        authEvents.push_back("SignedIn");
    });
    _signedUpToken = Authentication::AuthenticationService::SignedUp.Add([this] {
        ++signedUp;
        authEvents.push_back("SignedUp");
    });
}

SignInTest::~SignInTest() {
    Authentication::AuthenticationService::SignedIn.Remove(_signedInToken);
    Authentication::AuthenticationService::SignedUp.Remove(_signedUpToken);
    Sdk::Attribution::AttributionSdk::Instance().Reset();
    // Ends the backend while the other members still exist, and leaves the pointer null for the
    // Flush callback to see.
    backend.reset();
}

namespace {
// A backend's first start makes its CA, certificate and signing keys, which takes most of a second.
// They are made once per build folder (test programs run one case each, many at a time) and every
// backend gets a copy; its store stays its own.
std::filesystem::path PreparedKeys() {
    const std::filesystem::path folder = TESSARY_TEST_KEYS_DIR;
    // The folder comes into being through the rename below, whole, so finding it means that its
    // keys are complete.
    if (std::filesystem::exists(folder))
        return folder;
    const std::filesystem::path making = Tests::MakeTempDir("tessary-keys");
    auto options = App::EmbeddedBackend::OptionsFor(making.string());
    options.DataFolder = making;
    options.Log = [](const std::string&) {};
    {
        // The block destroys this backend before the rename, so that it no longer uses the folder
        // when the folder moves.
        Server::LocalBackend backend(options);
        backend.Start();
        backend.Stop();
    }
    std::filesystem::create_directories(folder.parent_path());
    std::error_code lost; // another test program got there first: theirs serves as well
    std::filesystem::rename(making, folder, lost);
    if (lost)
        std::filesystem::remove_all(making);
    return folder;
}

void CopyPreparedKeys(const std::filesystem::path& dataFolder) {
    std::filesystem::create_directories(dataFolder);
    // Directories and .pem files are copied; other top-level files stay behind.
    for (const auto& entry : std::filesystem::directory_iterator(PreparedKeys()))
        if (entry.is_directory() || entry.path().extension() == ".pem")
            std::filesystem::copy(entry.path(), dataFolder / entry.path().filename(),
                                  std::filesystem::copy_options::recursive);
}
} // namespace

void SignInTest::StartBackend(const std::function<void(Server::LocalBackendOptions&)>& adjust) {
    auto options = App::EmbeddedBackend::OptionsFor(rt.DataPath());
    // A data folder that already exists is kept, so a second start in the same test goes on with
    // the first one's data.
    if (!std::filesystem::exists(options.DataFolder))
        CopyPreparedKeys(options.DataFolder);
    // The callback holds a shared pointer of its own, so the collector lives as long as the
    // backend's log function does.
    options.Log = [lines = requests](const std::string& line) { lines->Add(line); };
    if (adjust)
        adjust(options);
    backend = std::make_unique<App::EmbeddedBackend>(std::move(options));
    requests->Flush = [this] {
        if (!backend)
            return;
        try {
            backend->Backend().FlushLog();
        } catch (const std::exception&) {
            // A backend that did not start logged nothing to flush.
        }
    };
}

void SignInTest::CreateServices() {
    ServiceSingleton<Environment::EnvironmentService>::Create();
    ServiceSingleton<CMP::CmpService>::CreateAs<FakeConsent>();
    Boot::BootServices(); // the rest, in boot order
}

void SignInTest::InitializeSignIn(bool withAttribution) {
    CreateServices();
    Await(ServiceSingleton<Environment::EnvironmentService>::Instance()->InitializeService());
    if (withAttribution)
        Await(ServiceSingleton<Attribution::AttributionService>::Instance()->InitializeService());
    Await(ServiceSingleton<Platform::PlatformServices>::Instance()->InitializeService());
    Await(ServiceSingleton<Platform::PlatformAuthentication>::Instance()->InitializeService());
    Await(ServiceSingleton<Authentication::AuthenticationService>::Instance()->InitializeService());
}

void SignInTest::MoveClock(double seconds) {
    rt.Runtime().SetUtc(Engine::Time::UtcNow() +
                        std::chrono::duration_cast<std::chrono::system_clock::duration>(
                            std::chrono::duration<double>(seconds)));
    // Without this the backend would still judge times by the old clock, for instance when a test
    // moves 3600 seconds on to outlive a token.
    if (backend)
        backend->SyncClock();
}

} // namespace Tests::SignIn
