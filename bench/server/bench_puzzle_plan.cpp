#include "Server/LocalBackend.h"
#include "Server/Puzzles/PuzzleGenerator.h"
#include "Server/Puzzles/PuzzlePlan.h"
#include "Server/Puzzles/WordFrequencies.h"
#include "Server/Puzzles/WordList.h"

#include <benchmark/benchmark.h>

namespace {

constexpr std::int64_t FirstDay = 19792; // 2024-03-10

constexpr std::int64_t Today = 20812; // 2026-12-25

// The start-up of a backend with default options: scowl up to level 35, the word frequencies, the
// blocklists, and a year of days planned from 2024-03-10 (from the plan's start) and from 2026-12-25
// (three years of the plan before it).
void PlanYear(benchmark::State& state) {
    Server::LocalBackendOptions options;
    const std::int64_t first = state.range(0);
    for (auto _ : state) {
        auto generator = Server::PuzzlePlan::Generator(Server::PuzzlePlan::LoadWords(options), options);
        std::size_t words = 0;
        for (std::int64_t day = first; day < first + 365; ++day) {
            words += generator->ForDay(day)->Record.ValidWords.size();
        }
        benchmark::DoNotOptimize(words);
    }
}
BENCHMARK(PlanYear)->Arg(FirstDay)->Arg(Today)->Unit(benchmark::kMillisecond);

// The floor under it: reading the frequency file alone.
void LoadFrequencies(benchmark::State& state) {
    Server::LocalBackendOptions options;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Server::WordFrequencies::Load(options.FrequencyFile).Size());
    }
}
BENCHMARK(LoadFrequencies)->Unit(benchmark::kMillisecond);

void LoadWordLists(benchmark::State& state) {
    Server::LocalBackendOptions options;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Server::PuzzlePlan::LoadWords(options).List.Words().size());
    }
}
BENCHMARK(LoadWordLists)->Unit(benchmark::kMillisecond);

void BuildGenerator(benchmark::State& state) {
    auto words = Server::PuzzlePlan::LoadWords(Server::LocalBackendOptions{});
    for (auto _ : state) {
        Server::PuzzleGenerator generator(words.List, words.Unblocked, Server::PuzzleRules{});
        benchmark::DoNotOptimize(generator.LetterSetCount());
    }
}
BENCHMARK(BuildGenerator)->Unit(benchmark::kMillisecond);

void MakeOnePuzzle(benchmark::State& state) {
    Server::PuzzleGenerator generator(Server::PuzzlePlan::LoadWords(Server::LocalBackendOptions{}).List,
                                      Server::PuzzleRules{});
    std::int64_t day = FirstDay;
    for (auto _ : state) {
        // Each day once: the cache would otherwise answer.
        benchmark::DoNotOptimize(generator.ForDay(day++)->Json.size());
    }
}
BENCHMARK(MakeOnePuzzle)->Unit(benchmark::kMicrosecond);

} // namespace
