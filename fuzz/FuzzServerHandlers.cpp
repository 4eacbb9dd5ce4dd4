// The local backend's request handlers, behind the transport: any request a client can frame is
// answered with a status of its own, never with an error thrown out of a handler (500).
#include "Server/Http/HttpMessage.h"
#include "Server/LocalBackend.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>

namespace {

// The static local is built and started on the first call only, so all inputs of a run share one
// backend, and what one request leaves in it can still be there for the next.
Server::LocalBackend& Backend() {
    static Server::LocalBackend* backend = [] {
        Server::LocalBackendOptions options;
        options.DataFolder = std::filesystem::temp_directory_path() / "tessary-fuzz-server";
        options.Threads = 1;
        options.Admin = true;
        options.Log = [](const std::string&) {};
        auto* started = new Server::LocalBackend(options); // lives as long as the fuzzing process
        started->Start();
        return started;
    }();
    return *backend;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Server::LocalBackend& backend = Backend();
    // Picks and bools are taken from the end of the data, strings from the front. A last byte of 7
    // gives 7 % 5 = 2, so HEAD. Reordering these calls or resizing an array changes what a saved
    // input means.
    FuzzedDataProvider input(data, size);
    static const char* const Hosts[] = {"selection",   "puzzle", "userpool", "identity",
                                        "attribution", "admin",  "x"};
    static const char* const Methods[] = {"GET", "POST", "HEAD", "PUT", "DELETE"};
    static const char* const Operations[] = {"InitiateAuth", "RespondToAuthChallenge", "SignUp", "GetUser",
                                             ""};
    static const char* const Types[] = {"application/x-amz-json-1.1", "application/json", "text/plain"};

    Server::HttpRequest request;
    request.method = input.PickValueInArray(Methods);
    request.headers.emplace("Host", backend.HostName(input.PickValueInArray(Hosts)));
    // At most 64 characters, possibly none, and nothing makes it start with a slash.
    request.path = input.ConsumeRandomLengthString(64);
    if (input.ConsumeBool())
        request.headers.emplace("X-Amz-Target", std::string("AWSCognitoIdentityProviderService.") +
                                                    input.PickValueInArray(Operations));
    if (input.ConsumeBool())
        request.headers.emplace("Content-Type", input.PickValueInArray(Types));
    if (input.ConsumeBool())
        request.headers.emplace("Authorization", "Bearer " + input.ConsumeRandomLengthString(400));
    // Has to come last, since it takes all the bytes that are left.
    request.body = input.ConsumeRemainingBytesAsString();

    Server::HttpResponse response;
    backend.Handle(request, response);
    // The abort is what makes the fuzzer report and keep the input. Other 5xx answers, such as
    // 503, pass.
    if (response.status < 100 || response.status > 599 || response.status == 500)
        std::abort();
    return 0;
}
