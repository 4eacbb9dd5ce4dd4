/*
 * Checks how the local backend's attribution collector accepts, stores and lists events over
 * HTTPS. Tests start from one valid event and alter a field to get a refused one or one of another
 * app, then read the listing back to see what was kept. The paging tests follow nextToken from
 * page to page until it is missing. The largest one stops the backend, writes rows straight into
 * its database, restarts it and measures memory while sixteen threads list at once.
 */
#include "BackendTest.h"
#include "RawTlsClient.h"
#include "Server/Attribution/AttributionService.h"
#include "Server/Store/Database.h"

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

using AttributionCollectorTest = BackendTest;

constexpr const char* AppId = "gs.tavik.tessary";
// Has to be among the keys that the backend accepts by default, since the tests that expect 200
// post it without changing the options.
constexpr const char* DeveloperKey = "TessaryLocalDevKey001";

// A list of pairs that start with a string becomes a JSON object, so callers can replace or erase
// single fields by name.
nlohmann::json Event(const std::string& name, const std::string& time) {
    return {{"appId", AppId},
            {"devKey", DeveloperKey},
            {"deviceId", "device-1"},
            {"eventName", name},
            {"eventTime", time}};
}

TEST_F(AttributionCollectorTest, StoresEventsAndListsThemOldestFirst) {
    ASSERT_EQ(
        Post("attribution", "/v1/events", Event("af_complete_registration", "2024-03-10T04:59:59Z").dump())
            .Status,
        200);
    ASSERT_EQ(Post("attribution", "/v1/events", Event("af_login", "2024-03-10T05:00:00.250Z").dump()).Status,
              200);
    // This event's time lies between the two others, so it would show up in the listing if the
    // filter on appId failed.
    nlohmann::json other = Event("af_login", "2024-03-10T05:00:00Z");
    other["appId"] = "com.example.other";
    ASSERT_EQ(Post("attribution", "/v1/events", other.dump()).Status, 200);

    Reply list = Get("attribution", std::string("/v1/events?appId=") + AppId);
    ASSERT_EQ(list.Status, 200);
    nlohmann::json events = list.Json().at("events");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].at("eventName"), "af_complete_registration");
    EXPECT_EQ(events[1].at("eventName"), "af_login");
    // The milliseconds must come back as they were sent, not rounded to the second.
    EXPECT_EQ(events[1].at("eventTime"), "2024-03-10T05:00:00.250Z");
    EXPECT_EQ(events[0].at("deviceId"), "device-1");
    EXPECT_FALSE(list.Body.find(DeveloperKey) != std::string::npos) << "the key is not echoed";
}

TEST_F(AttributionCollectorTest, UnknownDeveloperKeyIs403AndMalformedEventsAre400) {
    nlohmann::json stranger = Event("af_login", "2024-03-10T05:00:00Z");
    stranger["devKey"] = "SomeoneElsesKey000001";
    EXPECT_EQ(Post("attribution", "/v1/events", stranger.dump()).Status, 403);
    // A missing key is answered like a wrong one, with 403, whereas the other missing fields below
    // give 400.
    stranger.erase("devKey");
    EXPECT_EQ(Post("attribution", "/v1/events", stranger.dump()).Status, 403);

    for (const char* field : {"appId", "deviceId", "eventName", "eventTime"}) {
        nlohmann::json event = Event("af_login", "2024-03-10T05:00:00Z");
        event.erase(field);
        EXPECT_EQ(Post("attribution", "/v1/events", event.dump()).Status, 400) << field;
    }
    EXPECT_EQ(Post("attribution", "/v1/events", Event("af_login", "yesterday").dump()).Status, 400);
    EXPECT_EQ(Post("attribution", "/v1/events", "not json").Status, 400);
    // Refused events must leave nothing behind, so the listing is still empty after all the posts
    // above.
    EXPECT_EQ(Get("attribution", std::string("/v1/events?appId=") + AppId).Json().at("events").size(), 0u);
    EXPECT_EQ(Get("attribution", "/v1/events").Status, 400);
}

TEST_F(AttributionCollectorTest, AcceptedKeysAreASetting) {
    // The new list replaces the default keys instead of adding to them, so the key used elsewhere
    // is now refused.
    Restart([](Server::LocalBackendOptions& options) { options.DeveloperKeys = {"AnotherDevKey00000001"}; });
    EXPECT_EQ(Post("attribution", "/v1/events", Event("af_login", "2024-03-10T05:00:00Z").dump()).Status,
              403);
    nlohmann::json event = Event("af_login", "2024-03-10T05:00:00Z");
    event["devKey"] = "AnotherDevKey00000001";
    EXPECT_EQ(Post("attribution", "/v1/events", event.dump()).Status, 200);
}

