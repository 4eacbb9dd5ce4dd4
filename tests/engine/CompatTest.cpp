// The stand-ins for what some standard libraries lack, tested on every toolchain: the fallbacks
// themselves, and what the engine uses in their place.
#include "Engine/Core/AtomicSharedPtr.h"
#include "Engine/Core/FloatParse.h"
#include "Engine/Core/Task.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace Engine;

namespace {

// One row of the parser table: the input, then the outcome a from_chars-style parser must report.
// An empty Error means success, and Value is compared only for those rows.
struct FloatCase {
    const char* Text;
    std::errc Error;
    size_t Read; // characters consumed (0 on invalid_argument)
    float Value; // on success; NAN for a nan
};

// The failing rows come in two kinds that differ in Read. Text that starts no number consumes
// nothing, while a number too large or too small for a float is still consumed whole, as the 5
// characters of "-1e39" show.
const FloatCase FloatCases[] = {
    {"0", {}, 1, 0.0f},
    {"1.5", {}, 3, 1.5f},
    {"-2.25px", {}, 5, -2.25f},
    {".5", {}, 2, 0.5f},
    {"5.", {}, 2, 5.0f},
    {"-.75", {}, 4, -0.75f},
    {"1e3", {}, 3, 1000.0f},
    {"1.5E+2", {}, 6, 150.0f},
    {"2e-1", {}, 4, 0.2f},
    {"1e", {}, 1, 1.0f}, // an exponent needs digits: the 'e' is left unread
    {"1e+", {}, 1, 1.0f},
    {"3.e2x", {}, 4, 300.0f},
    {"12%", {}, 2, 12.0f},
    {"007", {}, 3, 7.0f},
    {"0x10", {}, 1, 0.0f},    // no hex: the number is the 0
    {"1e-40", {}, 5, 1e-40f}, // a denormal is in range
    {"inf", {}, 3, INFINITY},
    {"-Infinity", {}, 9, -INFINITY},
    {"infinit", {}, 3, INFINITY},
    {"nan", {}, 3, NAN},
    {"nan(abc_1)", {}, 10, NAN},
    {"nan(", {}, 3, NAN},
    {"+1", std::errc::invalid_argument, 0, 0},
    {" 1", std::errc::invalid_argument, 0, 0},
    {"", std::errc::invalid_argument, 0, 0},
    {"-", std::errc::invalid_argument, 0, 0},
    {".", std::errc::invalid_argument, 0, 0},
    {"-+1", std::errc::invalid_argument, 0, 0},
    {"e5", std::errc::invalid_argument, 0, 0},
    {"px", std::errc::invalid_argument, 0, 0},
    {"1e39", std::errc::result_out_of_range, 4, 0},
    {"-1e39", std::errc::result_out_of_range, 5, 0},
    {"1e-50", std::errc::result_out_of_range, 5, 0},
    {"99999999999999999999999999999999999999999", std::errc::result_out_of_range, 41, 0},
};

using Parser = std::from_chars_result (*)(const char*, const char*, float&);

// Runs the whole table through one parser. The trace names the parser and the input, so a failure
// inside the loop can be matched to its row.
void ExpectParses(Parser parse, const char* parserName) {
    for (const auto& c : FloatCases) {
        SCOPED_TRACE(std::string(parserName) + " reading \"" + c.Text + "\"");
        const char* last = c.Text + std::strlen(c.Text);
        // A value that no row expects, so a write to the output on failure shows up.
        float value = 42.0f;
        auto [ptr, ec] = parse(c.Text, last, value);
        EXPECT_EQ(ec, c.Error);
        if (c.Error == std::errc::invalid_argument) {
            EXPECT_EQ(ptr, c.Text);
        } else {
            // Covers success and out of range alike: in both the pointer ends just past the
            // number, so "-2.25px" stops after 5 characters with "px" unread.
            EXPECT_EQ(ptr - c.Text, static_cast<std::ptrdiff_t>(c.Read));
        }
        if (c.Error != std::errc()) {
            EXPECT_EQ(value, 42.0f) << "a failed parse leaves the value alone";
        } else if (std::isnan(c.Value)) {
            // A NaN compares unequal to itself, so EXPECT_EQ would fail even on a correct result.
            EXPECT_TRUE(std::isnan(value));
        } else {
            // The comparison is exact on purpose: the parser must round to the very float the
            // compiler makes of the literal. Infinities compare equal here too.
            EXPECT_EQ(value, c.Value);
        }
    }
}

TEST(CompatTest, StrictStrtofReadsWhatFromCharsReads) {
    ExpectParses(&StrictStrtof, "StrictStrtof");
}

// The same table as for StrictStrtof, so the function the engine calls and the fallback can't
// drift apart on any of these inputs.
TEST(CompatTest, EngineFromCharsReadsTheSameOnThisToolchain) {
    ExpectParses(&FromChars, "FromChars");
}

TEST(CompatTest, StrictStrtofReadsOnlyUpToLastAndKeepsTheSignOfZero) {
    const char text[] = "12345";
    float value = 0;
    // The end lies between '2' and '3' with more digits in memory behind it. A parser that relied
    // on a terminator would read 12345.
    auto result = StrictStrtof(text, text + 2, value); // not NUL-terminated at last
    EXPECT_EQ(result.ptr, text + 2);
    EXPECT_EQ(value, 12.0f);

    const char text2[] = "1.5e7";
    // The visible text is "1.5e". An exponent without digits doesn't count, so the parse ends
    // before the 'e', after 3 characters.
    result = StrictStrtof(text2, text2 + 4, value); // the exponent's digit lies past last
    EXPECT_EQ(result.ptr, text2 + 3);
    EXPECT_EQ(value, 1.5f);

    const char negativeZero[] = "-0.0";
    result = StrictStrtof(negativeZero, negativeZero + 4, value);
    EXPECT_EQ(result.ec, std::errc());
    EXPECT_EQ(value, 0.0f);
    // -0.0f equals 0.0f, so the check above can't see the sign; signbit can.
    EXPECT_TRUE(std::signbit(value));
}

TEST(CompatTest, StrictStrtofRoundsLikeTheCompiler) {
    // Each text is paired by index with the same literal compiled as a float. 16777217 is 2^24 +
    // 1, which a float can't hold, so that pair tests rounding, and two others sit at the smallest
    // normal and the largest finite float.
    const char* texts[] = {"0.1", "3.14159274", "16777217", "1.17549435e-38", "3.40282347e38", "0.333333343"};
    const float expected[] = {0.1f, 3.14159274f, 16777217.0f, 1.17549435e-38f, 3.40282347e38f, 0.333333343f};
    for (size_t i = 0; i < std::size(texts); ++i) {
        float value = 0;
        auto result = StrictStrtof(texts[i], texts[i] + std::strlen(texts[i]), value);
        EXPECT_EQ(result.ec, std::errc()) << texts[i];
        EXPECT_EQ(value, expected[i]) << texts[i];
    }
}

TEST(CompatTest, SharedPtrCellSwapsUnderContentionWithoutLosingAnUpdate) {
    SharedPtrCell<const int> cell(std::make_shared<const int>(0));
    constexpr int Threads = 4, Increments = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&] {
            // Each round adds one through compare-and-swap. A lost update would leave the final
            // count below 4 * 2000 = 8000.
            for (int i = 0; i < Increments; ++i) {
                auto current = cell.load(std::memory_order_acquire);
                // The loop body is empty because a failed exchange puts the cell's present pointer
                // into current. The next try then builds its new value from that, not from the
                // outdated one.
                while (!cell.compare_exchange_weak(current, std::make_shared<const int>(*current + 1),
                                                   std::memory_order_acq_rel, std::memory_order_acquire)) {
                }
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(*cell.load(), Threads * Increments);

    auto old = cell.exchange(std::make_shared<const int>(-1));
    EXPECT_EQ(*old, Threads * Increments);
    cell.store(std::make_shared<const int>(7));
    EXPECT_EQ(*cell.load(), 7);
}

TEST(CompatTest, SharedPtrCellFailedExchangeReportsTheCurrentValue) {
    auto first = std::make_shared<const int>(1);
    SharedPtrCell<const int> cell(first);
    auto stale = std::make_shared<const int>(1); // equal value, other object: not what the cell holds
    // The weak form may also fail spuriously, which does no harm here since failure is what the
    // test expects.
    EXPECT_FALSE(cell.compare_exchange_weak(stale, std::make_shared<const int>(2), std::memory_order_acq_rel,
                                            std::memory_order_acquire));
    EXPECT_EQ(stale, first);
    EXPECT_EQ(first.use_count(), 3); // ours, the cell's and the one handed back
}

// Takes the inner task by value, so the coroutine frame owns it for as long as it is suspended on
// it.
Task<int> Twice(Task<int> inner) {
    co_return 2 * co_await inner;
}

TEST(CompatTest, CoroutineNamesResumeThroughTheEngineTask) {
    TaskCompletionSource<int> source;
    auto task = Twice(source.GetTask());
    EXPECT_FALSE(task.IsCompleted());
    // Setting the result must resume the waiting coroutine before this call returns, because the
    // next line checks completion without waiting. The awaited 21 is doubled to 42.
    source.TrySetResult(21);
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.GetResult(), 42);
    // A no-op coroutine handle converts to the plain handle type and isn't null, which shows that
    // the std names work with this toolchain.
    std::coroutine_handle<> none = std::noop_coroutine();
    EXPECT_TRUE(static_cast<bool>(none));
}

} // namespace
