// What a user-pool endpoint may send back: any status and body is read into the operation's record or
// refused with the client's own errors, and a token that is read has a lifetime.
#include "Engine/Net/HttpClient.h"
#include "Sdk/UserPool/UserPoolClient.h"

#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    static const int Statuses[] = {200, 400, 403, 500};
    Engine::Net::HttpResponse response;
    response.StatusCode = input.PickValueInArray(Statuses);
    response.Body = input.ConsumeRemainingBytesAsString();
    using Sdk::UserPool::UserPoolClient;
    try {
        nlohmann::json answer = UserPoolClient::ReadAnswer("InitiateAuth", response);
        auto auth = UserPoolClient::ReadAuthResponse(answer);
        if (auth.AuthenticationResult && auth.AuthenticationResult->ExpiresIn <= 0)
            std::abort(); // a token that is expired before it is used
        UserPoolClient::ReadSignUpResponse(answer);
    } catch (const Engine::Error&) {
        // the client's typed errors: what its callers handle
    }
    return 0;
}
