/*
 * Checks and shifts day strings by converting them to UTC midnight and back.
 */
#include "Code/Services/Stats/Library/GameDays.h"

#include "Engine/Core/Time.h"

#include <chrono>
#include <exception>

namespace Code::Services::Stats::Library {

bool IsGameDay(const std::string& date) {
    if (date.size() != 10)
        return false;
    try {
        // Formatting the parsed day must give back the same text, so a date that parsing would
        // shift is refused too.
        return Engine::FormatDate(Engine::ParseUtc(date + "T00:00:00Z")) == date;
    } catch (const std::exception&) {
        return false;
    }
}

std::string DaysAfter(const std::string& date, int n) {
    return Engine::FormatDate(Engine::ParseUtc(date + "T00:00:00Z") + std::chrono::hours(24) * n);
}

} // namespace Code::Services::Stats::Library
