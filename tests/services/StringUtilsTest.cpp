#include "Code/Util/StringUtils.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace {

using Code::Util::StringUtils;

TEST(StringUtilsTest,
     RandomStringsDrawEveryCharacterOfTheAlphabetUniformlySoTheQuestionMarkComesTwiceAsOften) {
    ASSERT_EQ(StringUtils::Characters.size(), 78u);
    constexpr int Strings = 20000; // 160,000 characters: about 2,050 per alphabet position
    std::map<char, int> counts;
    for (int i = 0; i < Strings; ++i) {
        auto s = StringUtils::CreateRandomString(8);
        ASSERT_EQ(s.size(), 8u);
        for (char c : s)
            ++counts[c];
    }
    ASSERT_EQ(counts.size(), 77u) << "every distinct character, nothing else";
    for (auto& [c, n] : counts)
        ASSERT_NE(StringUtils::Characters.find(c), std::string_view::npos) << c;

    const double perPosition = Strings * 8.0 / 78.0;
    for (auto& [c, n] : counts) {
        const double expected = c == '?' ? 2 * perPosition : perPosition;
        // Five standard deviations either way: a fault such as a missed last index or a modulo bias
        // shows, chance alone does not.
        EXPECT_NEAR(n, expected, 5 * std::sqrt(expected)) << "character " << c;
    }
}

TEST(StringUtilsTest, RandomStringOfZeroOrNegativeLengthIsEmpty) {
    EXPECT_EQ(StringUtils::CreateRandomString(0), "");
    EXPECT_EQ(StringUtils::CreateRandomString(-3), "");
    EXPECT_EQ(StringUtils::CreateRandomString(1).size(), 1u);
}

} // namespace
