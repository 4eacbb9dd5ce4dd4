#include "Server/Puzzles/DailyPuzzleService.h"

#include "Server/Http/HttpJson.h"
#include "Server/Time/GameCalendar.h"

namespace Server {

namespace {

// The farthest back a start fills in days that were not published while the backend was not running.
constexpr std::int64_t MaxFillDays = 366;

} // namespace

DailyPuzzleService::DailyPuzzleService(PuzzleGenerator& generator, Database& database,
                                       const ServerClock& clock, const UserPoolService& userPool,
                                       Background background)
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
        _days[day] = MakePublished(day, Database::Text(row[1]), Database::Text(row[2]));
        _dayOfId[Database::Text(row[1])] = day;
    }
    // A day is stored before the days missed ahead of it, so a run that ended between the two left a
    // gap of at most a year behind a stored day: it is filled now, as that run would have.
    std::vector<std::pair<std::int64_t, std::int64_t>> gaps;
    for (auto day = _days.begin(); day != _days.end() && std::next(day) != _days.end(); ++day) {
        std::int64_t next = std::next(day)->first;
        if (next - day->first > 1 && next - day->first <= MaxFillDays) {
            gaps.emplace_back(day->first + 1, next);
        }
    }
    for (auto [from, to] : gaps) {
        StoreMissed(from, to);
    }
    Publish(GameCalendar::GameDayNumber(_clock.Now()));
    _background = std::move(background);
}

std::shared_ptr<const DailyPuzzleService::Published> DailyPuzzleService::Find(std::int64_t dayNumber) const {
    std::shared_lock lock(_mutex);
    auto found = _days.find(dayNumber);
    return found == _days.end() ? nullptr : found->second;
}

bool DailyPuzzleService::IsPublished(std::int64_t dayNumber) const {
    std::shared_lock lock(_mutex);
    return _days.contains(dayNumber);
}

std::int64_t DailyPuzzleService::FillStart(std::int64_t dayNumber) const {
    std::shared_lock lock(_mutex);
    auto before = _days.lower_bound(dayNumber);
    if (before != _days.begin()) {
        std::int64_t last = std::prev(before)->first;
        if (dayNumber - last <= MaxFillDays) {
            return last + 1;
        }
    }
    return dayNumber;
}

std::shared_ptr<const DailyPuzzleService::Published> DailyPuzzleService::Store(std::int64_t dayNumber) {
    auto planned = _generator.ForDay(dayNumber);
    const std::string& id = planned->Record.Id;
    _database.Execute("INSERT OR IGNORE INTO published_puzzles (day, id, json) VALUES (?, ?, ?)",
                      {dayNumber, id, planned->Json});
    auto published = MakePublished(dayNumber, id, planned->Json);
    std::unique_lock lock(_mutex);
    _days[dayNumber] = published;
    _dayOfId[id] = dayNumber;
    return published;
}

std::shared_ptr<const DailyPuzzleService::Published>
DailyPuzzleService::MakePublished(std::int64_t dayNumber, std::string id, std::string json) {
    nlohmann::ordered_json selection;
    selection["Date"] = GameCalendar::FormatDate(dayNumber);
    selection["PuzzleId"] = id;
    return std::make_shared<const Published>(Published{std::move(id), std::move(json), selection.dump()});
}

void DailyPuzzleService::StoreMissed(std::int64_t from, std::int64_t to) {
    for (std::int64_t day = from; day < to; ++day) {
        // A day at a time, so a request publishing a new day waits for one day's store at most.
        std::lock_guard storing(_storing);
        if (!IsPublished(day)) {
            Store(day);
        }
    }
}

std::shared_ptr<const DailyPuzzleService::Published> DailyPuzzleService::Publish(std::int64_t dayNumber) {
    if (auto found = Find(dayNumber)) {
        return found;
    }
    std::int64_t from = dayNumber;
    std::shared_ptr<const Published> published;
    {
        std::lock_guard storing(_storing);
        if (auto found = Find(dayNumber)) {
            return found;
        }
        // The days between the last published one and this one were days too, while nobody asked.
        from = FillStart(dayNumber);
        published = Store(dayNumber);
    }
    if (from < dayNumber) {
        auto missed = [this, from, dayNumber] { StoreMissed(from, dayNumber); };
        if (_background) {
            _background(std::move(missed));
        } else {
            missed();
        }
    }
    return published;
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
    res.status = 200;
    res.set_content(Publish(GameCalendar::GameDayNumber(_clock.Now()))->Selection, HttpJson::JsonType);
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
        // Not published: the plan's id of a day, which is published once it has come. The day the id
        // names is read first, cheaply: planning a day far from today takes long, so only days of the
        // last year that were not stored (a server that did not run then) are planned here.
        std::optional<std::int64_t> named = _generator.DayOfId(id);
        if (named && *named <= today && today - *named <= MaxFillDays) {
            day = _generator.DayForId(id);
            if (day && Publish(*day)->Id != id) {
                day.reset();
            }
        }
    }
    if (!day || *day > today) {
        HttpJson::Error(res, 404, "no such puzzle");
        return;
    }
    res.status = 200;
    res.set_content(Publish(*day)->Json, HttpJson::JsonType);
}

} // namespace Server
