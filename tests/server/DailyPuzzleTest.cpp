/*
 * Checks the daily puzzle from two sides. The first tests log a player in over HTTPS, set the
 * clock through the admin host, ask the selection host for the day's PuzzleId and fetch that id
 * from the puzzle host; several also build the same generator in the test to know which id a day
 * is planned to have. MissedDaysTest leaves HTTP out and drives DailyPuzzleService directly,
 * collecting its background work in _held so that a test decides when it runs. Tokens last 60
 * seconds of backend time, so a test that moves the clock far logs in afterwards or lengthens
 * their lifetime.
 */
#include "BackendTest.h"
#include "Server/Auth/IdentityService.h"
#include "Server/Auth/UserPoolService.h"
#include "Server/Keys/Jwt.h"
#include "Server/Keys/SigningKey.h"
#include "Server/Puzzles/DailyPuzzleService.h"
#include "Server/Puzzles/PuzzlePlan.h"
#include "Server/Puzzles/WordList.h"
#include "Server/Store/Database.h"
#include "Server/Time/GameCalendar.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <set>

namespace {

using DailyPuzzleTest = BackendTest;

// Both paths are first shown to answer 200 with a real token, so each 401 below can only come from
// the token and not from a missing puzzle.
TEST_F(DailyPuzzleTest, BothEndpointsDemandAValidIdTokenOfThePool) {
    nlohmann::json player = NewPlayer();
    Tokens tokens = LogIn(player);
    Reply today = Get("selection", "/today/", Bearer(tokens.IdToken));
    ASSERT_EQ(today.Status, 200);
    std::string puzzlePath = "/" + today.Json().at("PuzzleId").get<std::string>() + "/";
    ASSERT_EQ(Get("puzzle", puzzlePath, Bearer(tokens.IdToken)).Status, 200);

    // The backend's own key file is opened here, so the test can sign claims that differ from a
    // real token in one point. The stranger's path does not exist in the fresh folder, which gives
    // a second, unrelated key.
    Server::SigningKey poolKey(_folder / "userpool-signing-key.pem");
    Server::SigningKey strangerKey(_folder / "stranger-key.pem");
    // Read from the backend's clock and not the machine's: expiry is judged against the former,
    // which stands in March 2024.
    long long now =
        std::chrono::duration_cast<std::chrono::seconds>(_backend->Now().time_since_epoch()).count();
    nlohmann::json good = {{"sub", "s"},
                           {"iss", _backend->UserPoolIssuer()},
                           {"aud", _options.ClientId},
                           {"token_use", "id"},
                           {"iat", now},
                           {"exp", now + 600}};
    // Signs the good claims with some of them replaced. A null value replaces the claim and does
    // not remove it, so "no audience" and "no expiry" send the claim as JSON null.
    auto forged = [&](const nlohmann::json& changes, const Server::SigningKey& key) {
        nlohmann::json claims = good;
        // An empty {} argument arrives as JSON null, and update() throws when it is given anything
        // but an object.
        if (changes.is_object()) {
            claims.update(changes);
        }
        return Server::Jwt::Encode(key, claims);
    };
    // The forging itself is sound: the untouched claims pass.
    ASSERT_EQ(Get("selection", "/today/", Bearer(forged({}, poolKey))).Status, 200);

    // The + 1 keeps the last dot, leaving header, claims and an empty signature: still three
    // parts, so the refusal is not merely for a wrong number of parts.
    std::string unsignedToken = tokens.IdToken.substr(0, tokens.IdToken.rfind('.') + 1);
    std::vector<std::pair<const char*, httplib::Headers>> cases = {
        {"no Authorization header", {}},
        {"another scheme", {{"Authorization", "Basic " + tokens.IdToken}}},
        {"empty bearer", {{"Authorization", "Bearer "}}},
        {"not a token", Bearer("abc.def.ghi")},
        {"no signature", Bearer(unsignedToken)},
        {"signature of another key", Bearer(forged({}, strangerKey))},
        {"identity access token", Bearer(player.at("accessToken"))},
        {"pool access token", Bearer(tokens.AccessToken)},
        {"wrong issuer", Bearer(forged({{"iss", "https://userpool.tessary.localhost/other"}}, poolKey))},
        {"wrong audience", Bearer(forged({{"aud", "othrclient0000000000000000"}}, poolKey))},
        {"no audience", Bearer(forged({{"aud", nullptr}}, poolKey))},
        {"expired", Bearer(forged({{"exp", now - 1}}, poolKey))},
        {"no expiry", Bearer(forged({{"exp", nullptr}}, poolKey))},
    };
    for (const auto& [what, headers] : cases) {
        Reply selection = Get("selection", "/today/", headers);
        EXPECT_EQ(selection.Status, 401) << what;
        EXPECT_EQ(selection.Headers.count("WWW-Authenticate"), 1u) << what;
        EXPECT_EQ(Get("puzzle", puzzlePath, headers).Status, 401) << what;
    }
}

// The token is issued at 04:59:59 and lives 60 seconds, so it expires at 05:00:59. The two moments
// lie one second to either side; the exact second is left open.
TEST_F(DailyPuzzleTest, IdTokenStopsWorkingWhenItExpires) {
    Tokens tokens = LogIn(NewPlayer());
    SetClock("2024-03-10T05:00:58Z");
    EXPECT_EQ(Get("selection", "/today/", Bearer(tokens.IdToken)).Status, 200);
    SetClock("2024-03-10T05:01:00Z");
    EXPECT_EQ(Get("selection", "/today/", Bearer(tokens.IdToken)).Status, 401);
}

// One token serves both sides of the day change: issued at 04:59:59, it is still good at 05:00:00.
TEST_F(DailyPuzzleTest, SelectionChangesAtFiveUtc) {
    Tokens tokens = LogIn(NewPlayer());
    auto auth = Bearer(tokens.IdToken);
    SetClock("2024-03-10T04:59:59Z");
    Reply before = Get("selection", "/today/", auth);
    ASSERT_EQ(before.Status, 200);
    EXPECT_EQ(before.Json().at("Date"), "2024-03-09");
    SetClock("2024-03-10T05:00:00Z");
    Reply after = Get("selection", "/today/", auth);
    ASSERT_EQ(after.Status, 200);
    EXPECT_EQ(after.Json().at("Date"), "2024-03-10");
    // Looked for in the raw text because the parsed JSON object sorts its keys and no longer shows
    // the order they were sent in.
    EXPECT_EQ(after.Body.find("{\"Date\":"), 0u) << "Date comes first";
    EXPECT_NE(before.Json().at("PuzzleId"), after.Json().at("PuzzleId"));

    // Yesterday's puzzle stays available; each answers with its own id.
    for (const Reply* selection : {&before, &after}) {
        std::string id = selection->Json().at("PuzzleId");
        Reply puzzle = Get("puzzle", "/" + id + "/", auth);
        ASSERT_EQ(puzzle.Status, 200) << id;
        EXPECT_EQ(puzzle.Json().at("Id"), id);
    }
}

TEST_F(DailyPuzzleTest, UnknownAndNotYetReleasedPuzzlesAre404) {
    Tokens tokens = LogIn(NewPlayer());
    auto auth = Bearer(tokens.IdToken);
    SetClock("2024-03-10T05:00:00Z");
    std::string today = Get("selection", "/today/", auth).Json().at("PuzzleId");
    // Besides two unknown ids, these are spellings around a real one: without the closing slash,
    // with a further segment, and no id at all. Each must miss although today's puzzle exists.
    for (const std::string& path :
         std::vector<std::string>{"/000000000000/", "/nonsense/", "/" + today, "/" + today + "/x/", "/"}) {
        EXPECT_EQ(Get("puzzle", path, auth).Status, 404) << path;
    }
    // Turning the clock back to the game day 2024-03-09 makes the puzzle just served a future one.
    // It must be hidden again even though it was already published; the token, whose expiry is now
    // further off, still passes.
    SetClock("2024-03-09T12:00:00Z");
    EXPECT_EQ(Get("puzzle", "/" + today + "/", auth).Status, 404);
}

// A player's cached puzzle and found words are kept by id: a day once served keeps its id and its
// answers whatever the lists say after it, even when a blocked word was one of them; the days still
// to come follow the lists.
TEST_F(DailyPuzzleTest, APublishedDayKeepsItsPuzzleWhenTheListsChange) {
    SetClock("2024-03-10T05:00:00Z");
    auto auth = Bearer(LogIn(NewPlayer()).IdToken);
    std::string today = Get("selection", "/today/", auth).Json().at("PuzzleId");
    Reply puzzle = Get("puzzle", "/" + today + "/", auth);
    ASSERT_EQ(puzzle.Status, 200);
    std::vector<std::string> answers = puzzle.Json().at("ValidWords");
    // Blocked from now on: one of today's answers, and tomorrow's first answer.
    std::string todays = answers.back();
    // Built before any restart, while the options still hold the old lists. It therefore keeps the
    // plan the server had for tomorrow, which the end of the test compares with what is really
    // served.
    auto generator = Server::PuzzlePlan::Generator(Server::PuzzlePlan::LoadWords(_options), _options);
    std::int64_t tomorrow = *Server::GameCalendar::ParseDate("2024-03-11");
    std::string tomorrows = generator->ForDay(tomorrow)->Record.ValidWords.front();
    std::filesystem::path blocked = _folder / "blocked.txt";
    // The temporary stream is flushed and closed at the end of this statement, so the list is
    // complete on disk before a restart reads it.
    std::ofstream(blocked) << "=" << todays << "\n=" << tomorrows << "\n";

    // Two ways the word lists can change under a stored day: words blocked, and another word
    // level. After either, today must come from the store and not from a new plan.
    for (auto change : std::vector<std::function<void(Server::LocalBackendOptions&)>>{
             [&](Server::LocalBackendOptions& options) { options.BlockedWordsFiles = {blocked}; },
             [](Server::LocalBackendOptions& options) { options.WordLevel = 50; }}) {
        Restart(change);
        auth = Bearer(LogIn(NewPlayer()).IdToken);
        EXPECT_EQ(Get("selection", "/today/", auth).Json().at("PuzzleId"), today);
        Reply again = Get("puzzle", "/" + today + "/", auth);
        EXPECT_EQ(again.Status, 200);
        // The whole body is compared, so a change in letters, order or formatting would show up as
        // well as a change in the answers.
        EXPECT_EQ(again.Body, puzzle.Body);
    }
    Restart([&](Server::LocalBackendOptions& options) { options.BlockedWordsFiles = {blocked}; });
    // Tomorrow was not stored before the lists changed, so it is planned with the blocked word
    // left out and gets another id than the old plan's.
    SetClock("2024-03-11T05:00:00Z");
    auth = Bearer(LogIn(NewPlayer()).IdToken);
    std::string next = Get("selection", "/today/", auth).Json().at("PuzzleId");
    EXPECT_NE(next, generator->IdForDay(tomorrow));
    std::vector<std::string> nextAnswers = Get("puzzle", "/" + next + "/", auth).Json().at("ValidWords");
    EXPECT_EQ(std::find(nextAnswers.begin(), nextAnswers.end(), tomorrows), nextAnswers.end());
    EXPECT_EQ(Get("puzzle", "/" + today + "/", auth).Status, 200) << "yesterday's id still answers";
    EXPECT_EQ(Get("puzzle", "/" + generator->IdForDay(tomorrow) + "/", auth).Status, 404)
        << "the id the old lists planned for a day never published";
}

// A day the server never stored answers by its planned id only within the last year: planning a day
// far from today takes long, and an id is only a few hex digits to forge.
TEST_F(DailyPuzzleTest, AnUnstoredDayAnswersByItsPlannedIdOnlyWithinTheLastYear) {
    SetClock("2026-03-10T05:00:00Z"); // over a year after the first stored day: the gap stays unstored
    auto auth = Bearer(LogIn(NewPlayer()).IdToken);
    ASSERT_EQ(Get("selection", "/today/", auth).Status, 200);
    auto generator = Server::PuzzlePlan::Generator(Server::PuzzlePlan::LoadWords(_options), _options);
    // Counted back from 2026-03-10: 2025-03-10 is 365 days away and still answers, 2025-03-08 is
    // 367 days away and does not. The day between them is not pinned down.
    for (const auto& [date, status] : std::vector<std::pair<std::string, int>>{
             {"2025-06-01", 200}, {"2025-03-10", 200}, {"2025-03-08", 404}, {"2025-01-01", 404}}) {
        // Each id is the one really planned for its date, so a 404 here is due to the day's age
        // and not to an unknown id.
        std::string id = generator->IdForDay(*Server::GameCalendar::ParseDate(date));
        EXPECT_EQ(Get("puzzle", "/" + id + "/", auth).Status, status) << date;
    }
}

// The backend first starts one second before the change of day, so its first stored day is
// 2024-03-09 and not the 10th. The jump to 2024-09-26 spans 201 days, less than the year beyond
// which a gap is left alone.
TEST_F(DailyPuzzleTest, AJumpOfTheClockIsAnsweredAndTheDaysMissedAreStoredByTheStop) {
    std::int64_t first = *Server::GameCalendar::ParseDate("2024-03-09");
    SetClock("2024-09-26T05:00:00Z");
    Reply today = Get("selection", "/today/", Bearer(LogIn(NewPlayer()).IdToken));
    ASSERT_EQ(today.Status, 200) << today.Body;
    EXPECT_EQ(today.Json().at("Date"), "2024-09-26");
    // The missed days are stored in the background, so counting them right after the request would
    // race with that work. Stopping and starting again settles it.
    Restart();
    Server::Database store(_folder / "backend.sqlite3");
    auto rows = store.Query("SELECT min(day), max(day), count(*) FROM published_puzzles");
    std::int64_t last = *Server::GameCalendar::ParseDate("2024-09-26");
    EXPECT_EQ(Server::Database::Integer(rows[0][0]), first);
    EXPECT_EQ(Server::Database::Integer(rows[0][1]), last);
    // With the first and last day fixed, 202 rows of one day each leave no room for a gap.
    EXPECT_EQ(Server::Database::Integer(rows[0][2]), last - first + 1) << "every day between is stored";
}

TEST_F(DailyPuzzleTest, AMissingScowlPackageFailsTheStartNamingIt) {
    Server::LocalBackendOptions options = _options;
    options.ScowlFolder = _folder / "no-scowl-here";
    Server::LocalBackend backend(options);
    try {
        backend.Start();
        FAIL() << "started without word lists";
    } catch (const std::runtime_error& error) {
        try {
            // Start wraps the cause in an outer error. This call throws the inner one into the
            // handler below; if nothing is nested it simply returns, and the FAIL after it reports
            // that.
            std::rethrow_if_nested(error);
            FAIL() << "no cause given";
        } catch (const std::runtime_error& cause) {
            EXPECT_NE(std::string(cause.what()).find("package scowl"), std::string::npos) << cause.what();
        }
    }
    EXPECT_FALSE(backend.IsRunning());
}

// What the client relies on for every day: six outer letters, the centre in every word, words of four
// letters or more, a pangram, 20-60 words, and exactly the list's words made of the seven letters.
TEST_F(DailyPuzzleTest, FourHundredConsecutiveDaysGiveValidPuzzlesWithoutRepeatingALetterSet) {
    // The same lists the backend uses, loaded separately, so that each day's answers can be worked
    // out again here without the generator.
    Server::WordList words = Server::PuzzlePlan::LoadWords(_options).List;
    Tokens tokens = LogIn(NewPlayer());
    // 500 days of lifetime outlast the 400 days walked below, so a single login serves the whole
    // loop.
    Restart(
        [](Server::LocalBackendOptions& options) { options.TokenLifetime = std::chrono::hours(24 * 500); });
    tokens = LogIn(NewPlayer());
    auto auth = Bearer(tokens.IdToken);

    std::int64_t first = *Server::GameCalendar::ParseDate("2024-03-10");
    // Maps a set of seven letters, as a bit mask, to the last day that used it.
    std::map<std::uint32_t, std::int64_t> lastSeen;
    std::set<std::string> ids;
    for (std::int64_t day = first; day < first + 400; ++day) {
        std::string date = Server::GameCalendar::FormatDate(day);
        // 17:30 UTC is well after the change at 05:00, so the game day equals the calendar date.
        SetClock(date + "T17:30:00Z");
        Reply selection = Get("selection", "/today/", auth);
        ASSERT_EQ(selection.Status, 200) << date;
        ASSERT_EQ(selection.Json().at("Date"), date);
        std::string id = selection.Json().at("PuzzleId");
        EXPECT_TRUE(ids.insert(id).second) << "id repeated on " << date;
        Reply reply = Get("puzzle", "/" + id + "/", auth);
        ASSERT_EQ(reply.Status, 200) << date;
        nlohmann::json puzzle = reply.Json();
        SCOPED_TRACE(date + " " + reply.Body);

        std::string centre = puzzle.at("CenterLetter");
        ASSERT_EQ(centre.size(), 1u);
        ASSERT_TRUE(centre[0] >= 'a' && centre[0] <= 'z');
        std::uint32_t letters = Server::WordList::LetterBit(centre[0]);
        ASSERT_EQ(puzzle.at("OuterLetters").size(), 6u);
        for (const auto& outer : puzzle.at("OuterLetters")) {
            std::string letter = outer;
            ASSERT_EQ(letter.size(), 1u);
            // Outer letters may not include s. The centre letter is held only to a-z by the check
            // above.
            ASSERT_TRUE(letter[0] >= 'a' && letter[0] <= 'z' && letter[0] != 's');
            letters |= Server::WordList::LetterBit(letter[0]);
        }
        // Each letter sets its own bit, so a letter given twice, or the centre repeated among the
        // outer ones, would leave fewer than seven bits.
        ASSERT_EQ(std::popcount(letters), 7) << "seven distinct letters";

        std::vector<std::string> valid = puzzle.at("ValidWords");
        EXPECT_GE(valid.size(), 20u);
        EXPECT_LE(valid.size(), 60u);
        EXPECT_TRUE(std::is_sorted(valid.begin(), valid.end()));
        bool pangram = false;
        for (const std::string& word : valid) {
            EXPECT_GE(word.size(), 4u) << word;
            EXPECT_NE(word.find(centre), std::string::npos) << word;
            // A pangram uses all seven letters, which makes its mask equal to the puzzle's; a word
            // missing one letter has a smaller mask.
            pangram = pangram || Server::WordList::MaskOf(word) == letters;
        }
        EXPECT_TRUE(pangram);
        std::vector<std::string> expected;
        std::uint32_t centreBit = Server::WordList::LetterBit(centre[0]);
        for (std::size_t i = 0; i < words.Words().size(); ++i) {
            // The first test rejects words with a letter outside the seven, the second those
            // without the centre. Length is not tested here, so the list itself must hold no word
            // under four letters for the comparison below to succeed.
            if ((words.Masks()[i] & ~letters) == 0 && (words.Masks()[i] & centreBit)) {
                expected.push_back(words.Words()[i]);
            }
        }
        // Compares order as well as content, so the list must be in the same sorted order as the
        // answers.
        EXPECT_EQ(valid, expected);

        auto seen = lastSeen.find(letters);
        if (seen != lastSeen.end()) {
            // A letter set may come back after a year: one used on the first day is allowed again
            // from day 365 of the loop, not on day 364.
            EXPECT_GE(day - seen->second, 365) << "letter set repeated";
        }
        lastSeen[letters] = day;
    }
}

// A jump of the backend's clock, met by the day's service alone: what runs the store of the missed days
// is held, so whatever completes meanwhile did not wait for it.
class MissedDaysTest : public ::testing::Test {
protected:
    using Day = std::int64_t;

