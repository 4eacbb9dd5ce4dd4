#include "Server/Puzzles/PuzzleGenerator.h"

#include "Server/LocalBackend.h"
#include "Server/Puzzles/Blocklist.h"
#include "Server/Puzzles/PuzzlePlan.h"
#include "Server/Puzzles/WordFrequencies.h"
#include "Server/Puzzles/WordList.h"
#include "Server/Time/GameCalendar.h"

#include <bit>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <random>
#include <stdexcept>

using Server::Blocklist;
using Server::LocalBackendOptions;
using Server::PuzzleGenerator;
using Server::PuzzlePlan;
using Server::PuzzleRules;
using Server::WordList;

namespace {

// The words of a backend with default options: scowl up to level 35, less the built-in blocklist.
const WordList& DefaultList() {
    static const WordList list = PuzzlePlan::LoadWords(LocalBackendOptions{}).List;
    return list;
}

std::int64_t Day(const char* date) {
    return *Server::GameCalendar::ParseDate(date);
}

std::string Message(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

// A folder of files, removed afterwards.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::random_device random;
        _path = std::filesystem::temp_directory_path() / ("tessary-words-" + std::to_string(random()));
        std::filesystem::create_directories(_path);
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    std::filesystem::path Write(const std::string& name, const std::string& text) const {
        std::ofstream(_path / name, std::ios::binary) << text;
        return _path / name;
    }
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

TEST(WordListTest, KeepsLowerCaseWordsOfFourLettersOrMoreWithAtMostSevenLetters) {
    WordList list =
        WordList::FromText("Apple\napple\nbee\nbeekeeper\ndon't\nabcdefgh\nzzzz\r\ncafé\napple\n");
    EXPECT_EQ(list.Words(), (std::vector<std::string>{"apple", "beekeeper", "zzzz"}));
    EXPECT_EQ(list.Masks()[0], WordList::LetterBit('a') | WordList::LetterBit('p') |
                                   WordList::LetterBit('l') | WordList::LetterBit('e'));
}

TEST(WordListTest, ScowlListsUpToTheLevelAreReadWhateverTheirEncoding) {
    TemporaryFolder scowl;
    scowl.Write("english-words.10", "time\nword\n");
    scowl.Write("american-words.20", "color\n");
    // ISO-8859-1 "café" and "naïve" and a possessive: none of them a-z, so skipped.
    scowl.Write("english-words.35", "caf\xe9\nna\xefve\ntime's\ncommon\n");
    scowl.Write("english-words.50", "rarely\n");
    scowl.Write("british-words.10", "colour\n");
    scowl.Write("english-words.35.bak", "backup\n");
    EXPECT_EQ(WordList::LoadScowl(scowl.Path(), 35).Words(),
              (std::vector<std::string>{"color", "common", "time", "word"}));
    EXPECT_EQ(WordList::LoadScowl(scowl.Path(), 10).Words(), (std::vector<std::string>{"time", "word"}));
    EXPECT_EQ(WordList::LoadScowl(scowl.Path(), 95).Words().size(), 5u);
    EXPECT_THROW(WordList::LoadScowl(scowl.Path(), 9), std::invalid_argument);
    EXPECT_THROW(WordList::LoadScowl(scowl.Path(), 96), std::invalid_argument);
}

TEST(WordListTest, BlockedWordsAndRootsAreLeftOut) {
    Blocklist blocked = Blocklist::FromText("# a comment: rude\n\nBOOT\nfoot*\r\ntwo words\nhand*ful\n");
    EXPECT_EQ(blocked.Size(), 2u);
    WordList list =
        WordList::FromText("boot\nboots\nfoot\nfootnote\nafoot\nhandful\nhand\n").Without(blocked);
    // "boots" is an inflection of "boot", so it goes with it.
    EXPECT_EQ(list.Words(), (std::vector<std::string>{"afoot", "hand", "handful"}));
    ASSERT_EQ(list.Masks().size(), list.Words().size());
    EXPECT_EQ(list.Masks()[1], *WordList::MaskOf("hand"));
}

// An entry reaches the forms of itself the list holds, by the spelling rules; an -ing or -ed entry
// also its sibling unless that is far more used; "=" entries reach nothing beyond themselves.
TEST(WordListTest, BlockedEntriesReachTheirInflectionsAndSiblings) {
    WordList words = WordList::FromText("cripple\ncripples\ncrippled\ncrippling\nfag\nfags\nfagged\nfagging\n"
                                        "bury\nburied\nburies\nwanton\nwantons\nwantoned\nwantoning\n"
                                        "deed\ndeeds\ndeeded\nhat\nhats\nhatted\nhatting\ndog\ndogs\n"
                                        "dogged\ndogging\nspic\nspice\nspices\nspiced\nfated\nfate\n"
                                        "fating\n");
    struct Case {
        const char* Entry;
        std::vector<std::string> Gone;
    } cases[] = {
        {"cripple", {"cripple", "crippled", "cripples", "crippling"}},
        {"fag", {"fagged", "fagging", "fags"}}, // three letters: never in a list itself
        {"bury", {"buried", "buries", "bury"}},
        {"wantoning", {"wantoned", "wantoning"}},
        {"deeding", {"deeded"}},
        {"hatting", {"hatted", "hatting"}},
        {"=dogging", {"dogging"}},
        {"=spic", {"spic"}},
        // Why the list writes "=spic": a plain entry would reach the spice family by the rules.
        {"spic", {"spic", "spiced", "spices"}},
    };
    for (const Case& c : cases) {
        WordList kept = words.Without(Blocklist::FromText(c.Entry));
        std::vector<std::string> gone;
        std::set_difference(words.Words().begin(), words.Words().end(), kept.Words().begin(),
                            kept.Words().end(), std::back_inserter(gone));
        EXPECT_EQ(gone, c.Gone) << c.Entry;
    }
    // With frequencies, a sibling players use far more stays: "fated" for "fating".
    Server::WordFrequencies counts = Server::WordFrequencies::FromJson(
        R"([{"word":"fated","count":5000},{"word":"fating","count":1},{"word":"wantoned","count":2}])",
        "test");
    WordList measured = words.WithFrequencies(counts);
    EXPECT_TRUE(measured.Without(Blocklist::FromText("fating\n")).Contains("fated"));
    EXPECT_FALSE(measured.Without(Blocklist::FromText("wantoning\n")).Contains("wantoned"));
}

// The server's own lists: four-letter comparatives go ("weer": "weest"), nouns spelt like one stay
// ("bummer": "bummest"), the common comparatives stay ("colder").
TEST(WordListTest, TheComparativeRuleCoversShortWordsAndKeepsNouns) {
    struct Case {
        const char* Word;
        const char* Superlative;
        bool Kept;
    } cases[] = {
        {"weer", "weest", false},     {"bummer", "bummest", true}, {"colder", "coldest", true},
        {"damper", "dampest", true},  {"idler", "idlest", true},   {"properer", "properest", false},
        {"inaner", "inanest", false}, {"archer", "", true},
    };
    for (const Case& c : cases) {
        WordList list = WordList::FromText(std::string(c.Word) + "\n" + c.Superlative + "\n");
        WordList kept = list.WithoutComparatives(Blocklist::CommonComparatives());
        EXPECT_EQ(kept.Contains(c.Word), c.Kept) << c.Word;
    }
}

// A word ending in "er" whose superlative is in the same text is a comparative; only the common ones
// stay, and look-alikes without a superlative ("archer") are no comparatives at all.
TEST(WordListTest, ComparativesMadeByRuleAreLeftOutButTheCommonOnes) {
    WordList list =
        WordList::FromText("properer\nproperest\ncolder\ncoldest\nnumber\nnumbest\narcher\nlever\n"
                           "friendlier\nfriendliest\n");
    EXPECT_EQ(list.Comparatives(), (std::vector<std::string>{"colder", "friendlier", "number", "properer"}));
    WordList kept = list.WithoutComparatives(Blocklist::FromText("colder\nnumber\n"));
    EXPECT_EQ(kept.Words(), (std::vector<std::string>{"archer", "colder", "coldest", "lever", "number",
                                                      "numbest", "properest"}));
    ASSERT_EQ(kept.Masks().size(), kept.Words().size());
}

// What the default lists leave out and keep, as a player reads an answer list.
TEST(PuzzleWordsTest, DefaultWordsAreWordsAPlayerWouldThinkOf) {
    auto has = [](const std::string& word) {
        return std::binary_search(DefaultList().Words().begin(), DefaultList().Words().end(), word);
    };
    for (const char* left : {"properer", "inaner", "unfairer", "funner", "tireder", "dunno", "wanna",
                             "coffined", "zincked", "poop", "boob", "cretin"})
        EXPECT_FALSE(has(left)) << left;
    for (const char* kept : {"colder", "better", "number", "archer", "happier", "honor"})
        EXPECT_TRUE(has(kept)) << kept;
}

// A missing list is a start-up error that says which list and, for scowl, which package.
TEST(PuzzleWordsTest, MissingListsNameWhatIsMissing) {
    TemporaryFolder folder;
    folder.Write("british-words.10", "colour\n");
    struct Case {
        const char* Name;
        std::function<void(LocalBackendOptions&)> Change;
        std::string Expected;
    } cases[] = {
        {"no scowl folder", [&](auto& o) { o.ScowlFolder = folder.Path() / "none"; }, "Debian package scowl"},
        {"no english scowl lists", [&](auto& o) { o.ScowlFolder = folder.Path(); }, "Debian package scowl"},
        {"no word file", [&](auto& o) { o.WordsFile = folder.Path() / "words.txt"; }, "word list not found"},
        {"no blocklist", [&](auto& o) { o.BlockedWordsFiles = {folder.Path() / "more.txt"}; }, "more.txt"},
        {"no frequencies", [&](auto& o) { o.FrequencyFile = folder.Path() / "index.json"; },
         (folder.Path() / "index.json").string()},
        {"unreadable frequencies",
         [&](auto& o) { o.FrequencyFile = folder.Write("bad.json", "[{\"word\":\"x\"}]"); }, "bad.json"},
    };
    for (const Case& c : cases) {
        LocalBackendOptions options;
        c.Change(options);
        std::string message = Message([&] { PuzzlePlan::LoadWords(options); });
        EXPECT_NE(message.find(c.Expected), std::string::npos) << c.Name << ": " << message;
    }
}

// Zipf values of the installed counts: a word never seen scores about 1.3, everyday words 5 and more,
// and case does not matter ("I" and "i" are one word).
TEST(PuzzleWordsTest, FrequenciesGiveZipfValues) {
    auto frequencies = Server::WordFrequencies::Load(LocalBackendOptions{}.FrequencyFile);
    EXPECT_GT(frequencies.Size(), 70000u);
    EXPECT_NEAR(frequencies.Zipf("qqqqzzz"), 1.30, 0.01);
    EXPECT_GT(frequencies.Zipf("water"), 4.5);
    EXPECT_LT(frequencies.Zipf("wantoned"), 2.0);
    EXPECT_EQ(frequencies.Zipf("i"), frequencies.Zipf("I"));
    auto counted =
        Server::WordFrequencies::FromJson(R"([{"word":"Big","count":9},{"word":"big","count":90}])", "t");
    EXPECT_EQ(counted.Size(), 1u);
}

TEST(PuzzleWordsTest, FurtherBlocklistsAddToTheBuiltInOne) {
    TemporaryFolder folder;
    LocalBackendOptions options;
    options.WordsFile = folder.Write("words.txt", "table\nchair\nbitch\ntables\n");
    options.BlockedWordsFiles = {folder.Write("more.txt", "chair\n")};
    PuzzlePlan::Words words = PuzzlePlan::LoadWords(options);
    EXPECT_EQ(words.List.Words(), (std::vector<std::string>{"table", "tables"}));
    EXPECT_EQ(words.Blocked, 2u);
}

// Over a year of the default plan: no blocked word, a pangram, 20-60 answers and a maximum score in
// the band every day, exactly the list's words of the seven letters, and no letter set twice.
TEST(PuzzleGeneratorTest, AYearOfTheDefaultPlanHasBalancedDaysWithoutBlockedWords) {
    PuzzleGenerator generator(DefaultList(), PuzzleRules{});
    Blocklist blocked = Blocklist::BuiltIn();
    const Server::ScoreBand band = generator.Band();
    EXPECT_LT(band.Lowest, band.Highest);
    std::map<std::uint32_t, std::int64_t> seen;
    std::int64_t first = Day("2024-03-10");
    for (std::int64_t day = first; day < first + 365; ++day) {
        auto planned = generator.ForDay(day);
        const Server::Puzzle& puzzle = planned->Record;
        SCOPED_TRACE(Server::GameCalendar::FormatDate(day) + " " + planned->Json);
        EXPECT_GE(puzzle.ValidWords.size(), 20u);
        EXPECT_LE(puzzle.ValidWords.size(), 60u);
        EXPECT_GE(planned->MaxScore, band.Lowest);
        EXPECT_LE(planned->MaxScore, band.Highest);
        EXPECT_FALSE(planned->Pangrams.empty());

        std::uint32_t letters = generator.LetterSetForDay(day);
        int score = 0;
        for (const std::string& word : puzzle.ValidWords) {
            EXPECT_FALSE(blocked.Blocks(word)) << word;
            bool pangram = WordList::MaskOf(word) == letters;
            EXPECT_EQ(pangram, std::count(planned->Pangrams.begin(), planned->Pangrams.end(), word) == 1)
                << word;
            score += PuzzleGenerator::WordScore(word, pangram);
        }
        EXPECT_EQ(planned->MaxScore, score);
        EXPECT_TRUE(seen.emplace(letters, day).second) << "letter set repeated within a year";
    }
}

// Blocking a word moves only the days that hold it: every other day keeps its letters, answers and
// id. Two edits: an everyday answer, and the only pangram of a day, which takes its set out. (The few
// days whose set the built-in blocklists already took out, filled in from the sets left free, may
// move with such an edit; they are told apart by the plan without blocklists.)
TEST(PuzzleGeneratorTest, BlockingAWordChangesOnlyTheDaysThatHoldIt) {
    LocalBackendOptions options;
    PuzzlePlan::Words words = PuzzlePlan::LoadWords(options);
    auto before = PuzzlePlan::Generator(words, options);
    PuzzleGenerator unblocked(words.Unblocked, PuzzlePlan::Rules(options));
    std::int64_t first = Day("2026-12-25");
    std::string pangram;
    std::string answer;
    for (std::int64_t day = first; pangram.empty(); ++day) {
        auto planned = before->ForDay(day);
        if (planned->Pangrams.size() == 1) {
            pangram = planned->Pangrams.front();
            answer = planned->Record.ValidWords.front();
        }
    }
    for (const std::string& word : {answer, pangram}) {
        SCOPED_TRACE(word);
        PuzzlePlan::Words edited = words;
        Blocklist blocked = Blocklist::BuiltIn();
        blocked.Add(Blocklist::FromText("=" + word));
        edited.List = words.Unblocked.Without(blocked);
        ASSERT_EQ(edited.List.Words().size() + 1, words.List.Words().size());
        auto after = PuzzlePlan::Generator(edited, options);
        int holding = 0;
        int kept = 0;
        for (std::int64_t day = first; day < first + 365; ++day) {
            auto was = before->ForDay(day);
            const auto& answers = was->Record.ValidWords;
            std::string date = Server::GameCalendar::FormatDate(day);
            if (std::find(answers.begin(), answers.end(), word) != answers.end()) {
                ++holding;
                EXPECT_NE(after->ForDay(day)->Record.Id, was->Record.Id) << date;
                EXPECT_FALSE(after->DayForId(was->Record.Id).has_value()) << date;
            } else if (unblocked.LetterSetForDay(day) == before->LetterSetForDay(day)) {
                ++kept;
                EXPECT_EQ(after->ForDay(day)->Json, was->Json) << date;
                EXPECT_EQ(after->DayForId(was->Record.Id), day) << date;
            }
        }
        EXPECT_GE(holding, 1);
        EXPECT_GT(kept, 300);
    }
}

// What an editor asks of a year from today, as the plan's summary measures it: familiar answers,
// a familiar pangram every day, no day flooded with -ing or -ed, no near repeats within a week; and
// no set back within three years over the four years ahead.
TEST(PuzzleGeneratorTest, TheYearAheadMeetsTheEditorsGoals) {
    LocalBackendOptions options;
    PuzzlePlan::Words words = PuzzlePlan::LoadWords(options);
    auto generator = PuzzlePlan::Generator(words, options);
    PuzzlePlan::Measures year = PuzzlePlan::Measure(*generator, words, Day("2026-12-25"), 365);
    ASSERT_EQ(year.Measured, year.Answers);
    EXPECT_LE(year.Below20 * 100, year.Answers * 1);
    EXPECT_LE(year.Below25 * 100, year.Answers * 6);
    EXPECT_EQ(year.ObscurePangramDays, 0);
    EXPECT_EQ(year.NoPangramDays, 0);
    EXPECT_EQ(year.IngHeavyDays, 0);
    EXPECT_EQ(year.EdHeavyDays, 0);
    EXPECT_EQ(year.NearRepeats, 0);
    EXPECT_GE(year.FewestAnswers, 20);
    EXPECT_LE(year.MostAnswers, 60);
    PuzzlePlan::Measures four = PuzzlePlan::Measure(*generator, words, Day("2026-12-25"), 4 * 365);
    EXPECT_GE(four.ShortestRepeat, 3 * 365);
    EXPECT_EQ(four.NearRepeats, 0);
}

TEST(PuzzleGeneratorTest, WordScoresFollowTheGameRules) {
    EXPECT_EQ(PuzzleGenerator::WordScore("word", false), 1);
    EXPECT_EQ(PuzzleGenerator::WordScore("words", false), 5);
    EXPECT_EQ(PuzzleGenerator::WordScore("chaining", true), 15);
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

// Another word level changes most days; wherever a day's answers differ, so does its id.
TEST(PuzzleGeneratorTest, ADayWhoseAnswersChangeWithTheWordLevelGetsANewId) {
    LocalBackendOptions rarer;
    rarer.WordLevel = 50;
    PuzzleGenerator common(DefaultList(), PuzzleRules{});
    PuzzleGenerator wider(PuzzlePlan::LoadWords(rarer).List, PuzzleRules{});
    for (std::int64_t day = Day("2024-03-01"); day < Day("2024-03-31"); ++day) {
        auto before = common.ForDay(day);
        auto after = wider.ForDay(day);
        EXPECT_EQ(before->Json == after->Json, before->Record.Id == after->Record.Id);
        if (before->Json != after->Json) {
            EXPECT_FALSE(wider.DayForId(before->Record.Id).has_value());
        }
    }
}

// The same letters and centre on a day, one answer more: a new id, and the old one names nothing.
TEST(PuzzleGeneratorTest, OneAnswerMoreOnTheSameLettersChangesTheId) {
    PuzzleRules rules;
    rules.MinValidWords = 1;
    rules.NoRepeatDays = 1;
    rules.Band = Server::ScoreBand{0, 1000};
    PuzzleGenerator before(WordList::FromText("abcdefg\n"), rules);
    PuzzleGenerator after(WordList::FromText("abcdefg\ngfedcba\n"), rules);
    std::int64_t day = Day("2024-03-10");
    ASSERT_EQ(before.LetterSetForDay(day), after.LetterSetForDay(day));
    ASSERT_EQ(before.ForDay(day)->Record.CenterLetter, after.ForDay(day)->Record.CenterLetter);
    EXPECT_NE(before.IdForDay(day), after.IdForDay(day));
    EXPECT_FALSE(after.DayForId(before.IdForDay(day)).has_value());
    EXPECT_EQ(after.DayForId(after.IdForDay(day)), day);
}

TEST(PuzzleGeneratorTest, ALetterSetWhoseOnlyPangramIsBlockedDoesNotQualify) {
    PuzzleRules rules;
    rules.MinValidWords = 1;
    rules.NoRepeatDays = 1;
    rules.Band = Server::ScoreBand{0, 1000};
    WordList words = WordList::FromText("abcdefg\nhijklmn\nhijk\n");
    EXPECT_EQ(PuzzleGenerator(words, rules).LetterSetCount(), 2u);
    PuzzleGenerator generator(words.Without(Blocklist::FromText("hijklmn\n")), rules);
    EXPECT_EQ(generator.LetterSetCount(), 1u);
    EXPECT_EQ(generator.ForDay(Day("2024-03-10"))->Record.CenterLetter.find_first_of("hijklmn"),
              std::string::npos);
}

TEST(PuzzleGeneratorTest, IdsReadBackToTheirDayAndMadeUpIdsDoNot) {
    PuzzleGenerator generator(DefaultList(), PuzzleRules{});
    for (std::int64_t day : {Day("1999-12-31"), Day("2024-03-09"), Day("2024-03-10"), Day("2100-01-01")}) {
        std::string id = generator.IdForDay(day);
        EXPECT_EQ(id.size(), 24u);
        EXPECT_EQ(generator.DayForId(id), day) << id;
        EXPECT_EQ(generator.ForDay(day)->Record.Id, id);
    }
    std::string valid = generator.IdForDay(Day("2024-03-10"));
    std::string upper = valid;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    std::string otherFingerprint = valid.substr(0, 12) + generator.IdForDay(Day("2024-03-11")).substr(12);
    for (std::string made :
         {std::string(""), std::string(24, '0'), std::string(24, 'f'), valid.substr(1), valid + "0",
          valid.substr(0, 12), otherFingerprint, std::string("../etc/passwd/../..")}) {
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
