/*
 * Answers time queries through one swappable clock, and turns UTC times into text and back. Time
 * forwards to the clock given to SetClock, or to a built-in system clock when none is set;
 * BeginFrame stores the frame's length and count apart from both. ParseUtc walks its text with one
 * position that Digits and Literal move only on success, and FormatDate cuts its result from
 * FormatUtc's.
 */
#include "Engine/Core/Time.h"

#include "Engine/Core/Error.h"

#include <cstdio>
#include <ctime>

namespace Engine {

namespace {
// Not owned: a clock passed to SetClock must outlive its use here. Null selects DefaultClock.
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
    // The first call fixes the zero point for all instances, so readings start near 0.
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void VirtualClock::Advance(double seconds) {
    // Ignoring zero and negative steps keeps the monotonic clock from going back.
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

namespace {
constexpr const char* ExpectedUtcForm =
    "yyyy-MM-ddTHH:mm:ssZ (seconds may carry a fraction, Z may be +00:00)";

// Reads exactly n ASCII digits at pos.
bool Digits(const std::string& text, size_t& pos, size_t n, int& value) {
    if (pos + n > text.size())
        return false;
    value = 0;
    for (size_t i = 0; i < n; ++i) {
        char c = text[pos + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    pos += n;
    return true;
}

bool Literal(const std::string& text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}
} // namespace

UtcTime ParseUtc(const std::string& text) {
    using namespace std::chrono;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    size_t pos = 0;
    // The chain stops at the first mismatch, so each field needs its exact width: "2024-3-10"
    // fails at the month.
    bool ok = Digits(text, pos, 4, y) && Literal(text, pos, '-') && Digits(text, pos, 2, mo) &&
              Literal(text, pos, '-') && Digits(text, pos, 2, d) && Literal(text, pos, 'T') &&
              Digits(text, pos, 2, h) && Literal(text, pos, ':') && Digits(text, pos, 2, mi) &&
              Literal(text, pos, ':') && Digits(text, pos, 2, s);
    nanoseconds fraction{0};
    if (ok && pos < text.size() && text[pos] == '.') {
        size_t first = ++pos;
        // The first digit is worth 100,000,000 ns: ".25" gives 200,000,000 + 50,000,000. After
        // nine digits scale is 0, so further ones are accepted but add nothing.
        long long scale = 100000000;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            fraction += nanoseconds((text[pos] - '0') * scale);
            scale /= 10;
            ++pos;
        }
        ok = pos > first;
    }
    const std::string zone = ok ? text.substr(pos) : "";
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // The zone must be all that is left, so trailing text is refused; so is a leap second written
    // as 60.
    if (!ok || !(zone == "Z" || zone == "+00:00") || !date.ok() || h > 23 || mi > 59 || s > 59)
        throw Error("malformed UTC time: \"" + text + "\"; expected " + ExpectedUtcForm);
    auto at = sys_days(date) + hours(h) + minutes(mi) + seconds(s);
    return time_point_cast<system_clock::duration>(at) + duration_cast<system_clock::duration>(fraction);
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
    // The first ten characters are the date: "2024-03-10T04:59:59Z" gives "2024-03-10".
    return FormatUtc(time).substr(0, 10);
}

} // namespace Engine
