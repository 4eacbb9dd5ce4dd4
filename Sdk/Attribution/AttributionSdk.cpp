/*
 * Queues named events and posts them as JSON to the collector, one at a time and oldest first.
 * InitSdk prepares the state and registers Pump with the frame loop; once Start has run, Pump
 * launches SendFirst when nothing is in flight and no retry wait is running. SendFirst then
 * removes the front event, drops it or leaves it for another try. _generation ties a request to
 * its queue: Stop(true) and Reset raise it, and a reply carrying an old number is ignored.
 */
#include "Sdk/Attribution/AttributionSdk.h"

#include "Engine/Core/Application.h"
#include "Engine/Core/Configuration.h"
#include "Engine/Core/DamagedFile.h"
#include "Engine/Core/Debug.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/Files.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Scheduler.h"
#include "Engine/Core/Time.h"
#include "Engine/Net/HttpClient.h"

#include <nlohmann/json.hpp>

namespace Sdk::Attribution {

namespace {

constexpr size_t DeviceIdBytes = 16;
constexpr size_t DeviceIdHexDigits = 2 * DeviceIdBytes;

bool IsDeviceId(const std::string& id) {
    return id.size() == DeviceIdHexDigits &&
           id.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

// Reuses the stored id if it is well formed; otherwise 16 random bytes become 32 hexadecimal
// digits, written so that the next run finds the same id.
std::string LoadOrMakeDeviceId() {
    const std::string path = Engine::Application::PersistentDataPath() + "/" + AttributionSdk::DeviceIdFile;
    if (Engine::Files::Exists(path)) {
        auto id = Engine::Files::ReadAllText(path);
        if (IsDeviceId(id))
            return id;
        // Its bytes would travel in every event; a new id is made and the old bytes kept aside.
        Engine::DamagedFile::SetAside(path, "not a device id of " + std::to_string(DeviceIdHexDigits) +
                                                " hexadecimal digits");
    }
    auto id = Engine::SecureRandom::Hex(DeviceIdBytes);
    Engine::Files::CreateDirectory(Engine::Application::PersistentDataPath() + "/attribution");
    Engine::Files::WriteAllText(path, id);
    return id;
}

// Tells whether sending again is pointless: 404 is a refusal, while 408 (timeout) and 429 (too
// many requests) may pass later and are retried like a 500.
bool IsRefusal(int status) {
    return status >= 400 && status < 500 && status != 408 && status != 429;
}

} // namespace

AttributionSdk& AttributionSdk::Instance() {
    static AttributionSdk sdk;
    return sdk;
}

void AttributionSdk::InitSdk(const std::string& developerKey, const std::string& appId) {
    // Comes first so that a second InitSdk removes the earlier pump instead of leaving two
    // running.
    Reset();
    _collector = Engine::Configuration::GetString("attribution.collector");
    // SendFirst appends "/v1/events", so slashes at the end of the setting would be doubled.
    while (!_collector.empty() && _collector.back() == '/')
        _collector.pop_back();
    _deviceId = LoadOrMakeDeviceId();
    _developerKey = developerKey;
    _appId = appId;
    _initialized = true;
    _pump = Engine::Scheduler::AddFramePump([this] { Pump(); });
}

void AttributionSdk::Start() {
    if (!_initialized)
        throw Engine::Error("attribution sdk is not initialized.");
    _started = true;
}

void AttributionSdk::Stop(bool shouldStop) {
    if (shouldStop)
        Engine::Debug::Log("[attribution] stopped.");
    _stopped = shouldStop;
    if (_stopped) {
        _queue.clear();
        // Makes the reply to a request in flight stale, so it cannot touch events queued after a
        // later Stop(false).
        ++_generation;
        _sending = false;
    }
}

void AttributionSdk::SendEvent(const std::string& eventName) {
    // Before InitSdk or while stopped, the event is lost rather than queued.
    if (!_initialized || _stopped)
        return;
    _queue.push_back({eventName, Engine::FormatUtc(Engine::Time::UtcNow()), 0});
}

void AttributionSdk::Log(const std::string& tag, const std::string& text) {
    Engine::Debug::Log("[attribution] " + tag + ":" + text);
}

void AttributionSdk::Reset() {
    if (_pump)
        Engine::Scheduler::RemoveFramePump(_pump);
    _pump = 0;
    _queue.clear();
    ++_generation;
    _initialized = _started = _stopped = _sending = false;
    _nextTryAt = 0;
    _developerKey.clear();
}

void AttributionSdk::Pump() {
    if (!_started || _stopped || _sending || _queue.empty() || Engine::Time::MonotonicSeconds() < _nextTryAt)
        return;
    _sending = true;
    _send = SendFirst();
}

Engine::Task<void> AttributionSdk::SendFirst() {
    const auto generation = _generation;
    auto& event = _queue.front();
    // Counted before sending, so a try without an answer counts too: with MaxTries at 3, the third
    // failure finds Tries at 3 and the event is dropped.
    ++event.Tries;
    nlohmann::json body = {{"appId", _appId},
                           {"devKey", _developerKey},
                           {"deviceId", _deviceId},
                           {"eventName", event.Name},
                           {"eventTime", event.Time}};
    int status = 0;
    try {
        Engine::Net::HttpClient http;
        Engine::Net::HttpContent content{body.dump(), "application/json", ""};
        std::string url = _collector + "/v1/events";
        auto response = co_await http.PostAsync(std::move(url), std::move(content));
        status = response.StatusCode;
    } catch (const std::exception&) {
        status = 0; // no answer: tried again below
    }
    // The queue may have been cleared during the wait, so neither the event reference nor _sending
    // may be touched before this check.
    if (generation != _generation)
        co_return;
    _sending = false;
    if (status != 0) {
        AttributionRequestResponseEventArgs data(status);
        RequestResponse.Invoke(this, data);
    }
    // A RequestResponse handler may have called Stop(true) or Reset, which empty the queue;
    // front() below needs an event.
    if (generation != _generation || _queue.empty())
        co_return;
    if (status >= 200 && status < 300) {
        _queue.pop_front();
    } else if (IsRefusal(status)) {
        Drop("the collector refused it with status " + std::to_string(status));
    } else if (_queue.front().Tries >= MaxTries) {
        Drop("no success after " + std::to_string(MaxTries) + " tries");
    } else {
        // The event stays at the front, so the wait holds back the whole queue and keeps its
        // order.
        _nextTryAt = Engine::Time::MonotonicSeconds() + RetrySeconds;
    }
}

void AttributionSdk::Drop(const std::string& why) {
    Engine::Debug::LogError("[attribution] event " + _queue.front().Name + " dropped: " + why + ".");
    _queue.pop_front();
}

} // namespace Sdk::Attribution
