#pragma once
// JsonHelper: records to JSON text and back, the one way the game reads and writes JSON.
//
// - A record (a struct that declares TESSARY_JSON_FIELDS) is an object whose properties are its field
//   names, in declaration order. Writing is compact and writes every field; an empty optional is null.
// - Reading matches property names without regard to letter case (an exact match first), ignores
//   properties without a field and leaves fields without a property as they were (their default).
// - std::optional tells null from a value: an absent or null string or array reads as an empty optional,
//   an empty one as an engaged empty value. Other strings, arrays and records read null as their default.
// - FromJson reads any JSON value, object, array or scalar, through a {"S": …} wrapper; malformed text
//   and values of the wrong type fail with the serializer's errors (nlohmann::json::exception).
#include "Code/Util/JsonFields.h"

#include <concepts>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace Code::Util {

namespace Json {

// Keeps properties in the order written, so records come out in declaration order.
using JsonValue = nlohmann::ordered_json;

template <typename T>
concept Record = requires { T::JsonFields(); };

template <typename T> struct IsOptional : std::false_type {};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T> struct IsVector : std::false_type {};
template <typename T, typename A> struct IsVector<std::vector<T, A>> : std::true_type {};

bool NamesMatchIgnoringCase(const std::string& a, const std::string& b);
// The property for a field: the exact name, else the first that matches without regard to case.
const JsonValue* FindProperty(const JsonValue& object, const std::string& name);
[[noreturn]] void ThrowTypeError(const JsonValue& value, const char* expected);

template <typename T> JsonValue Write(const T& value) {
    if constexpr (IsOptional<T>::value) {
        return value ? Write(*value) : JsonValue(nullptr);
    } else if constexpr (IsVector<T>::value) {
        auto array = JsonValue::array();
        for (const auto& item : value)
            array.push_back(Write(item));
        return array;
    } else if constexpr (Record<T>) {
        auto object = JsonValue::object();
        std::apply([&](const auto&... field) { ((object[field.Name] = Write(value.*(field.Pointer))), ...); },
                   T::JsonFields());
        return object;
    } else {
        return JsonValue(value);
    }
}

template <typename T> void Read(const JsonValue& json, T& out) {
    if constexpr (IsOptional<T>::value) {
        if (json.is_null()) {
            out.reset();
        } else {
            out.emplace();
            Read(json, *out);
        }
    } else if constexpr (std::is_same_v<T, JsonValue>) {
        out = json;
    } else if constexpr (IsVector<T>::value) {
        out.clear();
        if (json.is_null())
            return;
        if (!json.is_array())
            ThrowTypeError(json, "array");
        for (const auto& item : json) {
            out.emplace_back();
            Read(item, out.back());
        }
    } else if constexpr (Record<T>) {
        if (json.is_null()) {
            out = T{};
            return;
        }
        if (!json.is_object())
            ThrowTypeError(json, "object");
        std::apply(
            [&](const auto&... field) {
                (
                    [&] {
                        if (const auto* property = FindProperty(json, field.Name))
                            Read(*property, out.*(field.Pointer));
                    }(),
                    ...);
            },
            T::JsonFields());
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (json.is_null())
            out.clear();
        else
            out = json.get<std::string>();
    } else {
        out = json.get<T>();
    }
}

} // namespace Json

class JsonHelper {
public:
    // Lets FromJson read any JSON value as the member of an object.
    template <typename T> struct Wrapper {
        T S{};
        TESSARY_JSON_FIELDS(Wrapper, S)
    };

    template <typename T> static T FromJson(const std::string& jsonString) {
        Wrapper<T> wrapper;
        Json::Read(Json::JsonValue::parse("{\"S\":" + jsonString + "}"), wrapper);
        return std::move(wrapper.S);
    }

    template <typename T> static std::string ToJson(const T& obj) { return Json::Write(obj).dump(); }
};

} // namespace Code::Util
