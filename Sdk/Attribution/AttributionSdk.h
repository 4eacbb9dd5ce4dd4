#pragma once
// AttributionSdk: reports install and in-app events to the attribution collector. The module's entry.
//
// - InitSdk(developer key, app id) reads the collector's address from the configuration profile
//   ("attribution.collector") and the device id from the data folder ("attribution/device-id", made
//   on first use). Nothing is sent before Start; events sent before it wait for it.
// - SendEvent queues the event; the queue is sent on the frame loop, one request at a time
//   (POST <collector>/v1/events), so no frame ever waits for the network. Every answer raises
//   RequestResponse with its status code. An event the collector refuses (4xx) is dropped at once,
//   one that fails otherwise is tried again after RetrySeconds, and dropped after MaxTries; each drop
//   writes a log line.
// - Stop(true) stops it for the rest of the run and forgets queued events; Stop(false) resumes.
// - Log(tag, text) writes the SDK's own log line "[attribution] <tag>:<text>". The developer key is
//   never logged.
#include "Engine/Core/Event.h"
#include "Engine/Core/Task.h"

#include <cstdint>
#include <deque>
#include <string>

namespace Sdk::Attribution {

class AttributionSdk;

// Data of the SDK's notifications.
class AttributionEventArgs {
public:
    virtual ~AttributionEventArgs() = default;
};

class AttributionRequestResponseEventArgs : public AttributionEventArgs {
public:
    explicit AttributionRequestResponseEventArgs(int statusCode) : StatusCode(statusCode) {}
    int StatusCode;
};

class AttributionSdk {
public:
    static constexpr int MaxTries = 3;
    static constexpr double RetrySeconds = 5.0;
    static constexpr const char* DeviceIdFile = "attribution/device-id";

    static AttributionSdk& Instance();

    // Throws Engine::Error when the collector address is not configured.
    void InitSdk(const std::string& developerKey, const std::string& appId);
    void Start();
    void Stop(bool shouldStop);
    bool IsStopped() const { return _stopped; }
    bool IsInitialized() const { return _initialized; }
    void SendEvent(const std::string& eventName);
    void Log(const std::string& tag, const std::string& text);

    // (sender, data): the status code of every answer of the collector.
    Engine::Event<AttributionSdk*, const AttributionEventArgs&> RequestResponse;

    // Events waiting to be sent.
    size_t PendingEventCount() const { return _queue.size(); }
    // Forgets everything (a new run in the same process).
    void Reset();

private:
    struct PendingEvent {
        std::string Name;
        std::string Time; // when it happened, ISO-8601 UTC
        int Tries = 0;
    };

    void Pump();
    Engine::Task<void> SendFirst();
    void Drop(const std::string& why);

    std::string _developerKey;
    std::string _appId;
    std::string _collector;
    std::string _deviceId;
    bool _initialized = false;
    bool _started = false;
    bool _stopped = false;
    bool _sending = false;
    double _nextTryAt = 0;         // monotonic seconds
    std::uint64_t _generation = 0; // a reply of an older run finds the queue it belonged to gone
    std::uint64_t _pump = 0;
    std::deque<PendingEvent> _queue;
    Engine::Task<void> _send; // the request in flight; kept so that it is nobody's discarded task
};

} // namespace Sdk::Attribution
