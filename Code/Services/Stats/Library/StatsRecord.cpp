/*
 * Reads, checks, searches and updates the list of played days. Parse lets a record through only
 * when its days are strictly ascending, and Upsert relies on that order for its binary search and
 * keeps it when inserting. Entries gives the readers an empty list when there is none, so they
 * need no check of their own.
 */
#include "Code/Services/Stats/Library/StatsRecord.h"

#include "Code/Services/Puzzle/TitleLadder.h"
#include "Code/Services/PuzzleStorage/Library/PuzzleId.h"
#include "Code/Services/Stats/Library/GameDays.h"
#include "Code/Util/JsonHelper.h"
#include "Engine/Core/Error.h"

#include <algorithm>
#include <set>

namespace Code::Services::Stats::Library {

namespace {

void CheckDay(const DayRecord& day, const std::string& previousDate) {
    const std::string date = day.Date.value_or("");
    if (!IsGameDay(date))
        throw Engine::Error("a day without a date of the form yyyy-MM-dd: \"" + date + "\"");
    // Comparing text is enough here: the date has passed IsGameDay, and fixed-width year-month-day
    // strings sort as the calendar does.
    if (!previousDate.empty() && date <= previousDate)
        throw Engine::Error("days out of order or twice: " + date + " after " + previousDate);
    if (!PuzzleStorage::Library::PuzzleId::IsPlainName(day.PuzzleId.value_or("")))
        throw Engine::Error("day " + date + " has no plain puzzle id");
    if (!day.FoundWords)
        throw Engine::Error("day " + date + " has no found words");
    // With a maximum of 0 the upper limit is not applied, so 5 of 0 passes while 27 of 26 is
    // refused.
    if (day.Score < 0 || day.MaxScore < 0 || (day.MaxScore > 0 && day.Score > day.MaxScore))
        throw Engine::Error("day " + date + " has a score outside 0 to its maximum");
    if (day.Rank && (*day.Rank < 0 || *day.Rank >= Puzzle::TitleLadder::LevelCount))
        throw Engine::Error("day " + date + " has a rank off the ladder");
}

} // namespace

StatsRecord StatsRecord::Parse(const std::string& json) {
    StatsRecord record;
    try {
        record = Util::JsonHelper::FromJson<StatsRecord>(json);
    } catch (const std::exception& e) {
        throw Engine::Error(std::string("not a record of days: ") + e.what());
    }
    // A missing list is an error, but an empty one is a valid record.
    if (!record.Days)
        throw Engine::Error("no list of days");
    std::string previous;
    for (const auto& day : *record.Days) {
        CheckDay(day, previous);
        previous = *day.Date;
    }
    return record;
}

std::string StatsRecord::ToJson() const {
    StatsRecord out = *this;
    // Fills in an empty list on the copy, since Parse would refuse a record written without one.
    if (!out.Days)
        out.Days.emplace();
    return Util::JsonHelper::ToJson(out);
}

const std::vector<DayRecord>& StatsRecord::Entries() const {
    static const std::vector<DayRecord> none;
    return Days ? *Days : none;
}

// The pointer leads into the list itself, so an Upsert may invalidate it.
const DayRecord* StatsRecord::Find(const std::string& date) const {
    for (const auto& day : Entries())
        if (day.Date == date)
            return &day;
    return nullptr;
}

bool StatsRecord::Upsert(DayRecord day) {
    auto& days = Days ? *Days : Days.emplace();
    auto at = std::lower_bound(
        days.begin(), days.end(), day.Date,
        [](const DayRecord& d, const std::optional<std::string>& date) { return d.Date < date; });
    if (at != days.end() && at->Date == day.Date) {
        // Compared before the move below overwrites the old entry; false tells the caller that
        // nothing changed.
        const bool same = at->PuzzleId == day.PuzzleId && at->FoundWords == day.FoundWords &&
                          at->Score == day.Score && at->MaxScore == day.MaxScore && at->Rank == day.Rank;
        *at = std::move(day);
        return !same;
    }
    days.insert(at, std::move(day));
    return true;
}

bool IsPangramOfItsDay(const std::string& word) {
    // Counts distinct characters, not length: "planting" has eight letters but seven different
    // ones, so it counts.
    return std::set<char>(word.begin(), word.end()).size() >= 7;
}

} // namespace Code::Services::Stats::Library
