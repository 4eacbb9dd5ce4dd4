#pragma once
// CurlMulti: the process's one libcurl multi handle and the transfers in it; HttpClient's engine room,
// not for use elsewhere. Pumped once per frame by a Scheduler frame pump that it adds with its first
// transfer. When the scheduler drops the pump (runtime shutdown) every transfer is released unfinished.
#include "Engine/Net/HttpClient.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Engine::Net::Detail {

struct TransferOrder {
    HttpMethod Method = HttpMethod::Get;
    std::string Url;
    HttpHeaders Headers;
    std::optional<HttpContent> Content;
    std::chrono::milliseconds Timeout = HttpClient::DefaultTimeout;
    std::optional<std::string> CaFile;
    std::vector<HttpRoute> Routes;
    std::uint64_t Owner = 0;
    CancellationToken Token;
};

class CurlMulti {
public:
    static CurlMulti& Instance();
    // The instance if one was made (no transport is started just to be asked).
    static CurlMulti* Existing();
    CurlMulti(); // through Instance only
    ~CurlMulti();
    CurlMulti(const CurlMulti&) = delete;
    CurlMulti& operator=(const CurlMulti&) = delete;

    Task<HttpResponse> Start(TransferOrder order);
    // Releases the owner's transfers now; their tasks fail with OperationCanceledError next frame.
    void AbandonOwner(std::uint64_t owner);
    size_t ActiveCount() const { return _transfers.size(); }
    void Wait(int timeoutMs);

    struct Transfer;

private:
    void Pump();
    void EnsurePump();
    void OnPumpDropped();
    std::unique_ptr<Transfer> Release(std::uint64_t id);
    void Cancel(std::uint64_t id);

    void* _multi = nullptr; // CURLM*
    std::map<std::uint64_t, std::unique_ptr<Transfer>> _transfers;
    // Failures to deliver during the next pump, when no awaiter can be in the middle of destruction.
    std::vector<std::pair<TaskCompletionSource<HttpResponse>, std::exception_ptr>> _deferred;
    std::uint64_t _nextId = 1;
    bool _pumping = false;
    std::weak_ptr<CurlMulti> _self;
    friend struct PumpGuard;
};

} // namespace Engine::Net::Detail
