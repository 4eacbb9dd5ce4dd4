#pragma once
// TransferBook: what both transports behind CurlMulti keep of their transfers: the ids, who asked, the
// completions, cancellation, failures held for the next pump, and the frame pump itself. A transport
// (libcurl on the desktop, the page's fetch() in the browser) starts its transfers, detaches one from
// itself, and collects the ones that ended. Replies and failures are delivered only after every ended
// transfer is out of the book, so resumed code may start new requests freely.
#include "Engine/Core/CancellationToken.h"
#include "Engine/Core/Task.h"
#include "Engine/Net/HttpMessage.h"
#include "Engine/Net/HttpRoute.h"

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
    std::chrono::milliseconds Timeout = DefaultHttpTimeout;
    std::optional<std::string> CaFile;
    std::vector<HttpRoute> Routes;
    std::uint64_t Owner = 0;
    CancellationToken Token;
};

// One transfer as the book sees it; a transport extends it with its own handles.
struct TransferState {
    virtual ~TransferState() = default;
    std::uint64_t Id = 0;
    std::uint64_t Owner = 0;
    std::string Url;
    TaskCompletionSource<HttpResponse> Completion;
    CancellationToken Token;
    std::uint64_t Registration = 0;
};

// What one pump delivers, replies first.
struct TransferOutcomes {
    std::vector<std::pair<TaskCompletionSource<HttpResponse>, HttpResponse>> Replied;
    std::vector<std::pair<TaskCompletionSource<HttpResponse>, std::exception_ptr>> Failed;
};

class TransferBook : public std::enable_shared_from_this<TransferBook> {
public:
    TransferBook() = default;
    virtual ~TransferBook() = default;
    TransferBook(const TransferBook&) = delete;
    TransferBook& operator=(const TransferBook&) = delete;

    // Releases the owner's transfers now; their tasks fail with OperationCanceledError next frame.
    void AbandonOwner(std::uint64_t owner);
    size_t ActiveCount() const { return _transfers.size(); }

protected:
    // A task already failed with OperationCanceledError, for an order whose token is cancelled.
    static Task<HttpResponse> Canceled();
    // Gives t a new id and the order's owner, address and token.
    void Stamp(TransferState& t, const TransferOrder& order);
    // Books a transfer the transport has started: its task, its cancellation, the pump.
    Task<HttpResponse> Admit(std::unique_ptr<TransferState> t);
    // The transfer out of the book and detached from the transport; null if it is gone already.
    std::unique_ptr<TransferState> Release(std::uint64_t id);
    // Every transfer detached and dropped unfinished, completing nothing (the runtime is going down).
    void ReleaseAll();
    const std::map<std::uint64_t, std::unique_ptr<TransferState>>& Transfers() const { return _transfers; }

    // The transport stops working on t (it may have ended already).
    virtual void Detach(TransferState& t) = 0;
    // Releases the transfers that ended since the last pump into outcomes.
    virtual void Collect(TransferOutcomes& outcomes) = 0;

private:
    void Pump();
    void EnsurePump();
    void OnPumpDropped();
    void Cancel(std::uint64_t id);

    std::map<std::uint64_t, std::unique_ptr<TransferState>> _transfers;
    // Failures to deliver during the next pump, when no awaiter can be in the middle of destruction.
    std::vector<std::pair<TaskCompletionSource<HttpResponse>, std::exception_ptr>> _deferred;
    std::uint64_t _nextId = 1;
    bool _pumping = false;
    friend struct PumpGuard;
};

} // namespace Engine::Net::Detail
