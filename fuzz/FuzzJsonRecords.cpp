// The records the game reads from the backend and from its own cache files: any text either reads as a
// record or fails with the serializer's error, and a record that reads writes back to the same record.
// The record of play is checked for its shape on reading: it reads, writes back the same and sums up,
// or it is refused as damaged.
#include "Code/Services/PuzzleSelection/Library/Selection.h"
#include "Code/Services/PuzzleStorage/Library/Puzzle.h"
#include "Code/Services/Stats/Library/StatsSummary.h"
#include "Code/Util/JsonHelper.h"
#include "Engine/Core/Error.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

template <typename T> void RoundTrip(const std::string& text) {
    T first;
    try {
        first = Code::Util::JsonHelper::FromJson<T>(text);
    } catch (const nlohmann::json::exception&) {
        return; // malformed or mistyped input is refused, which is what the caller handles
    }
    const std::string written = Code::Util::JsonHelper::ToJson(first);
    const T second = Code::Util::JsonHelper::FromJson<T>(written);
    if (Code::Util::JsonHelper::ToJson(second) != written)
        std::abort();
}

void RecordOfPlay(const std::string& text) {
    using Code::Services::Stats::Library::StatsRecord;
    StatsRecord record;
    try {
        record = StatsRecord::Parse(text);
    } catch (const Engine::Error&) {
        return; // damaged: moved aside and rebuilt by its service
    }
    if (StatsRecord::Parse(record.ToJson()).ToJson() != record.ToJson())
        std::abort();
    auto summary = Code::Services::Stats::Library::StatsSummary::Of(record, "2024-03-01");
    if (summary.CurrentStreak > summary.LongestStreak || summary.LongestStreak > summary.Played)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    RoundTrip<Code::Services::PuzzleStorage::Library::Puzzle>(text);
    RoundTrip<Code::Services::PuzzleSelection::Library::Selection>(text);
    RoundTrip<std::vector<std::string>>(text); // the found-words file
    RecordOfPlay(text);
    return 0;
}
