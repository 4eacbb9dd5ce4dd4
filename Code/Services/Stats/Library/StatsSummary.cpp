/*
 * Derives the statistics from a record in one pass over its days, then works out the streaks and
 * the chart. The pass gathers the dates with found words in a sorted set, which both streak
 * helpers and the chart consult.
 */
#include "Code/Services/Stats/Library/StatsSummary.h"

#include "Code/Services/Stats/Library/GameDays.h"

#include <algorithm>
#include <set>

namespace Code::Services::Stats::Library {

namespace {

int LongestRun(const std::set<std::string>& played) {
    int longest = 0;
    int run = 0;
    std::string previous;
    for (const auto& day : played) {
        // Relies on the set's ascending order. Days 1, 2 and 4 of a month give runs of 1, 2 and 1,
        // so the longest is 2.
        run = (!previous.empty() && DaysAfter(previous, 1) == day) ? run + 1 : 1;
        longest = std::max(longest, run);
        previous = day;
    }
    return longest;
}

int RunEndingAt(const std::set<std::string>& played, std::string day) {
    int run = 0;
    // Steps back until a day is missing; a start day that was not played gives 0.
    while (played.count(day)) {
        ++run;
        day = DaysAfter(day, -1);
    }
    return run;
}

} // namespace

StatsSummary StatsSummary::Of(const StatsRecord& record, const std::string& today) {
    StatsSummary s;
    std::set<std::string> played;
    for (const auto& day : record.Entries()) {
        const auto& words = day.FoundWords.value_or(std::vector<std::string>{});
        if (words.empty())
            continue; // a day counts once a word of it is saved
        played.insert(day.Date.value_or(""));
        s.Words += static_cast<int>(words.size());
        s.Pangrams += static_cast<int>(std::count_if(words.begin(), words.end(), IsPangramOfItsDay));
        if (day.Rank && (!s.BestRank || *day.Rank > *s.BestRank))
            s.BestRank = *day.Rank;
    }
    s.Played = static_cast<int>(played.size());
    s.LongestStreak = LongestRun(played);
    s.CurrentStreak = RunEndingAt(played, played.count(today) ? today : DaysAfter(today, -1));
    for (int i = 0; i < ChartDays; ++i) {
        // Slot 0 is 29 days before today and slot 29 is today.
        const std::string date = DaysAfter(today, i - (ChartDays - 1));
        const auto slot = static_cast<std::size_t>(i);
        s.ChartPlayed[slot] = played.count(date) > 0;
        // An entry without words is not in the set, so its rank stays out of the chart.
        if (const auto* day = record.Find(date); day && s.ChartPlayed[slot])
            s.Chart[slot] = day->Rank;
    }
    return s;
}

} // namespace Code::Services::Stats::Library
