#pragma once

#include "Server/HttpMessage.h"
#include "Server/PuzzleGenerator.h"
#include "Server/ServerClock.h"
#include "Server/UserPoolService.h"

namespace Server {

// The day's selection (selection.<domain>) and the puzzles (puzzle.<domain>), both for a bearer ID
// token of the user pool only:
//
//   GET https://selection.<domain>/today/   -> {"Date":"yyyy-MM-dd","PuzzleId":…} of the current game day
//   GET https://puzzle.<domain>/<id>/       -> {"Id","CenterLetter","OuterLetters","ValidWords"}, or 404
//
// A puzzle is served from its own day on; ids of later days are not known yet (404).
class DailyPuzzleService {
public:
    DailyPuzzleService(PuzzleGenerator& generator, const ServerClock& clock, const UserPoolService& userPool);

    void HandleSelection(const HttpRequest& req, HttpResponse& res);
    void HandlePuzzle(const HttpRequest& req, HttpResponse& res);

private:
    // Sends 401 and returns false unless the request carries a valid ID token.
    bool Authorize(const HttpRequest& req, HttpResponse& res) const;

    PuzzleGenerator& _generator;
    const ServerClock& _clock;
    const UserPoolService& _userPool;
};

} // namespace Server
