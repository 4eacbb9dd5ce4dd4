/*
 * Turns a list of field names into a static function, JsonFields(), that returns a tuple of name
 * and member pointer pairs for reading and writing a record. TESSARY_JSON_FOR_EACH_ picks a helper
 * by the number of fields; that helper emits the first field's pair and passes the rest to the
 * next smaller helper, down to TESSARY_JSON_F1_. The work is done by the preprocessor and the type
 * system, so there is no registration step at run time.
 */
#pragma once
// TESSARY_JSON_FIELDS(Type, Field, …): declares a record's JSON form inside the record. The property
// names are the field names as spelled, in the order given, which is the declaration order:
//
//   struct Selection {
//       std::optional<std::string> Date;
//       std::optional<std::string> PuzzleId;
//       TESSARY_JSON_FIELDS(Selection, Date, PuzzleId)
//   };
//
// JsonHelper reads and writes every record that declares its fields this way (up to 12 fields).
#include <tuple>

namespace Code::Util {

template <typename Record, typename Member> struct JsonField {
    // Points to a string literal made from the field's spelling, so it stays valid for the whole
    // run.
    const char* Name;
    // Applied to a record as value.*Pointer, which gives typed access to the field for reading or
    // writing.
    Member Record::*Pointer;
};

} // namespace Code::Util

// For Selection and Date this gives JsonField<Selection, decltype(Selection::Date)>{"Date",
// &Selection::Date}. The leading :: lets the macro work in records of other namespaces.
#define TESSARY_JSON_ENTRY_(Type, Field)                                                                     \
    ::Code::Util::JsonField<Type, decltype(Type::Field)> {                                                   \
        #Field, &Type::Field                                                                                 \
    }
// Forces one more scan, because some preprocessors pass __VA_ARGS__ on as a single argument, which
// would break both the counting and the peeling of fields.
#define TESSARY_JSON_EXPAND_(x) x
// Ends the chain without a trailing comma, which the argument list of std::make_tuple would not
// accept.
#define TESSARY_JSON_F1_(T, a) TESSARY_JSON_ENTRY_(T, a)
#define TESSARY_JSON_F2_(T, a, ...)                                                                          \
    TESSARY_JSON_ENTRY_(T, a), TESSARY_JSON_EXPAND_(TESSARY_JSON_F1_(T, __VA_ARGS__))
#define TESSARY_JSON_F3_(T, a, ...)                                                                          \
    TESSARY_JSON_ENTRY_(T, a), TESSARY_JSON_EXPAND_(TESSARY_JSON_F2_(T, __VA_ARGS__))
#define TESSARY_JSON_F4_(T, a, ...)                                                                          \
    TESSARY_JSON_ENTRY_(T, a), TESSARY_JSON_EXPAND_(TESSARY_JSON_F3_(T, __VA_ARGS__))
#define TESSARY_JSON_F5_(T, a, ...)                                                                          \
    TESSARY_JSON_ENTRY_(T, a), TESSARY_JSON_EXPAND_(TESSARY_JSON_F4_(T, __VA_ARGS__))
#define TESSARY_JSON_F6_(T, a, ...)                                                                          \
    TESSARY_JSON_ENTRY_(T, a), TESSARY_JSON_EXPAND_(TESSARY_JSON_F5_(T, __VA_ARGS__))
#define TESSARY_JSON_F7_(T, a, ...)                                                                          \
    TESSARY_JSON_ENTRY_(T, a), TESSARY_JSON_EXPAND_(TESSARY_JSON_F6_(T, __VA_ARGS__))
#define TESSARY_JSON_F8_(T, a, ...)                                                                          \
    TESSARY_JSON_ENTRY_(T, a), TESSARY_JSON_EXPAND_(TESSARY_JSON_F7_(T, __VA_ARGS__))
#define TESSARY_JSON_F9_(T, a, ...)                                                                          \
    TESSARY_JSON_ENTRY_(T, a), TESSARY_JSON_EXPAND_(TESSARY_JSON_F8_(T, __VA_ARGS__))
#define TESSARY_JSON_F10_(T, a, ...)                                                                         \
    TESSARY_JSON_ENTRY_(T, a), TESSARY_JSON_EXPAND_(TESSARY_JSON_F9_(T, __VA_ARGS__))
#define TESSARY_JSON_F11_(T, a, ...)                                                                         \
    TESSARY_JSON_ENTRY_(T, a), TESSARY_JSON_EXPAND_(TESSARY_JSON_F10_(T, __VA_ARGS__))
#define TESSARY_JSON_F12_(T, a, ...)                                                                         \
    TESSARY_JSON_ENTRY_(T, a), TESSARY_JSON_EXPAND_(TESSARY_JSON_F11_(T, __VA_ARGS__))
// Returns its thirteenth argument. With two fields, these fill _1 and _2, the names F12 down to F3
// fill the other ten places, and NAME becomes F2. With thirteen fields NAME would be the last
// field itself, so no helper is chosen. A higher limit needs a new helper, a new slot here and a
// new first entry in the descending list below.
#define TESSARY_JSON_PICK_(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, NAME, ...) NAME
#define TESSARY_JSON_FOR_EACH_(T, ...)                                                                       \
    TESSARY_JSON_EXPAND_(TESSARY_JSON_PICK_(                                                                 \
        __VA_ARGS__, TESSARY_JSON_F12_, TESSARY_JSON_F11_, TESSARY_JSON_F10_, TESSARY_JSON_F9_,              \
        TESSARY_JSON_F8_, TESSARY_JSON_F7_, TESSARY_JSON_F6_, TESSARY_JSON_F5_, TESSARY_JSON_F4_,            \
        TESSARY_JSON_F3_, TESSARY_JSON_F2_, TESSARY_JSON_F1_)(T, __VA_ARGS__))

// A function body is compiled as if the class were complete, so the fields may be named here
// wherever the macro stands. It must stand in a public part, since the JSON code calls
// JsonFields() from outside. Renaming a field by more than letter case means that older text no
// longer fills it.
#define TESSARY_JSON_FIELDS(Type, ...)                                                                       \
    static auto JsonFields() {                                                                               \
        return std::make_tuple(TESSARY_JSON_FOR_EACH_(Type, __VA_ARGS__));                                   \
    }
