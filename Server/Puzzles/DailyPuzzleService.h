#pragma once

#include "Server/Auth/UserPoolService.h"
#include "Server/Http/HttpMessage.h"
#include "Server/Puzzles/PuzzleGenerator.h"
#include "Server/Store/Database.h"
#include "Server/Time/ServerClock.h"

#include <cstdint>
#include <map>
#include <shared_mutex>
#include <string>
#include <unordered_map>

namespace Server {

// The day's selection (selection.<domain>) and the puzzles (puzzle.<domain>), both for a bearer ID
// token of the user pool only:
//
//   GET https://selection.<domain>/today/   -> {"Date":"yyyy-MM-dd","PuzzleId":…} of the current game day
//   GET https://puzzle.<domain>/<id>/       -> {"Id","CenterLetter","OuterLetters","ValidWords"}, or 404
//
// A puzzle is served from its own day on; ids of later days are not known yet (404).
//
// A day once reached is published: its id and puzzle are stored and served as they were from then on,
// whatever the word lists or the plan say later, so a published id never answers 404 and a
// player's found words never lose their puzzle. Days not yet reached follow the plan.
class DailyPuzzleService {
public:
    // Publishes the current game day (and the days since the last one published, up to a year).
    DailyPuzzleService(PuzzleGenerator& generator, Database& database, const ServerClock& clock,
                       const UserPoolService& userPool);

    void HandleSelection(const HttpRequest& req, HttpResponse& res);
    void HandlePuzzle(const HttpRequest& req, HttpResponse& res);

    struct Published {
        std::string Id;
        std::string Json;
    };
    // The day's stored puzzle, publishing it (and the unpublished days before it, back to the last one
    // published or a year) first when it is not stored yet.
    Published Publish(std::int64_t dayNumber);

private:
    // Sends 401 and returns false unless the request carries a valid ID token.
    bool Authorize(const HttpRequest& req, HttpResponse& res) const;
    void Store(std::int64_t dayNumber);

    PuzzleGenerator& _generator;
    Database& _database;
    std::shared_mutex _mutex;
    std::map<std::int64_t, Published> _days;
    std::unordered_map<std::string, std::int64_t> _dayOfId;
    const ServerClock& _clock;
    const UserPoolService& _userPool;
};

} // namespace Server
