#pragma once
// Frame time and the two clocks: UTC wall time and a monotonic clock. Both come from one Clock, which
// the headless runtime replaces with a VirtualClock so tests can jump 32 s or across 05:00 UTC at once.
#include <chrono>
#include <cstdint>
#include <string>

namespace Engine {

using UtcTime = std::chrono::system_clock::time_point;

class Clock {
public:
    virtual ~Clock() = default;
    virtual UtcTime UtcNow() const = 0;
    // Seconds since an arbitrary start; never goes back.
    virtual double MonotonicSeconds() const = 0;
};

class SystemClock : public Clock {
public:
    UtcTime UtcNow() const override;
    double MonotonicSeconds() const override;
};

// Time that moves only when told to.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(UtcTime start = std::chrono::system_clock::now()) : _utc(start) {}
    UtcTime UtcNow() const override { return _utc; }
    double MonotonicSeconds() const override { return _monotonic; }
    // Moves both clocks forward.
    void Advance(double seconds);
    // Sets the wall clock (forward or back); the monotonic clock is untouched.
    void SetUtc(UtcTime utc) { _utc = utc; }

private:
    UtcTime _utc;
    double _monotonic = 0;
};

class Time {
public:
    // Seconds the last frame took.
    static float DeltaTime() { return _deltaTime; }
    static std::uint64_t FrameCount() { return _frameCount; }
    static UtcTime UtcNow();
    static double MonotonicSeconds();

    // The runtime's side.
    static void SetClock(const Clock* clock); // nullptr: the system clock
    static const Clock& GetClock();
    static void BeginFrame(float deltaTime);

private:
    static inline float _deltaTime = 0;
    static inline std::uint64_t _frameCount = 0;
};

// "2024-03-10T04:59:59Z" (also with fractional seconds or a +00:00 offset). Anything else, a day the
// calendar lacks (2024-02-30) included, throws Error naming the expected form.
UtcTime ParseUtc(const std::string& iso8601);
std::string FormatUtc(UtcTime time); // "2024-03-10T04:59:59Z"
// The calendar date of a time point, "yyyy-MM-dd".
std::string FormatDate(UtcTime time);

} // namespace Engine
