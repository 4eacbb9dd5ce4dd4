#pragma once
// CurlMulti: the process's one libcurl multi handle and the transfers in it; HttpClient's engine room,
// not for use elsewhere. Pumped once per frame by a Scheduler frame pump that it adds with its first
// transfer. When the scheduler drops the pump (runtime shutdown) every transfer is released unfinished.
// The bookkeeping is TransferBook's; this class is the transport.
#include "Engine/Net/TransferBook.h"

namespace Engine::Net::Detail {

class CurlMulti final : public TransferBook {
public:
    static CurlMulti& Instance();
    // The instance if one was made (no transport is started just to be asked).
    static CurlMulti* Existing();
    CurlMulti(); // through Instance only
    ~CurlMulti() override;

    Task<HttpResponse> Start(TransferOrder order);
    void Wait(int timeoutMs);

    struct Transfer;

private:
    void Detach(TransferState& t) override;
    void Collect(TransferOutcomes& outcomes) override;

    void* _multi = nullptr; // CURLM*
};

} // namespace Engine::Net::Detail
