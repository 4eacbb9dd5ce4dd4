#pragma once
// UserPoolClient: the user-pool JSON API (InitiateAuth, RespondToAuthChallenge, SignUp) over the
// engine's HttpClient. The module's one entry.
//
// - Requests are anonymous: POST of the operation's JSON to the endpoint with
//   "Content-Type: application/x-amz-json-1.1" and "X-Amz-Target: AWSCognitoIdentityProviderService.<Op>",
//   never signed with account keys (the operations used need none).
// - The endpoint is the region's public one unless the configuration names another.
// - A 200 answer is read into the operation's record; an error answer throws its typed error
//   (UserPoolErrors.h) with the service's message; no answer or an unreadable one throws
//   UserPoolTransportException. Nothing of a request or answer is logged: both carry secrets.
// - Each request has its own HttpClient; tasks resume on the main thread.
#include "Engine/Core/Task.h"
#include "Sdk/UserPool/UserPoolErrors.h"
#include "Sdk/UserPool/UserPoolModel.h"

#include <nlohmann/json_fwd.hpp>

namespace Engine::Net {
struct HttpResponse;
}
#include <string>

namespace Sdk::UserPool {

struct UserPoolClientConfig {
    std::string Region = "eu-west-1";
    // Empty: RegionalEndpoint(Region).
    std::string Endpoint;
};

class UserPoolClient {
public:
    explicit UserPoolClient(UserPoolClientConfig config);

    Engine::Task<InitiateAuthResponse> InitiateAuthAsync(InitiateAuthRequest request);
    Engine::Task<RespondToAuthChallengeResponse>
    RespondToAuthChallengeAsync(RespondToAuthChallengeRequest request);
    Engine::Task<SignUpResponse> SignUpAsync(SignUpRequest request);

    const std::string& Region() const { return _config.Region; }
    const std::string& Endpoint() const { return _config.Endpoint; }

    // "https://cognito-idp.<region>.amazonaws.com/"
    static std::string RegionalEndpoint(const std::string& region);

    // The steps after an answer arrived, on their own so that any text a server sends can be tried:
    // the answer's JSON object of a 200 reply, else the errors above; then the operation's record.
    static nlohmann::json ReadAnswer(const std::string& operation, const Engine::Net::HttpResponse& response);
    static InitiateAuthResponse ReadAuthResponse(const nlohmann::json& answer);
    static SignUpResponse ReadSignUpResponse(const nlohmann::json& answer);

private:
    // The answer's JSON object of a 200 reply; throws the errors above otherwise.
    Engine::Task<nlohmann::json> Call(std::string operation, std::string body);

    UserPoolClientConfig _config;
};

} // namespace Sdk::UserPool
