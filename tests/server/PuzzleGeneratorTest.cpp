#include "Server/PuzzleGenerator.h"

#include "Server/GameCalendar.h"
#include "Server/WordList.h"

#include <gtest/gtest.h>
#include <stdexcept>

using Server::PuzzleGenerator;
using Server::PuzzleRules;
using Server::WordList;

namespace {

constexpr const char* DefaultWords = "/usr/share/dict/american-english";

const WordList& DefaultList() {
    static const WordList list = WordList::Load(DefaultWords);
    return list;
}

std::int64_t Day(const char* date) {
    return *Server::GameCalendar::ParseDate(date);
}

TEST(WordListTest, KeepsLowerCaseWordsOfFourLettersOrMoreWithAtMostSevenLetters) {
    WordList list =
        WordList::FromText("Apple\napple\nbee\nbeekeeper\ndon't\nabcdefgh\nzzzz\r\ncafé\napple\n");
    EXPECT_EQ(list.Words(), (std::vector<std::string>{"apple", "beekeeper", "zzzz"}));
    EXPECT_EQ(list.Masks()[0], WordList::LetterBit('a') | WordList::LetterBit('p') |
                                   WordList::LetterBit('l') | WordList::LetterBit('e'));
}

TEST(PuzzleGeneratorTest, SameDayAndSeedGiveTheSamePuzzleOnEveryRun) {
    PuzzleGenerator first(DefaultList(), PuzzleRules{});
    PuzzleGenerator second(DefaultList(), PuzzleRules{});
    for (std::int64_t day = Day("2024-03-01"); day < Day("2024-03-15"); ++day) {
        EXPECT_EQ(first.ForDay(day)->Json, second.ForDay(day)->Json);
    }
    // Asked in another order, from a cold cache: still the same.
    PuzzleGenerator third(DefaultList(), PuzzleRules{});
    EXPECT_EQ(third.ForDay(Day("2024-03-14"))->Json, first.ForDay(Day("2024-03-14"))->Json);
}

TEST(PuzzleGeneratorTest, AnotherSeedGivesAnotherPlan) {
    PuzzleGenerator one(DefaultList(), PuzzleRules{});
    PuzzleRules otherRules;
    otherRules.Seed = 2;
    PuzzleGenerator other(DefaultList(), otherRules);
    int same = 0;
    for (std::int64_t day = Day("2024-03-01"); day < Day("2024-03-31"); ++day) {
        same += one.LetterSetForDay(day) == other.LetterSetForDay(day);
        EXPECT_NE(one.IdForDay(day), other.IdForDay(day));
    }
    EXPECT_LT(same, 5);
}

TEST(PuzzleGeneratorTest, IdsReadBackToTheirDayAndMadeUpIdsDoNot) {
    PuzzleGenerator generator(DefaultList(), PuzzleRules{});
    for (std::int64_t day : {Day("1999-12-31"), Day("2024-03-09"), Day("2024-03-10"), Day("2100-01-01")}) {
        std::string id = generator.IdForDay(day);
        EXPECT_EQ(id.size(), 12u);
        EXPECT_EQ(generator.DayForId(id), day) << id;
        EXPECT_EQ(generator.ForDay(day)->Record.Id, id);
    }
    std::string valid = generator.IdForDay(Day("2024-03-10"));
    std::string upper = valid;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    for (std::string made : {std::string(""), std::string("000000000000"), std::string("ffffffffffff"),
                             valid.substr(1), valid + "0", std::string("../etc/passw")}) {
        EXPECT_FALSE(generator.DayForId(made).has_value()) << made;
    }
    if (upper != valid) {
        EXPECT_FALSE(generator.DayForId(upper).has_value());
    }
}

TEST(PuzzleGeneratorTest, RefusesAWordListWithTooFewLetterSets) {
    WordList tiny = WordList::FromText("abcdefg\nabcd\nabce\n");
    EXPECT_THROW(PuzzleGenerator(tiny, PuzzleRules{}), std::runtime_error);
}

} // namespace
