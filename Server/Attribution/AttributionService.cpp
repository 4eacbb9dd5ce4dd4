/*
 * Stores in-app events in a database table and pages through them over HTTP. Handle sends a POST
 * to Record, which checks the event, inserts it and trims the app's oldest rows, and a GET to
 * List, which reads rows in id order. The row id does three jobs: it gives the order of arrival,
 * marks the trimming boundary and serves as the page token.
 */
#include "Server/Attribution/AttributionService.h"

#include "Server/Http/HttpJson.h"
#include "Server/Time/GameCalendar.h"

#include <algorithm>
#include <optional>

namespace Server {

namespace {

constexpr std::size_t MaxFieldLength = 256;
// Room for the page's own keys and its next token.
constexpr std::size_t PageTail = 64;

// A query parameter that must be a whole number when present; nullopt when it is not one.
std::optional<std::size_t> Count(const HttpRequest& req, const char* name, std::size_t fallback) {
    // An absent parameter takes the fallback, but one that is present and empty is refused below.
    if (req.params.find(name) == req.params.end()) {
        return fallback;
    }
    std::string text = req.get_param_value(name);
    // Eighteen digits make at most 999,999,999,999,999,999, which is below 2^63. So stoull cannot
    // overflow, and the later cast to std::int64_t keeps the value. The digit test also refuses
    // signs and blanks, which stoull would accept.
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(std::stoull(text));
}

} // namespace

// A cap of 0 is raised to 1, since the trimming in Record would otherwise delete the event just
// inserted.
AttributionService::AttributionService(Database& database, const ServerClock& clock,
                                       std::set<std::string> developerKeys, std::size_t maxEventsPerApp)
    : _database(database), _clock(clock), _developerKeys(std::move(developerKeys)),
      _maxEventsPerApp(std::max<std::size_t>(1, maxEventsPerApp)) {
    // AUTOINCREMENT never hands out a deleted row's id again, so a page token stays meaningful
    // after old rows are trimmed.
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
    // The key is checked before the other fields, so a sender without an accepted key gets 403
    // whatever else is wrong with the event.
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
    // Parsing serves only as a check: the text is stored and later listed just as the client wrote
    // it.
    if (!GameCalendar::ParseDateTime(fields[3])) {
        HttpJson::Error(res, 400, "eventTime must be an ISO-8601 date-time");
        return;
    }
    // The insert comes first so that the trimming counts the new row. With a cap of 3 and ids 1 to
    // 4, skipping three from the newest lands on id 1, and rows up to 1 go. Below the cap the
    // subquery gives NULL and nothing is deleted.
    _database.Execute(
        "INSERT INTO attribution_events (app_id, device_id, event_name, event_time, received_at) "
        "VALUES (?, ?, ?, ?, ?)",
        {fields[0], fields[1], fields[2], fields[3], GameCalendar::FormatDateTime(_clock.Now())});
    // The oldest beyond the cap go; the index on (app_id, id) finds the boundary without a scan.
    _database.Execute("DELETE FROM attribution_events WHERE app_id = ? AND id <= (SELECT id FROM "
                      "attribution_events WHERE app_id = ? ORDER BY id DESC LIMIT 1 OFFSET ?)",
                      {fields[0], fields[0], static_cast<std::int64_t>(_maxEventsPerApp)});
    HttpJson::Send(res, 200, {{"status", "ok"}});
}

void AttributionService::List(const HttpRequest& req, HttpResponse& res) {
    std::string appId = req.get_param_value("appId");
    if (appId.empty()) {
        HttpJson::Error(res, 400, "appId is required");
        return;
    }
    auto limit = Count(req, "limit", PageRows);
    auto after = Count(req, "nextToken", 0);
    if (!limit || *limit < 1 || *limit > PageRows) {
        HttpJson::Error(res, 400, "limit must be a number from 1 to 1000");
        return;
    }
    if (!after) {
        HttpJson::Error(res, 400, "nextToken must be one an earlier page gave");
        return;
    }
    // One row more than the limit is requested; its presence shows that another page follows
    // without a second query.
    auto rows =
        _database.Query("SELECT id, app_id, device_id, event_name, event_time, received_at "
                        "FROM attribution_events WHERE app_id = ? AND id > ? ORDER BY id LIMIT ?",
                        {appId, static_cast<std::int64_t>(*after), static_cast<std::int64_t>(*limit + 1)});
    nlohmann::json events = nlohmann::json::array();
    std::size_t bytes = 0;
    std::int64_t last = 0;
    bool more = false;
    for (const auto& row : rows) {
        nlohmann::json event = {{"appId", Database::Text(row[1])},
                                {"deviceId", Database::Text(row[2])},
                                {"eventName", Database::Text(row[3])},
                                {"eventTime", Database::Text(row[4])},
                                {"receivedAt", Database::Text(row[5])}};
        // Each field is at most 256 bytes; escaping may grow one sixfold. The page stays under its bound.
        std::size_t size = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).size() + 1;
        // With limit 2 and three rows, the third stops the loop, and last holds the second row's
        // id. A single event is far smaller than a page, so the first one fits and each page with
        // a token moves the reader forward.
        if (events.size() == *limit || bytes + size > PageBytes - PageTail) {
            more = true;
            break;
        }
        bytes += size;
        last = Database::Integer(row[0]);
        events.push_back(std::move(event));
    }
    nlohmann::json page = {{"events", std::move(events)}};
    // The token is the last id included, and the next query asks for ids above it, so no event is
    // repeated or skipped between pages.
    if (more) {
        page["nextToken"] = std::to_string(last);
    }
    HttpJson::Send(res, 200, page);
}

} // namespace Server