// The listing, page by page: every event once, oldest first.
std::vector<std::string> AllEventNames(BackendTest::Reply (*get)(void*, const std::string&), void* self,
                                       const std::string& query, int* pages) {
    std::vector<std::string> names;
    std::string next;
    *pages = 0;
    do {
        // The first request carries no token; later ones pass on the token of the page before.
        BackendTest::Reply page = get(self, "/v1/events?appId=" + std::string(AppId) + query +
                                                (next.empty() ? "" : "&nextToken=" + next));
        EXPECT_EQ(page.Status, 200) << page.Body;
        // An error body need not have "events", and at() would throw on it, so the walk stops with
        // the names found so far.
        if (page.Status != 200) {
            break;
        }
        ++*pages;
        nlohmann::json json = page.Json();
        for (const auto& event : json.at("events")) {
            names.push_back(event.at("eventName"));
        }
        // The last page has no nextToken, which reads as an empty string and ends the loop. The
        // limit of 1000 pages stops a walk whose tokens go round in circles.
        next = json.value("nextToken", "");
    } while (!next.empty() && *pages < 1000);
    return names;
}

class AttributionPagingTest : public BackendTest {
protected:
    // AllEventNames takes a plain function pointer, which cannot carry an object, so the fixture
    // travels as a void pointer. The cast back is valid because List passes its own this.
    static Reply GetFor(void* self, const std::string& path) {
        return static_cast<AttributionPagingTest*>(self)->Get("attribution", path);
    }
    std::vector<std::string> List(const std::string& query, int* pages) {
        return AllEventNames(&GetFor, this, query, pages);
    }
    // Posts the events "e1" to "e<count>", oldest first; the status of each.
    std::vector<int> PostEvents(int count) {
        std::vector<int> statuses;
        // The events share one time, so time alone cannot produce the order that the tests expect.
        for (int i = 1; i <= count; ++i)
            statuses.push_back(Post("attribution", "/v1/events",
                                    Event("e" + std::to_string(i), "2024-03-10T05:00:00Z").dump())
                                   .Status);
        return statuses;
    }
};

TEST_F(AttributionPagingTest, TheListingComesInPagesThatAFollowingTokenWalks) {
    // The parentheses matter: they make five elements of 200, where braces would make the two
    // elements 5 and 200.
    ASSERT_EQ(PostEvents(5), std::vector<int>(5, 200));
    int pages = 0;
    EXPECT_EQ(List("&limit=2", &pages), (std::vector<std::string>{"e1", "e2", "e3", "e4", "e5"}));
    // Five events at two a page come as 2, 2 and 1.
    EXPECT_EQ(pages, 3);
    Reply whole = Get("attribution", std::string("/v1/events?appId=") + AppId);
    EXPECT_EQ(whole.Json().at("events").size(), 5u);
    EXPECT_FALSE(whole.Json().contains("nextToken")) << whole.Body;
    // The refused limits 0 and 1001 mark the range as 1 to 1000. The last value does not fit in 64
    // bits, so an overflow while parsing has to end in 400 too.
    for (const char* bad : {"&limit=0", "&limit=1001", "&limit=x", "&limit=", "&nextToken=abc",
                            "&nextToken=-1", "&limit=99999999999999999999"}) {
        EXPECT_EQ(Get("attribution", std::string("/v1/events?appId=") + AppId + bad).Status, 400) << bad;
    }
}

TEST_F(AttributionPagingTest, AnAppKeepsItsNewestEventsUpToTheCap) {
    Restart([](Server::LocalBackendOptions& options) { options.MaxEventsPerApp = 3; });
    // Posted first, so this is the oldest event in the store and would be the first to go if the
    // cap counted across apps.
    nlohmann::json other = Event("other", "2024-03-10T05:00:00Z");
    other["appId"] = "com.example.other";
    ASSERT_EQ(Post("attribution", "/v1/events", other.dump()).Status, 200);
    ASSERT_EQ(PostEvents(5), std::vector<int>(5, 200));
    int pages = 0;
    // With a cap of 3, the two oldest of the five events, e1 and e2, are gone.
    EXPECT_EQ(List("", &pages), (std::vector<std::string>{"e3", "e4", "e5"}));
    Reply others = Get("attribution", "/v1/events?appId=com.example.other");
    EXPECT_EQ(others.Json().at("events").size(), 1u) << "another app's events are not dropped";
}

[[maybe_unused]] long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    // The second number in statm is the resident size in pages; with pages of 4096 bytes, each one
    // counts as 4 KiB.
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

