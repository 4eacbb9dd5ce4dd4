// What the puzzle data costs on the main thread: reading a day's puzzle from its cache text, and saving
// the found words after an accepted word (JSON text plus the atomic, flushed replacement of the file);
// beside that save, the record of play's own save after the same word, and the statistics drawn from a
// year of it when the popup opens.
#include "Code/Services/PuzzleStorage/Library/Puzzle.h"
#include "Code/Services/Stats/Library/GameDays.h"
#include "Code/Services/Stats/Library/StatsSummary.h"
#include "Code/Util/JsonHelper.h"
#include "Engine/Core/Files.h"

#include <benchmark/benchmark.h>
#include <filesystem>

namespace {

using Code::Services::PuzzleStorage::Library::Puzzle;
using Code::Util::JsonHelper;

std::vector<std::string> Words(int count) {
    std::vector<std::string> words;
    for (int i = 0; i < count; ++i)
        words.push_back("pla" + std::string(static_cast<size_t>(1 + i % 6), "ntecl"[i % 5]) +
                        std::to_string(i));
    return words;
}

// A large day: 120 valid words.
void BM_PuzzleFromCacheText(benchmark::State& state) {
    Puzzle puzzle{"2024-03-10", "a", std::vector<std::string>{"t", "p", "n", "l", "e", "c"}, Words(120)};
    const std::string text = JsonHelper::ToJson(puzzle);
    for (auto _ : state)
        benchmark::DoNotOptimize(JsonHelper::FromJson<Puzzle>(text));
    state.SetBytesProcessed(state.iterations() * static_cast<benchmark::IterationCount>(text.size()));
}
BENCHMARK(BM_PuzzleFromCacheText);

// One accepted word with state.range(0) words found.
void BM_PersistFoundWords(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / "tessary-bench-found-words";
    std::filesystem::create_directories(dir);
    const auto words = Words(static_cast<int>(state.range(0)));
    const std::string path = (dir / "2024-03-10.json").string();
    for (auto _ : state)
        Engine::Files::WriteAllText(path, JsonHelper::ToJson(words));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PersistFoundWords)->Arg(10)->Arg(120)->Unit(benchmark::kMicrosecond);

using Code::Services::Stats::Library::DaysAfter;
using Code::Services::Stats::Library::StatsRecord;
using Code::Services::Stats::Library::StatsSummary;

// A year of play, 30 words a day, one day in seven missed.
StatsRecord YearOfPlay() {
    StatsRecord record;
    std::string day = "2024-01-01";
    for (int i = 0; i < 365; ++i, day = DaysAfter(day, 1))
        if (i % 7 != 3)
            record.Upsert({day, "p" + std::to_string(i), Words(30), 60, 200, 6});
    return record;
}

void BM_SaveRecordOfAYear(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / "tessary-bench-statistics";
    std::filesystem::create_directories(dir);
    const auto record = YearOfPlay();
    const std::string path = (dir / "statistics.json").string();
    for (auto _ : state)
        Engine::Files::WriteAllText(path, record.ToJson());
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveRecordOfAYear)->Unit(benchmark::kMicrosecond);

void BM_ReadRecordOfAYear(benchmark::State& state) {
    const std::string text = YearOfPlay().ToJson();
    for (auto _ : state)
        benchmark::DoNotOptimize(StatsRecord::Parse(text));
    state.SetBytesProcessed(state.iterations() * static_cast<benchmark::IterationCount>(text.size()));
}
BENCHMARK(BM_ReadRecordOfAYear)->Unit(benchmark::kMicrosecond);

void BM_SummaryOfAYear(benchmark::State& state) {
    const auto record = YearOfPlay();
    for (auto _ : state)
        benchmark::DoNotOptimize(StatsSummary::Of(record, "2024-12-31"));
}
BENCHMARK(BM_SummaryOfAYear)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
