#pragma once
// Request: one authorised HTTP exchange with the backend, its reply read as a record.
//
// - With a live token provider (the authentication service), the request carries "Authorization: <token type>
// <ID token>"
//   (the type is asked for first, then the token); without one, no Authorization header.
// - The exchange is logged: "<color=green>[>] <address> </color>", and for a 200 reply
//   "<color=green>[<] <body> </color>".
// - A reply other than 200 is no error: one error-log line names the address, the status's one-word name
//   and the body, and the result is empty.
// - Any failure (no connection, a token getter's error, a 200 body that is not the JSON of T) writes
//   "Error executing request to backend." and then the error to the error log, and propagates unchanged.
// - Every call has its own HttpClient, released when the call ends.
#include "Code/Util/JsonHelper.h"
#include "Code/Util/TokenProvider.h"
#include "Engine/Core/Task.h"
#include "Engine/Net/HttpClient.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace Code::Util {

class Request {
public:
    template <typename T>
    static Engine::Task<std::optional<T>> Get(std::string address, TokenProvider* tokens) {
        std::function<std::string()> noContent;
        auto body =
            co_await Send(Engine::Net::HttpMethod::Get, std::move(address), tokens, std::move(noContent));
        co_return Read<T>(body);
    }

    // body goes as the text of JsonHelper::ToJson(body), "text/plain; charset=utf-8".
    template <typename T, typename B>
    static Engine::Task<std::optional<T>> Post(std::string address, TokenProvider* tokens, B body) {
        // Made when the request is sent, inside its error guard.
        std::function<std::string()> content = [body = std::move(body)] { return JsonHelper::ToJson(body); };
        auto reply =
            co_await Send(Engine::Net::HttpMethod::Post, std::move(address), tokens, std::move(content));
        co_return Read<T>(reply);
    }

private:
    // The body of a 200 reply, or empty for any other status.
    static Engine::Task<std::optional<std::string>> Send(Engine::Net::HttpMethod method, std::string address,
                                                         TokenProvider* tokens,
                                                         std::function<std::string()> content);
    static void LogFailure(const std::exception_ptr& error);

    template <typename T> static std::optional<T> Read(const std::optional<std::string>& body) {
        if (!body)
            return std::nullopt;
        try {
            return JsonHelper::FromJson<std::optional<T>>(*body);
        } catch (...) {
            LogFailure(std::current_exception());
            throw;
        }
    }
};

} // namespace Code::Util
