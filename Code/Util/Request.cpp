/*
 * Runs the exchange behind Get and Post as one coroutine: fetch the authorization, send, then turn
 * the reply into a body or an empty result. Send works on raw text, and the templates in the
 * header convert records before and after it. An exception is logged here and rethrown, so callers
 * can tell it from a non-200 reply, which comes back as nullopt.
 */
#include "Code/Util/Request.h"

#include "Engine/Core/Debug.h"
#include "Engine/Core/Error.h"
#include "Engine/Net/HttpStatus.h"

namespace Code::Util {

using Engine::Net::HttpMethod;

Engine::Task<std::optional<std::string>> Request::Send(HttpMethod method, std::string address,
                                                       TokenProvider* tokens,
                                                       std::function<std::string()> content) {
    try {
        Engine::Net::HttpClient client;
        // A null or already dead provider means sending without authorization; only one that dies
        // during the first wait raises an error.
        std::shared_ptr<const bool> alive = tokens ? tokens->TokenProviderAlive() : nullptr;
        if (alive && *alive) {
            std::string tokenType = co_await tokens->GetTokenType();
            // The provider may have been destroyed while this was suspended, so the flag must be
            // read again before tokens is dereferenced.
            if (!*alive)
                throw Engine::Error("authentication service is gone.");
            std::string idToken = co_await tokens->GetIdToken();
            client.SetAuthorization(tokenType, idToken);
        }
        Engine::Debug::Log("<color=green>[>] " + address + " </color>");
        // Operands of co_await are named locals, never temporaries built in place: g++ 12 destroys
        // some of those twice (and mishandles co_await inside ?:).
        Engine::Net::HttpResponse response;
        if (method == HttpMethod::Post) {
            // content is called on this branch alone, which lets Get pass an empty function.
            Engine::Net::HttpContent body{content()};
            response = co_await client.PostAsync(address, std::move(body));
        } else {
            response = co_await client.GetAsync(address);
        }
        if (response.StatusCode == Engine::Net::HttpStatus::OK) {
            Engine::Debug::Log("<color=green>[<] " + response.Body + " </color>");
            co_return std::move(response.Body);
        }
        Engine::Debug::LogError("Reply from requested resource \"" + address + "\" was not 200 OK. code: " +
                                response.StatusName() + ", body: " + response.Body);
        co_return std::nullopt;
    } catch (...) {
        LogFailure(std::current_exception());
        throw;
    }
}

void Request::LogFailure(const std::exception_ptr& error) {
    Engine::Debug::LogError("Error executing request to backend.");
    Engine::Debug::LogError(error);
}

} // namespace Code::Util
