#pragma once
// The records of the user-pool operations the game uses, named as the user-pool JSON API names them.
#include <map>
#include <optional>
#include <string>

namespace Sdk::UserPool {

using StringMap = std::map<std::string, std::string>;

struct AuthenticationResultType {
    std::string AccessToken;
    int ExpiresIn = 0; // seconds
    std::string IdToken;
    std::string RefreshToken; // empty when the answer carries none (refresh answers)
    std::string TokenType;
};

struct InitiateAuthRequest {
    std::string AuthFlow; // "CUSTOM_AUTH", "REFRESH_TOKEN_AUTH"
    StringMap AuthParameters;
    std::string ClientId;
};

struct InitiateAuthResponse {
    std::optional<AuthenticationResultType> AuthenticationResult;
    std::string ChallengeName; // empty when there is none
    StringMap ChallengeParameters;
    std::string Session;
};

struct RespondToAuthChallengeRequest {
    std::string ChallengeName;
    std::string ClientId;
    StringMap ChallengeResponses;
    std::string Session;
};

using RespondToAuthChallengeResponse = InitiateAuthResponse;

struct SignUpRequest {
    std::string ClientId;
    std::string Username;
    std::string Password;
};

struct SignUpResponse {
    bool UserConfirmed = false;
    std::string UserSub;
};

} // namespace Sdk::UserPool
