/*
 * Speaks the user pool's JSON protocol over HTTP. Each public operation builds a request body and
 * passes it with its operation name to Call, which posts it; ReadAnswer then sorts the reply into
 * a JSON object or an error. A separate reader turns that object into the typed response. Failures
 * come in two kinds: a transport exception when there is no usable answer, and a service error
 * when the reply names an error type.
 */
#include "Sdk/UserPool/UserPoolClient.h"

#include "Engine/Net/HttpClient.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

namespace Sdk::UserPool {

using nlohmann::json;

namespace {

// The operation name follows the dot, as in "AWSCognitoIdentityProviderService.SignUp". This
// header selects the operation, since all of them post to the same endpoint.
constexpr const char* TargetPrefix = "AWSCognitoIdentityProviderService.";
constexpr const char* ContentType = "application/x-amz-json-1.1";

std::string StringOf(const json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Entries whose value is not a string are dropped, and a missing or non-object member gives an
// empty map.
StringMap MapOf(const json& object, const char* key) {
    StringMap out;
    auto it = object.find(key);
    if (it != object.end() && it->is_object())
        for (auto& [k, v] : it->items())
            if (v.is_string())
                out[k] = v.get<std::string>();
    return out;
}

} // namespace

// Shared by InitiateAuth and RespondToAuthChallenge, whose answers carry either tokens or a
// further challenge. Without an AuthenticationResult object that part is left as constructed, and
// the challenge fields tell the caller what comes next.
InitiateAuthResponse UserPoolClient::ReadAuthResponse(const json& answer) {
    InitiateAuthResponse out;
    if (auto it = answer.find("AuthenticationResult"); it != answer.end() && it->is_object()) {
        AuthenticationResultType result;
        // Of the four strings only the id token is required by the check below; the others stay
        // empty when the answer omits them.
        result.AccessToken = StringOf(*it, "AccessToken");
        result.IdToken = StringOf(*it, "IdToken");
        result.RefreshToken = StringOf(*it, "RefreshToken");
        result.TokenType = StringOf(*it, "TokenType");
        auto expires = it->find("ExpiresIn");
        // A lifetime of its own: zero, negative or past an int would have the token refreshed at once
        // and for ever.
        if (result.IdToken.empty() || expires == it->end() || !expires->is_number_integer() ||
            expires->get<std::int64_t>() <= 0 ||
            expires->get<std::int64_t>() > std::numeric_limits<int>::max() ||
            (expires->is_number_unsigned() &&
             expires->get<std::uint64_t>() > std::numeric_limits<int>::max()))
            throw UserPoolTransportException("user pool answer has an incomplete AuthenticationResult.");
        // The check leaves 1 to 2147483647, so the narrowing keeps the value: 3600 passes, while 0
        // and 2147483648 have thrown.
        result.ExpiresIn = expires->get<int>();
        out.AuthenticationResult = std::move(result);
    }
    out.ChallengeName = StringOf(answer, "ChallengeName");
    out.ChallengeParameters = MapOf(answer, "ChallengeParameters");
    out.Session = StringOf(answer, "Session");
    return out;
}

SignUpResponse UserPoolClient::ReadSignUpResponse(const json& answer) {
    SignUpResponse out;
    // An absent or non-boolean flag is no error here; the response keeps its initial value.
    if (auto it = answer.find("UserConfirmed"); it != answer.end() && it->is_boolean())
        out.UserConfirmed = it->get<bool>();
    out.UserSub = StringOf(answer, "UserSub");
    return out;
}

// A configured endpoint wins, and the region is used only when there is none.
UserPoolClient::UserPoolClient(UserPoolClientConfig config) : _config(std::move(config)) {
    if (_config.Endpoint.empty())
        _config.Endpoint = RegionalEndpoint(_config.Region);
}

std::string UserPoolClient::RegionalEndpoint(const std::string& region) {
    return "https://cognito-idp." + region + ".amazonaws.com/";
}

Engine::Task<InitiateAuthResponse> UserPoolClient::InitiateAuthAsync(InitiateAuthRequest request) {
    // Every inner pair starts with a string, which is what makes the JSON library read these
    // braces as an object and not an array.
    json body = {{"AuthFlow", request.AuthFlow},
                 {"AuthParameters", request.AuthParameters},
                 {"ClientId", request.ClientId}};
    std::string operation = "InitiateAuth", text = body.dump();
    auto answer = co_await Call(std::move(operation), std::move(text));
    co_return ReadAuthResponse(answer);
}

Engine::Task<RespondToAuthChallengeResponse>
UserPoolClient::RespondToAuthChallengeAsync(RespondToAuthChallengeRequest request) {
    json body = {{"ChallengeName", request.ChallengeName},
                 {"ChallengeResponses", request.ChallengeResponses},
                 {"ClientId", request.ClientId},
                 {"Session", request.Session}};
    std::string operation = "RespondToAuthChallenge", text = body.dump();
    auto answer = co_await Call(std::move(operation), std::move(text));
    co_return ReadAuthResponse(answer);
}

Engine::Task<SignUpResponse> UserPoolClient::SignUpAsync(SignUpRequest request) {
    json body = {
        {"ClientId", request.ClientId}, {"Password", request.Password}, {"Username", request.Username}};
    std::string operation = "SignUp", text = body.dump();
    auto answer = co_await Call(std::move(operation), std::move(text));
    co_return ReadSignUpResponse(answer);
}

Engine::Task<json> UserPoolClient::Call(std::string operation, std::string body) {
    Engine::Net::HttpClient http;
    // Set before the body is sent, on a client made for this one call, so headers of different
    // operations cannot mix.
    http.DefaultRequestHeaders().Set("X-Amz-Target", TargetPrefix + operation);
    Engine::Net::HttpResponse response;
    try {
        Engine::Net::HttpContent content{std::move(body), ContentType, ""};
        // A copy, because the string is moved into the request while the error text below still
        // needs the configured one.
        std::string url = _config.Endpoint;
        response = co_await http.PostAsync(std::move(url), std::move(content));
    } catch (...) {
        // The original exception stays nested inside, so the cause of the failed request can still
        // be unwrapped.
        std::throw_with_nested(UserPoolTransportException("user pool " + operation + " request to " +
                                                          _config.Endpoint + " got no answer."));
    }
    // Kept outside the try block, so an error the service reported is not wrapped as a request
    // that got no answer.
    co_return ReadAnswer(operation, response);
}

// The body is judged before the status: even a 200 without a JSON object is a transport failure,
// and an error reply must be an object before its type is looked up.
json UserPoolClient::ReadAnswer(const std::string& operation, const Engine::Net::HttpResponse& response) {
    auto answer = json::parse(response.Body, nullptr, false);
    if (answer.is_discarded() || !answer.is_object()) {
        throw UserPoolTransportException("user pool answered " + operation + " with status " +
                                         std::to_string(response.StatusCode) + " and no JSON object.");
    }
    if (response.StatusCode != 200) {
        // The body's type comes first and the header is the fallback. A reply with neither cannot
        // be matched to a service error, so it ends as a transport failure with its status.
        std::string type = StringOf(answer, "__type");
        if (type.empty())
            type = response.Headers.Find("x-amzn-ErrorType").value_or("");
        std::string message = StringOf(answer, "message");
        // The message is accepted under either capitalisation, and may stay empty without changing
        // which error is raised.
        if (message.empty())
            message = StringOf(answer, "Message");
        if (type.empty()) {
            throw UserPoolTransportException("user pool answered " + operation + " with status " +
                                             std::to_string(response.StatusCode) + " and no error type.");
        }
        ThrowServiceError(type, message, response.StatusCode);
    }
    return answer;
}

} // namespace Sdk::UserPool
