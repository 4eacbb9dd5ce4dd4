#pragma once

#include "Server/Auth/UserPoolService.h"
#include "Server/Http/HttpMessage.h"
#include "Server/Puzzles/PuzzleGenerator.h"
#include "Server/Store/Database.h"
#include "Server/Time/ServerClock.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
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
//
// The days missed since the last one published (up to a year of them after a long pause or a jump of
// the clock) are stored by a task of their own, so the request that reaches a new day waits for that
// day alone and requests for published days never wait for either.
class DailyPuzzleService {
public:
    // Runs a task on another thread; empty: at once, on the caller's.
    using Background = std::function<void(std::function<void()>)>;

    // Publishes the current game day and the days since the last one published, up to a year, and
    // finishes what an earlier run left unstored; all before it returns.
    DailyPuzzleService(PuzzleGenerator& generator, Database& database, const ServerClock& clock,
                       const UserPoolService& userPool, Background background = {});

    void HandleSelection(const HttpRequest& req, HttpResponse& res);
    void HandlePuzzle(const HttpRequest& req, HttpResponse& res);

    struct Published {
        std::string Id;
        std::string Json;
        // The day's /today/ answer, made once: it names this day and this id for as long as it lasts.
        std::string Selection;
    };
    // The day's stored puzzle, publishing it first when it is not stored yet; the unpublished days
    // before it, back to the last one published or a year, then follow on the background. Shared, not
    // copied: every /today/ asks for it.
    std::shared_ptr<const Published> Publish(std::int64_t dayNumber);
    // Whether a request for this day finds it stored (and so cannot wait for a store).
    bool IsPublished(std::int64_t dayNumber) const;

private:
    // Sends 401 and returns false unless the request carries a valid ID token.
    bool Authorize(const HttpRequest& req, HttpResponse& res) const;
    std::shared_ptr<const Published> Find(std::int64_t dayNumber) const;
    // The first day a publication of `dayNumber` fills in: after the last one published, up to a year.
    std::int64_t FillStart(std::int64_t dayNumber) const;
    // Stores the unpublished days of [from, to), one at a time.
    void StoreMissed(std::int64_t from, std::int64_t to);
    std::shared_ptr<const Published> Store(std::int64_t dayNumber);
    static std::shared_ptr<const Published> MakePublished(std::int64_t dayNumber, std::string id,
                                                          std::string json);

    PuzzleGenerator& _generator;
    Database& _database;
    Background _background;
    // Taken by whatever stores a day; readers of stored days take only _mutex, and only briefly.
    std::mutex _storing;
    mutable std::shared_mutex _mutex;
    std::map<std::int64_t, std::shared_ptr<const Published>> _days;
    std::unordered_map<std::string, std::int64_t> _dayOfId;
    const ServerClock& _clock;
    const UserPoolService& _userPool;
};

} // namespace Server
