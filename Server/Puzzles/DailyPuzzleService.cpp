#include "Server/Puzzles/DailyPuzzleService.h"

#include "Server/Http/HttpJson.h"
#include "Server/Time/GameCalendar.h"

namespace Server {

namespace {

// The farthest back a start fills in days that were not published while the backend was not running.
constexpr std::int64_t MaxFillDays = 366;

} // namespace

DailyPuzzleService::DailyPuzzleService(PuzzleGenerator& generator, Database& database,
                                       const ServerClock& clock, const UserPoolService& userPool)
    : _generator(generator), _database(database), _clock(clock), _userPool(userPool) {
    _database.ExecuteScript(R"(
        CREATE TABLE IF NOT EXISTS published_puzzles (
            day INTEGER PRIMARY KEY,
            id TEXT NOT NULL UNIQUE,
            json TEXT NOT NULL
        );
    )");
    for (const Database::Row& row : _database.Query("SELECT day, id, json FROM published_puzzles")) {
        std::int64_t day = Database::Integer(row[0]);
        _days[day] = {Database::Text(row[1]), Database::Text(row[2])};
        _dayOfId[Database::Text(row[1])] = day;
    }
    Publish(GameCalendar::GameDayNumber(_clock.Now()));
}

void DailyPuzzleService::Store(std::int64_t dayNumber) {
    auto planned = _generator.ForDay(dayNumber);
    const std::string& id = planned->Record.Id;
    _database.Execute("INSERT OR IGNORE INTO published_puzzles (day, id, json) VALUES (?, ?, ?)",
                      {dayNumber, id, planned->Json});
    _days[dayNumber] = {id, planned->Json};
    _dayOfId[id] = dayNumber;
}

DailyPuzzleService::Published DailyPuzzleService::Publish(std::int64_t dayNumber) {
    {
        std::shared_lock lock(_mutex);
        auto found = _days.find(dayNumber);
        if (found != _days.end()) {
            return found->second;
        }
    }
    std::unique_lock lock(_mutex);
    // The days between the last published one and this one were days too, while nobody asked.
    auto before = _days.lower_bound(dayNumber);
    std::int64_t from = dayNumber;
    if (before != _days.begin()) {
        std::int64_t last = std::prev(before)->first;
        if (dayNumber - last <= MaxFillDays) {
            from = last + 1;
        }
    }
    for (std::int64_t day = from; day <= dayNumber; ++day) {
        if (!_days.contains(day)) {
            Store(day);
        }
    }
    return _days.at(dayNumber);
}

bool DailyPuzzleService::Authorize(const HttpRequest& req, HttpResponse& res) const {
    auto token = HttpJson::BearerToken(req);
    if (token && _userPool.IsValidIdToken(*token)) {
        return true;
    }
    res.set_header("WWW-Authenticate", token ? "Bearer error=\"invalid_token\"" : "Bearer");
    HttpJson::Error(res, 401, "Unauthorized");
    return false;
}

void DailyPuzzleService::HandleSelection(const HttpRequest& req, HttpResponse& res) {
    if (req.path != "/today/" || req.method != "GET") {
        HttpJson::Error(res, 404, "not found");
        return;
    }
    if (!Authorize(req, res)) {
        return;
    }
    std::int64_t today = GameCalendar::GameDayNumber(_clock.Now());
    nlohmann::ordered_json selection;
    selection["Date"] = GameCalendar::FormatDate(today);
    selection["PuzzleId"] = Publish(today).Id;
    res.status = 200;
    res.set_content(selection.dump(), HttpJson::JsonType);
}

void DailyPuzzleService::HandlePuzzle(const HttpRequest& req, HttpResponse& res) {
    const std::string& path = req.path;
    bool puzzlePath = req.method == "GET" && path.size() > 2 && path.front() == '/' && path.back() == '/' &&
                      path.find('/', 1) == path.size() - 1;
    if (!puzzlePath) {
        HttpJson::Error(res, 404, "not found");
        return;
    }
    if (!Authorize(req, res)) {
        return;
    }
    std::string id = path.substr(1, path.size() - 2);
    std::int64_t today = GameCalendar::GameDayNumber(_clock.Now());
    std::optional<std::int64_t> day;
    {
        std::shared_lock lock(_mutex);
        auto found = _dayOfId.find(id);
        if (found != _dayOfId.end()) {
            day = found->second;
        }
    }
    if (!day) {
        // Not published: the plan's id of a day, which is published once it has come.
        day = _generator.DayForId(id);
        if (day && *day <= today && Publish(*day).Id != id) {
            day.reset();
        }
    }
    if (!day || *day > today) {
        HttpJson::Error(res, 404, "no such puzzle");
        return;
    }
    res.status = 200;
    res.set_content(Publish(*day).Json, HttpJson::JsonType);
}

} // namespace Server
