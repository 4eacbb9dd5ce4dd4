/*
 * Holds the parts of JSON reading that need no template: finding a field's property and reporting
 * a value of the wrong type.
 */
#include "Code/Util/JsonHelper.h"

#include <cctype>

namespace Code::Util::Json {

bool NamesMatchIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    // Without the casts a negative char would be undefined behaviour in std::tolower.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

const JsonValue* FindProperty(const JsonValue& object, const std::string& name) {
    if (auto exact = object.find(name); exact != object.end())
        return &*exact;
    // Insertion order decides: for Date, "DATE" placed before "date" wins.
    for (auto it = object.begin(); it != object.end(); ++it)
        if (NamesMatchIgnoringCase(it.key(), name))
            return &*it;
    return nullptr;
}

void ThrowTypeError(const JsonValue& value, const char* expected) {
    throw JsonValue::type_error::create(
        302, std::string("type must be ") + expected + ", but is " + value.type_name(), &value);
}

} // namespace Code::Util::Json
