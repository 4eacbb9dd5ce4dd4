/*
 * Posts attribution events to a local backend over HTTPS and reads them back, to check their
 * order, their separation by app and the refusal of bad input. The tests take a valid event from
 * one helper and change or remove a single field. A listing afterwards shows what was stored, and
 * one test restarts the backend with other options.
 */
#include "BackendTest.h"

namespace {

using AttributionTest = BackendTest;

constexpr const char* AppId = "gs.tavik.tessary";
// The backend must accept this key without a change to its options, or the posts that expect 200
// would get 403.
constexpr const char* DeveloperKey = "TessaryLocalDevKey001";

nlohmann::json Event(const std::string& name, const std::string& time) {
    return {{"appId", AppId},
            {"devKey", DeveloperKey},
            {"deviceId", "device-1"},
            {"eventName", name},
            {"eventTime", time}};
}

TEST_F(AttributionTest, StoresEventsAndListsThemOldestFirst) {
    ASSERT_EQ(
        Post("attribution", "/v1/events", Event("af_complete_registration", "2024-03-10T04:59:59Z").dump())
            .Status,
        200);
    ASSERT_EQ(Post("attribution", "/v1/events", Event("af_login", "2024-03-10T05:00:00.250Z").dump()).Status,
              200);
    // Same event name but another app, so the count of two below proves that the listing filters
    // by appId.
    nlohmann::json other = Event("af_login", "2024-03-10T05:00:00Z");
    other["appId"] = "com.example.other";
    ASSERT_EQ(Post("attribution", "/v1/events", other.dump()).Status, 200);

    Reply list = Get("attribution", std::string("/v1/events?appId=") + AppId);
    ASSERT_EQ(list.Status, 200);
    nlohmann::json events = list.Json().at("events");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].at("eventName"), "af_complete_registration");
    EXPECT_EQ(events[1].at("eventName"), "af_login");
    EXPECT_EQ(events[1].at("eventTime"), "2024-03-10T05:00:00.250Z");
    EXPECT_EQ(events[0].at("deviceId"), "device-1");
    EXPECT_FALSE(list.Body.find(DeveloperKey) != std::string::npos) << "the key is not echoed";
}

TEST_F(AttributionTest, UnknownDeveloperKeyIs403AndMalformedEventsAre400) {
    nlohmann::json stranger = Event("af_login", "2024-03-10T05:00:00Z");
    stranger["devKey"] = "SomeoneElsesKey000001";
    EXPECT_EQ(Post("attribution", "/v1/events", stranger.dump()).Status, 403);
    // Leaving the key out counts as an unknown key and gives 403, not the 400 of the other missing
    // fields.
    stranger.erase("devKey");
    EXPECT_EQ(Post("attribution", "/v1/events", stranger.dump()).Status, 403);

    for (const char* field : {"appId", "deviceId", "eventName", "eventTime"}) {
        nlohmann::json event = Event("af_login", "2024-03-10T05:00:00Z");
        event.erase(field);
        EXPECT_EQ(Post("attribution", "/v1/events", event.dump()).Status, 400) << field;
    }
    EXPECT_EQ(Post("attribution", "/v1/events", Event("af_login", "yesterday").dump()).Status, 400);
    EXPECT_EQ(Post("attribution", "/v1/events", "not json").Status, 400);
    // An empty list here shows that the refused posts were turned away before anything was stored.
    EXPECT_EQ(Get("attribution", std::string("/v1/events?appId=") + AppId).Json().at("events").size(), 0u);
    EXPECT_EQ(Get("attribution", "/v1/events").Status, 400);
}

TEST_F(AttributionTest, AcceptedKeysAreASetting) {
    // Setting the list drops the default key, so the same event that passes in the first test is
    // refused here.
    Restart([](Server::LocalBackendOptions& options) { options.DeveloperKeys = {"AnotherDevKey00000001"}; });
    EXPECT_EQ(Post("attribution", "/v1/events", Event("af_login", "2024-03-10T05:00:00Z").dump()).Status,
              403);
    nlohmann::json event = Event("af_login", "2024-03-10T05:00:00Z");
    event["devKey"] = "AnotherDevKey00000001";
    EXPECT_EQ(Post("attribution", "/v1/events", event.dump()).Status, 200);
}

} // namespace
