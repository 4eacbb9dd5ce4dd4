#include "Engine/Core/Time.h"

#include "Engine/Core/Error.h"

#include <cstdio>
#include <ctime>

namespace Engine {

namespace {
const Clock* g_clock = nullptr;
const SystemClock& DefaultClock() {
    static SystemClock clock;
    return clock;
}
} // namespace

UtcTime SystemClock::UtcNow() const {
    return std::chrono::system_clock::now();
}

double SystemClock::MonotonicSeconds() const {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void VirtualClock::Advance(double seconds) {
    if (seconds <= 0)
        return;
    _monotonic += seconds;
    _utc += std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(seconds));
}

UtcTime Time::UtcNow() {
    return GetClock().UtcNow();
}
double Time::MonotonicSeconds() {
    return GetClock().MonotonicSeconds();
}
void Time::SetClock(const Clock* clock) {
    g_clock = clock;
}
const Clock& Time::GetClock() {
    return g_clock ? *g_clock : DefaultClock();
}

void Time::BeginFrame(float deltaTime) {
    _deltaTime = deltaTime;
    ++_frameCount;
}

UtcTime ParseUtc(const std::string& text) {
    int y, mo, d, h, mi;
    double s;
    char tail[16] = {0};
    int n = std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%lf%15s", &y, &mo, &d, &h, &mi, &s, tail);
    std::string rest = n == 7 ? tail : "";
    if (n < 6 || !(rest == "Z" || rest == "+00:00" || rest.empty()) || mo < 1 || mo > 12 || d < 1 || d > 31 ||
        h > 23 || mi > 59 || s < 0 || s >= 61)
        throw Error("malformed UTC time: " + text);
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = 0;
    auto whole = std::chrono::system_clock::from_time_t(timegm(&tm));
    return whole +
           std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(s));
}

std::string FormatUtc(UtcTime time) {
    std::time_t t = std::chrono::system_clock::to_time_t(time);
    if (std::chrono::system_clock::from_time_t(t) > time)
        --t; // to_time_t may round; we want the second that has begun
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

std::string FormatDate(UtcTime time) {
    return FormatUtc(time).substr(0, 10);
}

} // namespace Engine
