#pragma once

#include "Server/Database.h"
#include "Server/ServerClock.h"

#include <httplib.h>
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

    void Handle(const httplib::Request& req, httplib::Response& res);

private:
    void Record(const httplib::Request& req, httplib::Response& res);
    void List(const httplib::Request& req, httplib::Response& res);

    Database& _database;
    const ServerClock& _clock;
    std::set<std::string> _developerKeys;
};

} // namespace Server
