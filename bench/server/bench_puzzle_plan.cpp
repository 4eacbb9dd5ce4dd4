#include "Server/PuzzleGenerator.h"
#include "Server/WordList.h"

#include <benchmark/benchmark.h>

namespace {

constexpr const char* DefaultWords = "/usr/share/dict/american-english";
constexpr std::int64_t FirstDay = 19792; // 2024-03-10

void PlanYear(benchmark::State& state) {
    for (auto _ : state) {
        Server::PuzzleGenerator generator(Server::WordList::Load(DefaultWords), Server::PuzzleRules{});
        std::size_t words = 0;
        for (std::int64_t day = FirstDay; day < FirstDay + 365; ++day) {
            words += generator.ForDay(day)->Record.ValidWords.size();
        }
        benchmark::DoNotOptimize(words);
    }
}
BENCHMARK(PlanYear)->Unit(benchmark::kMillisecond);

void LoadWordList(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(Server::WordList::Load(DefaultWords).Words().size());
    }
}
BENCHMARK(LoadWordList)->Unit(benchmark::kMillisecond);

void BuildGenerator(benchmark::State& state) {
    auto words = Server::WordList::Load(DefaultWords);
    for (auto _ : state) {
        Server::PuzzleGenerator generator(words, Server::PuzzleRules{});
        benchmark::DoNotOptimize(generator.LetterSetCount());
    }
}
BENCHMARK(BuildGenerator)->Unit(benchmark::kMillisecond);

void MakeOnePuzzle(benchmark::State& state) {
    Server::PuzzleGenerator generator(Server::WordList::Load(DefaultWords), Server::PuzzleRules{});
    std::int64_t day = FirstDay;
    for (auto _ : state) {
        // Each day once: the cache would otherwise answer.
        benchmark::DoNotOptimize(generator.ForDay(day++)->Json.size());
    }
}
BENCHMARK(MakeOnePuzzle)->Unit(benchmark::kMicrosecond);

} // namespace
