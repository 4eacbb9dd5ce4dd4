/*
 * Gives the data tests their frame loop, service setup and small helpers for logs, files, ports
 * and compressed bodies. A test creates its services on the fixture's runtime, starts a task and
 * lets Drive step frames until it ends, switching between waiting for the network and plain
 * frames. HTTP client settings outlive a single test, so the fixture's destructor resets them.
 */
#include "tests/data/DataTest.h"

#include "Code/Services/Boot.h"
#include "Code/Services/CMP/CmpService.h"
#include "Code/Services/Environment/EnvironmentService.h"
#include "Code/Services/Platform/PlatformAuthentication.h"
#include "Code/Services/Platform/PlatformServices.h"
#include "Engine/Core/Time.h"
#include "Engine/Net/HttpClient.h"

#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

namespace Tests::Data {

using namespace Code::Services;

bool Drive(Engine::HeadlessRuntime& runtime, const std::function<bool()>& done, double maxFrameSeconds) {
    const double start = Engine::Time::MonotonicSeconds();
    // Frames with requests in flight add only 0.0001 s each, so a 5 s budget would take 50,000 of
    // them; this real-time limit ends a request that never finishes.
    const auto realDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (Engine::Time::MonotonicSeconds() - start >= maxFrameSeconds ||
            std::chrono::steady_clock::now() > realDeadline)
            return done();
        if (Engine::Net::HttpClient::ActiveRequestCount() > 0) {
            Engine::Net::HttpClient::WaitForActivity(20);
            runtime.Step(0.0001f);
        } else {
            runtime.Step();
        }
    }
    return true;
}

size_t CountLinesStartingWith(const Engine::CaptureLogSink& log, const std::string& prefix) {
    // Searching backwards from position 0 can match only at the start of the line; the comparison
    // adds 1 or 0.
    size_t n = 0;
    for (const auto& line : log.Lines())
        n += line.rfind(prefix, 0) == 0;
    return n;
}

int ClosedLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    // The port was left at zero, which lets the system choose a free one; getsockname reads back
    // which it was.
    socklen_t len = sizeof(addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd); // bound once, never listened on
    return ntohs(addr.sin_port);
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a missing folder gives an empty loop instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file())
            names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so sorting makes comparisons repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

DataTest::~DataTest() {
    Engine::Net::HttpClient::ResetSettings();
}

void DataTest::CreateServices() {
    ServiceSingleton<Environment::EnvironmentService>::Create();
    ServiceSingleton<CMP::CmpService>::Create();
    ServiceSingleton<Platform::PlatformServices>::Create();
    ServiceSingleton<Platform::PlatformAuthentication>::Create();
    ServiceSingleton<Authentication::AuthenticationService>::CreateAs<FakeAuthentication>();
    Boot::BootServices(); // the rest, in boot order
}

std::string Compress(const std::string& text, bool gzip) {
    z_stream z{};
    // Window bits of 15 give the zlib wrapper; adding 16 makes 31, which selects gzip.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 31 : 15, 8, Z_DEFAULT_STRATEGY);
    // Room for the worst case lets one Z_FINISH call write everything; the string is cut to the
    // real length afterwards.
    std::string out(deflateBound(&z, text.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

} // namespace Tests::Data
