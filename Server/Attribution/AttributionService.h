#pragma once

#include "Server/Http/HttpMessage.h"
#include "Server/Store/Database.h"
#include "Server/Time/ServerClock.h"

#include <cstddef>
#include <set>
#include <string>

namespace Server {

// The install-attribution collector (attribution.<domain>): records in-app events and lists them.
//
//   POST /v1/events {"appId","devKey","deviceId","eventName","eventTime"} -> 200 {"status":"ok"}
//        (403 for a developer key that is not accepted, 400 for a malformed event)
//   GET  /v1/events?appId=…[&limit=N][&nextToken=T]
//        -> {"events":[{"appId","deviceId","eventName","eventTime","receivedAt"}…],"nextToken":T},
//   oldest first, a page at a time: at most `limit` events (default and most 1,000) and 1 MB; nextToken,
//   present while more may follow, asks for the next page.
// Each app keeps its newest MaxEventsPerApp events; a new one drops the oldest.
class AttributionService {
public:
    static constexpr std::size_t PageRows = 1000;
    static constexpr std::size_t PageBytes = 1000 * 1000;

    AttributionService(Database& database, const ServerClock& clock, std::set<std::string> developerKeys,
                       std::size_t maxEventsPerApp);

    void Handle(const HttpRequest& req, HttpResponse& res);

private:
    void Record(const HttpRequest& req, HttpResponse& res);
    void List(const HttpRequest& req, HttpResponse& res);

    Database& _database;
    const ServerClock& _clock;
    std::set<std::string> _developerKeys;
    std::size_t _maxEventsPerApp;
};

} // namespace Server
