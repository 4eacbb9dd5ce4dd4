#include "Server/PuzzleGenerator.h"
#include "Server/PuzzlePlan.h"
#include "Server/WordList.h"

#include <benchmark/benchmark.h>

namespace {

constexpr std::int64_t FirstDay = 19792; // 2024-03-10

// The start-up of a backend with default options: scowl up to level 35, the blocklist, the plan.
void PlanYear(benchmark::State& state) {
    Server::LocalBackendOptions options;
    for (auto _ : state) {
        Server::PuzzleGenerator generator(Server::PuzzlePlan::LoadWords(options).List,
                                          Server::PuzzlePlan::Rules(options));
        std::size_t words = 0;
        for (std::int64_t day = FirstDay; day < FirstDay + 365; ++day) {
            words += generator.ForDay(day)->Record.ValidWords.size();
        }
        benchmark::DoNotOptimize(words);
    }
}
BENCHMARK(PlanYear)->Unit(benchmark::kMillisecond);

void LoadWordLists(benchmark::State& state) {
    Server::LocalBackendOptions options;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Server::PuzzlePlan::LoadWords(options).List.Words().size());
    }
}
BENCHMARK(LoadWordLists)->Unit(benchmark::kMillisecond);

void BuildGenerator(benchmark::State& state) {
    auto words = Server::PuzzlePlan::LoadWords(Server::LocalBackendOptions{}).List;
    for (auto _ : state) {
        Server::PuzzleGenerator generator(words, Server::PuzzleRules{});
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