TEST_F(AttributionPagingTest, FiftyThousandEventsAreListedInBoundedPages) {
    // Longest fields, so a page meets its byte bound before its row bound.
    _backend->Stop();
    {
        // Opened while the backend is stopped, and closed at the end of this block before Restart
        // opens the same file.
        Server::Database store(_folder / "backend.sqlite3");
        // One transaction for the whole loop; otherwise SQLite would commit each of the 50,000
        // inserts separately, which is far slower.
        store.ExecuteScript("BEGIN");
        std::string device(256, 'd');
        for (int i = 0; i < 50000; ++i) {
            store.Execute(
                "INSERT INTO attribution_events (app_id, device_id, event_name, event_time, received_at) "
                "VALUES (?, ?, ?, ?, ?)",
                {std::string(AppId), device, "e" + std::to_string(i) + std::string(200, 'n'),
                 std::string("2024-03-10T05:00:00Z"), std::string("2024-03-10T05:00:00Z")});
        }
        store.ExecuteScript("COMMIT");
    }
    Restart();
    std::string first = std::string("/v1/events?appId=") + AppId;
    // Sixteen listings at once, from threads that have listed once before the memory is read, so
    // only what the listings cost is counted.
    constexpr int Clients = 16;
    // KiB. Listing everything at once took 25 MB an answer, 400 MB for these sixteen; in pages,
    // about 38 MB stays resident in this process, whose clients share it.
    [[maybe_unused]] constexpr long Limit = 64 * 1024;
    // Guards ready and go. The sizes need no lock, as each thread writes its own slot and they are
    // read after the joins.
    std::mutex mutex;
    std::condition_variable changed;
    int ready = 0;
    bool go = false;
    std::vector<std::size_t> sizes(Clients);
    std::vector<std::thread> listings;
    const std::string ca = _backend->CaCertificatePath().string();
    const std::string host = _backend->HostName("attribution");
    for (int i = 0; i < Clients; ++i) {
        // Bare TLS clients: the test's HTTP client is not meant for use from many threads at once.
        listings.emplace_back([&, i] {
            auto list = [&](const std::string& path) {
                RawTlsClient client(_backend->Port(), ca, host);
                // ReadAll reads to the end of the stream, so the server is asked to close the
                // connection after its answer.
                client.Send("GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n");
                std::string answer = client.ReadAll();
                // The body's size is the whole answer less the headers and the 4 bytes of the
                // blank line. A failed request counts as 0, which the check after the joins
                // reports.
                std::size_t body = answer.find("\r\n\r\n");
                return answer.rfind("HTTP/1.1 200", 0) == 0 && body != std::string::npos
                           ? answer.size() - body - 4
                           : 0;
            };
            bool warm = list(first + "&limit=1") > 0;
            {
                std::unique_lock lock(mutex);
                ++ready;
                changed.notify_all();
                // The predicate is tested before waiting, so a thread that gets here after go was
                // set does not sleep for ever.
                changed.wait(lock, [&] { return go; });
            }
            sizes[static_cast<std::size_t>(i)] = warm ? list(first) : 0;
        });
    }
    [[maybe_unused]] long before = 0;
    {
        std::unique_lock lock(mutex);
        // Memory is read once all sixteen threads have made their first listing and stand waiting,
        // so their start-up cost is part of the baseline.
        changed.wait(lock, [&] { return ready == Clients; });
        before = ResidentKiB();
        go = true;
    }
    changed.notify_all();
    for (auto& listing : listings) {
        listing.join();
    }
    for (std::size_t size : sizes) {
        EXPECT_GT(size, 0u);
        EXPECT_LE(size, Server::AttributionService::PageBytes);
    }
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) // sanitizer allocators keep what is freed
    // Once the connections have closed the memory goes back (a poll: when is the server's affair).
    long grown = ResidentKiB() - before;
    // Polls up to 100 times at 50 ms, about five seconds, and stops as soon as the growth is below
    // the limit.
    for (int i = 0; i < 100 && grown >= Limit; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        grown = ResidentKiB() - before;
    }
    EXPECT_LT(grown, Limit) << "KiB kept after 16 listings at once have ended";
#endif

    int pages = 0;
    std::vector<std::string> names = List("", &pages);
    ASSERT_EQ(names.size(), 50000u);
    // The "n" after the number closes it, so "e0n" and "e49999n" match one event each and not just
    // a common prefix.
    EXPECT_EQ(names.front().substr(0, 3), "e0n");
    EXPECT_EQ(names.back().substr(0, 7), "e49999n");
    // At 1000 rows a page, the highest limit, 50,000 events need 50 pages; the byte bound can only
    // add to that.
    EXPECT_GE(pages, 50);
}

} // namespace
