#include "Server/Attribution/AttributionService.h"

#include "Server/Http/HttpJson.h"
#include "Server/Time/GameCalendar.h"

namespace Server {

namespace {

constexpr std::size_t MaxFieldLength = 256;

} // namespace

AttributionService::AttributionService(Database& database, const ServerClock& clock,
                                       std::set<std::string> developerKeys)
    : _database(database), _clock(clock), _developerKeys(std::move(developerKeys)) {
    _database.ExecuteScript(R"(
        CREATE TABLE IF NOT EXISTS attribution_events (
            id INTEGER PRIMARY KEY AUTOINCREMENT,
            app_id TEXT NOT NULL,
            device_id TEXT NOT NULL,
            event_name TEXT NOT NULL,
            event_time TEXT NOT NULL,
            received_at TEXT NOT NULL);
        CREATE INDEX IF NOT EXISTS attribution_events_by_app ON attribution_events(app_id, id);
    )");
}

void AttributionService::Handle(const HttpRequest& req, HttpResponse& res) {
    if (req.path != "/v1/events") {
        HttpJson::Error(res, 404, "not found");
    } else if (req.method == "POST") {
        Record(req, res);
    } else if (req.method == "GET") {
        List(req, res);
    } else {
        HttpJson::Error(res, 405, "method not allowed");
    }
}

void AttributionService::Record(const HttpRequest& req, HttpResponse& res) {
    auto event = HttpJson::ParseObject(req.body);
    if (!event) {
        HttpJson::Error(res, 400, "the event must be a JSON object");
        return;
    }
    auto developerKey = HttpJson::StringMember(*event, "devKey");
    if (!developerKey || !_developerKeys.contains(*developerKey)) {
        HttpJson::Error(res, 403, "unknown developer key");
        return;
    }
    std::string fields[4];
    const char* names[4] = {"appId", "deviceId", "eventName", "eventTime"};
    for (int i = 0; i < 4; ++i) {
        auto value = HttpJson::StringMember(*event, names[i]);
        if (!value || value->empty() || value->size() > MaxFieldLength) {
            HttpJson::Error(res, 400, std::string("missing or invalid ") + names[i]);
            return;
        }
        fields[i] = *value;
    }
    if (!GameCalendar::ParseDateTime(fields[3])) {
        HttpJson::Error(res, 400, "eventTime must be an ISO-8601 date-time");
        return;
    }
    _database.Execute(
        "INSERT INTO attribution_events (app_id, device_id, event_name, event_time, received_at) "
        "VALUES (?, ?, ?, ?, ?)",
        {fields[0], fields[1], fields[2], fields[3], GameCalendar::FormatDateTime(_clock.Now())});
    HttpJson::Send(res, 200, {{"status", "ok"}});
}

void AttributionService::List(const HttpRequest& req, HttpResponse& res) {
    std::string appId = req.get_param_value("appId");
    if (appId.empty()) {
        HttpJson::Error(res, 400, "appId is required");
        return;
    }
    auto rows = _database.Query("SELECT app_id, device_id, event_name, event_time, received_at "
                                "FROM attribution_events WHERE app_id = ? ORDER BY id",
                                {appId});
    nlohmann::json events = nlohmann::json::array();
    for (const auto& row : rows) {
        events.push_back({{"appId", Database::Text(row[0])},
                          {"deviceId", Database::Text(row[1])},
                          {"eventName", Database::Text(row[2])},
                          {"eventTime", Database::Text(row[3])},
                          {"receivedAt", Database::Text(row[4])}});
    }
    HttpJson::Send(res, 200, {{"events", events}});
}

} // namespace Server
