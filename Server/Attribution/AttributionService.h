#pragma once

#include "Server/Http/HttpMessage.h"
#include "Server/Store/Database.h"
#include "Server/Time/ServerClock.h"

#include <set>
#include <string>

namespace Server {

// The install-attribution collector (attribution.<domain>): records in-app events and lists them.
//
//   POST /v1/events {"appId","devKey","deviceId","eventName","eventTime"} -> 200 {"status":"ok"}
//        (403 for a developer key that is not accepted, 400 for a malformed event)
//   GET  /v1/events?appId=…  -> {"events":[{"appId","deviceId","eventName","eventTime","receivedAt"}…]},
//   oldest first
class AttributionService {
public:
    AttributionService(Database& database, const ServerClock& clock, std::set<std::string> developerKeys);

    void Handle(const HttpRequest& req, HttpResponse& res);

private:
    void Record(const HttpRequest& req, HttpResponse& res);
    void List(const HttpRequest& req, HttpResponse& res);

    Database& _database;
    const ServerClock& _clock;
    std::set<std::string> _developerKeys;
};

} // namespace Server