    void SetUp() override {
        std::random_device random;
        // Random numbers in the name keep test processes running side by side out of each other's
        // folder.
        _folder = std::filesystem::temp_directory_path() /
                  ("tessary-missed-days-test-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(_folder);
        _database = std::make_unique<Server::Database>(_folder / "backend.sqlite3");
        _key = std::make_unique<Server::SigningKey>(_folder / "key.pem");
        _identity = std::make_unique<Server::IdentityService>(
            *_database, _clock, *_key, Server::IdentityService::Settings{"https://identity.test"});
        _pool = std::make_unique<Server::UserPoolService>(
            *_database, _clock, *_key, *_identity,
            Server::UserPoolService::Settings{"client", "pool", "https://userpool.test/pool"});
        _generator = Server::PuzzlePlan::Generator(Server::PuzzlePlan::LoadWords(_options), _options);
    }
    // The database is closed before its folder is removed. The error_code overload keeps a failed
    // clean-up from throwing out of the teardown.
    void TearDown() override {
        _database.reset();
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
    }

    // The service, its missed days' stores held in _held until a test runs them.
    std::unique_ptr<Server::DailyPuzzleService> Open() {
        // The last argument is what the service hands its background work to. Storing the task
        // instead of running it makes the moment between answering and filling the gap last as
        // long as a test needs.
        return std::make_unique<Server::DailyPuzzleService>(
            *_generator, *_database, _clock, *_pool,
            [this](std::function<void()> task) { _held.push_back(std::move(task)); });
    }
    Day Today() const { return Server::GameCalendar::GameDayNumber(_clock.Now()); }
    // Six in the morning UTC is an hour past the change of day, so the game day is exactly `day`.
    // Day numbers count from 1970-01-01, as the system clock does.
    void JumpTo(Day day) {
        _clock.Set(Server::GameCalendar::TimePoint(std::chrono::days(day) + std::chrono::hours(6)));
    }
    void RunHeld() {
        // Empties _held before running anything, so a task that queues another appends to a fresh
        // vector and not to the one being walked. The new task then waits for the next call.
        for (auto& task : std::exchange(_held, {})) {
            task();
        }
    }
    // Reads the table itself, not the service, and checks on the way that each stored id is the
    // one planned for its day.
    std::vector<Day> StoredDays() {
        std::vector<Day> days;
        for (const auto& row : _database->Query("SELECT day, id FROM published_puzzles ORDER BY day")) {
            days.push_back(Server::Database::Integer(row[0]));
            EXPECT_EQ(Server::Database::Text(row[1]), _generator->IdForDay(days.back())) << days.back();
        }
        return days;
    }
    static std::vector<Day> Days(Day from, Day to) { // both ends included
        std::vector<Day> days;
        for (Day day = from; day <= to; ++day) {
            days.push_back(day);
        }
        return days;
    }

    std::filesystem::path _folder;
    Server::PuzzleOptions _options;
    Server::ServerClock _clock{Server::GameCalendar::ParseDateTime("2024-03-10T05:00:00Z"), {}};
    std::unique_ptr<Server::Database> _database;
    std::unique_ptr<Server::SigningKey> _key;
    std::unique_ptr<Server::IdentityService> _identity;
    std::unique_ptr<Server::UserPoolService> _pool;
    std::unique_ptr<Server::PuzzleGenerator> _generator;
    std::vector<std::function<void()>> _held;
};

TEST_F(MissedDaysTest, ANewDayIsAnsweredWhileTheDaysMissedBeforeItWaitToBeStored) {
    auto daily = Open();
    Day first = Today();
    std::string firstId = daily->Publish(first)->Id;
    // With no earlier day in the store there is nothing to catch up on, so no task is handed over.
    EXPECT_TRUE(_held.empty()) << "the first start stores its days itself";

    JumpTo(first + 200);
    EXPECT_FALSE(daily->IsPublished(Today()));
    EXPECT_EQ(daily->Publish(Today())->Id, _generator->IdForDay(first + 200));
    // The 199 days between are handed over as one task, not one for each day.
    ASSERT_EQ(_held.size(), 1u);
    EXPECT_EQ(StoredDays(), (std::vector<Day>{first, first + 200})) << "the day asked for is stored first";
    EXPECT_TRUE(daily->IsPublished(first + 200));
    // A stored day still gives its old id while the gap waits, and a day inside the gap does not
    // yet count as published.
    EXPECT_EQ(daily->Publish(first)->Id, firstId);
    EXPECT_FALSE(daily->IsPublished(first + 100));

    RunHeld();
    EXPECT_EQ(StoredDays(), Days(first, first + 200));
    EXPECT_TRUE(daily->IsPublished(first + 100));
    EXPECT_TRUE(_held.empty());
}

TEST_F(MissedDaysTest, DaysARunLeftUnstoredAreStoredAtTheNextStartAndAGapOverAYearStays) {
    Day first = Today();
    {
        auto daily = Open();
        JumpTo(first + 30);
        // Publishes day 30 at once and hands over the 29 days between; clearing _held below plays
        // a process that ended before doing them.
        daily->Publish(Today());
        // The run ends before its store of the missed days ran.
        _held.clear();
    }
    EXPECT_EQ(StoredDays(), (std::vector<Day>{first, first + 30}));
    // The service is dropped as soon as it is made and nothing held is run, so the constructor
    // alone must have filled the gap.
    Open();
    EXPECT_EQ(StoredDays(), Days(first, first + 30));

    // Day 430 is 400 days after the last stored one. The start stores its own day but leaves the
    // gap, giving 31 old days plus one.
    JumpTo(first + 30 + 400);
    auto daily = Open();
    EXPECT_TRUE(_held.empty());
    std::vector<Day> expected = Days(first, first + 30);
    expected.push_back(first + 430);
    EXPECT_EQ(StoredDays(), expected) << "more than a year away: nothing filled in";
}

} // namespace
