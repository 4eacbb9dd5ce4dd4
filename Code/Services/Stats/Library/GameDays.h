#pragma once
// Game days as the record and the summary write them, "yyyy-MM-dd": which strings are real calendar
// days, and counting days forward and back.
#include <string>

namespace Code::Services::Stats::Library {

// A real calendar day written "yyyy-MM-dd".
bool IsGameDay(const std::string& date);
// The game day n days after date (n may be negative); both "yyyy-MM-dd".
std::string DaysAfter(const std::string& date, int n);

} // namespace Code::Services::Stats::Library
