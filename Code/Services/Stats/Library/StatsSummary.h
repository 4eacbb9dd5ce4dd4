#pragma once
// What the statistics popup shows, computed from the record as of a game day ("today"): days played,
// the current and longest runs of consecutive days played, words and pangrams over all days, the best
// rank and the rank of each of the last 30 days. A day not yet played today does not break the
// current run: it counts back from today when today is played, else from yesterday.
#include "Code/Services/Stats/Library/StatsRecord.h"

#include <array>
#include <optional>
#include <string>

namespace Code::Services::Stats::Library {

struct StatsSummary {
    static constexpr int ChartDays = 30;

    int Played = 0;
    int CurrentStreak = 0;
    int LongestStreak = 0;
    int Words = 0;
    int Pangrams = 0;
    std::optional<int> BestRank; // the ladder's level; none before a day with a known rank
    // Oldest first, today last: the rank reached on each day, none for a day without play (or whose
    // rank is not known).
    std::array<std::optional<int>, ChartDays> Chart{};
    std::array<bool, ChartDays> ChartPlayed{};

    static StatsSummary Of(const StatsRecord& record, const std::string& today);
};

} // namespace Code::Services::Stats::Library
