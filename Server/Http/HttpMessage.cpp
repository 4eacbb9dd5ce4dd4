/*
 * Lookup and editing for the request and response types. Header names are matched through
 * HeaderNameLess, whereas query parameter names must match exactly.
 */
#include "Server/Http/HttpMessage.h"

#include <algorithm>

namespace Server {

namespace {

// Header names are ASCII; this runs for every header of every request, so no locale.
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

// "Host" and "host" are equivalent because neither sorts before the other, which is how the
// multimap finds either spelling.
bool HeaderNameLess::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return LowerAscii(x) < LowerAscii(y); });
}

std::string HttpRequest::get_header_value(std::string_view name) const {
    auto found = headers.find(std::string(name));
    // A missing header and an empty one look alike here; has_header tells them apart.
    return found == headers.end() ? std::string() : found->second;
}

bool HttpRequest::has_header(std::string_view name) const {
    return headers.find(std::string(name)) != headers.end();
}

std::string HttpRequest::get_param_value(std::string_view name) const {
    auto found = params.find(std::string(name));
    return found == params.end() ? std::string() : found->second;
}

void HttpResponse::set_header(std::string_view name, std::string_view value) {
    // Adds an entry even when the name is already present, so repeated calls send the header
    // repeatedly.
    headers.emplace(std::string(name), std::string(value));
}

void HttpResponse::set_content(std::string content, std::string_view contentType) {
    body = std::move(content);
    // The multimap would keep an earlier type beside the new one; erasing first, in whatever
    // letter case, leaves exactly one.
    headers.erase(std::string("Content-Type"));
    headers.emplace("Content-Type", std::string(contentType));
}

} // namespace Server
