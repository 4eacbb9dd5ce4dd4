/*
 * Answers two read-only GET endpoints, the current game day's puzzle id and a puzzle's JSON. Both
 * check path and method first, then the bearer token, and only then consult the clock and the
 * generator, so an unauthorized caller learns nothing about puzzles.
 */
#include "Server/DailyPuzzleService.h"

#include "Server/GameCalendar.h"
#include "Server/HttpJson.h"

namespace Server {

// Only references are kept: all three objects must outlive the service.
DailyPuzzleService::DailyPuzzleService(PuzzleGenerator& generator, const ServerClock& clock,
                                       const UserPoolService& userPool)
    : _generator(generator), _clock(clock), _userPool(userPool) {}

bool DailyPuzzleService::Authorize(const HttpRequest& req, HttpResponse& res) const {
    auto token = HttpJson::BearerToken(req);
    if (token && _userPool.IsValidIdToken(*token)) {
        return true;
    }
    // The error code is named only when a token was sent; a request without one gets the bare
    // challenge.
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
    selection["PuzzleId"] = _generator.IdForDay(today);
    res.status = 200;
    res.set_content(selection.dump(), HttpJson::JsonType);
}

void DailyPuzzleService::HandlePuzzle(const HttpRequest& req, HttpResponse& res) {
    const std::string& path = req.path;
    // Exactly one non-empty segment between two slashes: "/abc/" passes, "//" is too short and
    // "/a/b/" has its second slash too early.
    bool puzzlePath = req.method == "GET" && path.size() > 2 && path.front() == '/' && path.back() == '/' &&
                      path.find('/', 1) == path.size() - 1;
    if (!puzzlePath) {
        HttpJson::Error(res, 404, "not found");
        return;
    }
    if (!Authorize(req, res)) {
        return;
    }
    auto day = _generator.DayForId(std::string_view(path).substr(1, path.size() - 2));
    // An unknown id and one of a later day get the same reply, so a caller cannot tell that a
    // future id exists.
    if (!day || *day > GameCalendar::GameDayNumber(_clock.Now())) {
        HttpJson::Error(res, 404, "no such puzzle");
        return;
    }
    res.status = 200;
    res.set_content(_generator.ForDay(*day)->Json, HttpJson::JsonType);
}

} // namespace Server
