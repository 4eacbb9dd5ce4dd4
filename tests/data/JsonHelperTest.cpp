/*
 * Pins down how JsonHelper turns records, lists and plain values into JSON text and back. Most
 * tests use the real Selection and Puzzle records, whose optional fields show the difference
 * between null, absent and empty; Nested adds plain fields, an optional record and a list of
 * records. Writing is compared as exact text, since field order and spacing are part of the
 * result, while reading is checked field by field or by the kind of exception thrown.
 */
#include "Code/Util/JsonHelper.h"

#include "Code/Services/PuzzleSelection/Library/Selection.h"
#include "Code/Services/PuzzleStorage/Library/Puzzle.h"

#include <gtest/gtest.h>

using Code::Services::PuzzleSelection::Library::Selection;
using Code::Services::PuzzleStorage::Library::Puzzle;
using Code::Util::JsonHelper;
using Strings = std::vector<std::string>;

namespace {

struct Nested {
    int Count = 0;
    bool Flag = false;
    std::optional<Selection> Inner;
    std::vector<Selection> List;
    // The order given here is the order in which the fields are written.
    TESSARY_JSON_FIELDS(Nested, Count, Flag, Inner, List)
};

TEST(JsonHelperTest, WritesCompactlyInDeclarationOrderWithNulls) {
    Puzzle p;
    p.Id = "p1";
    p.CenterLetter = "a";
    // An empty list is set on purpose: it must come out as [], while ValidWords, left unset, comes
    // out as null.
    p.OuterLetters = Strings{};
    EXPECT_EQ(JsonHelper::ToJson(p), R"({"Id":"p1","CenterLetter":"a","OuterLetters":[],"ValidWords":null})");
    EXPECT_EQ(JsonHelper::ToJson(Selection{"2024-03-10", "p1"}), R"({"Date":"2024-03-10","PuzzleId":"p1"})");
    EXPECT_EQ(JsonHelper::ToJson(Strings{"plan", "plänt"}), R"(["plan","plänt"])");
    EXPECT_EQ(JsonHelper::ToJson(Nested{2, true, std::nullopt, {Selection{}}}),
              R"({"Count":2,"Flag":true,"Inner":null,"List":[{"Date":null,"PuzzleId":null}]})");
}

TEST(JsonHelperTest, ReadsNamesWithoutRegardToCaseAndIgnoresUnknownOnes) {
    auto p = JsonHelper::FromJson<Puzzle>(
        R"({"id":"p1","CENTERLETTER":"a","outerLetters":[],"Extra":{"x":[1,2]},"validwords":null})");
    EXPECT_EQ(p.Id, "p1");
    EXPECT_EQ(p.CenterLetter, "a");
    ASSERT_TRUE(p.OuterLetters.has_value()); // an empty array is not an absent one
    EXPECT_TRUE(p.OuterLetters->empty());
    EXPECT_EQ(p.ValidWords, std::nullopt);

    // An exact match wins over one that differs in case only.
    EXPECT_EQ(JsonHelper::FromJson<Selection>(R"({"puzzleid":"lower","PuzzleId":"exact"})").PuzzleId,
              "exact");
}

TEST(JsonHelperTest, LeavesMissingFieldsAtTheirDefault) {
    auto p = JsonHelper::FromJson<Puzzle>(R"({"ValidWords":["plan"]})");
    EXPECT_EQ(p.Id, std::nullopt);
    EXPECT_EQ(p.CenterLetter, std::nullopt);
    EXPECT_EQ(p.OuterLetters, std::nullopt);
    EXPECT_EQ(p.ValidWords, Strings{"plan"});
    // The inner record's names are matched without regard to case as well: "inner" fills Inner and
    // "date" fills its Date, while Count, which is absent, keeps its 0.
    auto n = JsonHelper::FromJson<Nested>(R"({"inner":{"date":"d"}})");
    EXPECT_EQ(n.Count, 0);
    ASSERT_TRUE(n.Inner.has_value());
    EXPECT_EQ(n.Inner->Date, "d");
}

TEST(JsonHelperTest, ReadsAnyValueThroughTheWrapper) {
    EXPECT_EQ(JsonHelper::FromJson<Strings>(R"(["a","b"])"), (Strings{"a", "b"}));
    EXPECT_EQ(JsonHelper::FromJson<std::optional<Strings>>("null"), std::nullopt);
    // Equal only if the optional holds a value, so [] must give a present, empty list where null
    // gives none.
    EXPECT_EQ(JsonHelper::FromJson<std::optional<Strings>>("[]"), Strings{});
    EXPECT_EQ(JsonHelper::FromJson<std::optional<Puzzle>>("null").has_value(), false);
    EXPECT_EQ(JsonHelper::FromJson<std::string>(R"("text")"), "text");
    EXPECT_EQ(JsonHelper::FromJson<int>("42"), 42);
    // A plain list has no way to be absent, so null reads as an empty one, and the blanks around
    // it are skipped. An int has no such empty value, and null for it is a type error.
    EXPECT_EQ(JsonHelper::FromJson<Strings>(" null "), Strings{});
}

TEST(JsonHelperTest, RoundTripsRecords) {
    Puzzle p{"p1", "a", Strings{"t", "p", "n", "l", "e", "c"}, Strings{"plan", "placent"}};
    auto back = JsonHelper::FromJson<Puzzle>(JsonHelper::ToJson(p));
    EXPECT_EQ(back.Id, p.Id);
    EXPECT_EQ(back.OuterLetters, p.OuterLetters);
    EXPECT_EQ(back.ValidWords, p.ValidWords);
    // Comparing the texts also covers CenterLetter, which is not compared by itself above.
    EXPECT_EQ(JsonHelper::ToJson(back), JsonHelper::ToJson(p));
}

TEST(JsonHelperTest, MalformedTextFailsWithTheSerializersError) {
    // Text that is cut short or isn't JSON is a parse_error; text that parses but has the wrong
    // shape is a type_error, so callers can tell the two apart.
    for (const char* text : {"", "{", "[\"a\",", "nul", "{\"Id\":}", "\"open"})
        EXPECT_THROW(JsonHelper::FromJson<Puzzle>(text), nlohmann::json::parse_error) << text;
    // Well-formed, wrong type.
    EXPECT_THROW(JsonHelper::FromJson<Puzzle>(R"({"Id":5})"), nlohmann::json::type_error);
    EXPECT_THROW(JsonHelper::FromJson<Puzzle>(R"("p1")"), nlohmann::json::type_error);
    EXPECT_THROW(JsonHelper::FromJson<Strings>(R"({"a":1})"), nlohmann::json::type_error);
    EXPECT_THROW(JsonHelper::FromJson<int>("null"), nlohmann::json::type_error);
}

} // namespace
