#include "Engine/Net/CurlMulti.h"

#include "Engine/Core/Debug.h"
#include "Engine/Core/Scheduler.h"

#include <curl/curl.h>

namespace Engine::Net::Detail {

namespace {

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using StringList = std::unique_ptr<curl_slist, ListDeleter>;

void Append(StringList& list, const std::string& item) {
    curl_slist* grown = curl_slist_append(list.get(), item.c_str());
    if (!grown)
        throw HttpRequestError("out of memory building a request");
    (void)list.release();
    list.reset(grown);
}

std::shared_ptr<CurlMulti>& Holder() {
    static std::shared_ptr<CurlMulti> holder;
    return holder;
}

std::string Trim(std::string text) {
    auto notSpace = [](char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; };
    while (!text.empty() && !notSpace(text.back()))
        text.pop_back();
    size_t start = 0;
    while (start < text.size() && !notSpace(text[start]))
        ++start;
    return text.substr(start);
}

} // namespace

struct CurlMulti::Transfer {
    std::uint64_t Id = 0;
    std::uint64_t Owner = 0;
    std::string Url;
    EasyHandle Easy;
    StringList Headers;
    StringList ConnectTo;
    std::string RequestBody;
    HttpResponse Response;
    char ErrorText[CURL_ERROR_SIZE] = {};
    TaskCompletionSource<HttpResponse> Completion;
    CancellationToken Token;
    std::uint64_t Registration = 0;

    static size_t OnBody(char* data, size_t size, size_t count, void* self) {
        static_cast<Transfer*>(self)->Response.Body.append(data, size * count);
        return size * count;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        std::string line(data, size * count);
        if (line.rfind("HTTP/", 0) == 0) {
            // A new reply (after a redirect or an interim 1xx): only the last one's fields count.
            t->Response.Headers.Clear();
        } else if (auto colon = line.find(':'); colon != std::string::npos) {
            try {
                t->Response.Headers.Add(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
            } catch (const Error&) {
                // A malformed field is dropped; nothing may throw through libcurl.
            }
        }
        return size * count;
    }
};

// Lives inside the scheduler's pump; when the scheduler drops the pump, the transfers go with it.
struct PumpGuard {
    std::weak_ptr<CurlMulti> Multi;
    ~PumpGuard() {
        if (auto multi = Multi.lock())
            multi->OnPumpDropped();
    }
};

CurlMulti& CurlMulti::Instance() {
    auto& holder = Holder();
    if (!holder) {
        holder = std::make_shared<CurlMulti>();
        holder->_self = holder;
    }
    return *holder;
}

CurlMulti* CurlMulti::Existing() {
    return Holder().get();
}

CurlMulti::CurlMulti() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    _multi = curl_multi_init();
    if (!_multi)
        throw HttpRequestError("can't start the http transport");
}

CurlMulti::~CurlMulti() {
    for (auto& [id, t] : _transfers)
        curl_multi_remove_handle(_multi, t->Easy.get());
    _transfers.clear();
    curl_multi_cleanup(_multi);
    curl_global_cleanup();
}

void CurlMulti::EnsurePump() {
    if (_pumping)
        return;
    auto guard = std::make_shared<PumpGuard>();
    guard->Multi = _self;
    Scheduler::AddFramePump([this, guard] { Pump(); });
    _pumping = true;
}

void CurlMulti::OnPumpDropped() {
    _pumping = false;
    // The runtime is going down and has destroyed whatever awaited these: release, complete nothing.
    for (auto& [id, t] : _transfers) {
        curl_multi_remove_handle(_multi, t->Easy.get());
        t->Token.Unregister(t->Registration);
    }
    _transfers.clear();
    _deferred.clear();
}

Task<HttpResponse> CurlMulti::Start(TransferOrder order) {
    if (order.Token.IsCancellationRequested())
        return Task<HttpResponse>::FromException(std::make_exception_ptr(OperationCanceledError()));

    auto t = std::make_unique<Transfer>();
    t->Id = _nextId++;
    t->Owner = order.Owner;
    t->Url = order.Url;
    t->Token = order.Token;
    t->Easy.reset(curl_easy_init());
    if (!t->Easy)
        return Task<HttpResponse>::FromException(
            std::make_exception_ptr(HttpRequestError("can't create a request for " + order.Url)));
    CURL* e = t->Easy.get();

    curl_easy_setopt(e, CURLOPT_URL, order.Url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->ErrorText);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 50L);
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // Every request its own connection: nothing of one exchange is left for the next.
    curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    // Verification is not a setting: always the peer's chain and its host name.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (order.CaFile)
        curl_easy_setopt(e, CURLOPT_CAINFO, order.CaFile->c_str());
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    // curl takes a long; the clock's count is a long only where long has 64 bits.
    using CurlMilliseconds = std::chrono::duration<long, std::milli>;
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS,
                     std::chrono::duration_cast<CurlMilliseconds>(order.Timeout).count());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());

    try {
        for (const auto& route : order.Routes)
            Append(t->ConnectTo, route.ToString());
        if (t->ConnectTo)
            curl_easy_setopt(e, CURLOPT_CONNECT_TO, t->ConnectTo.get());

        for (const auto& [name, value] : order.Headers.Fields())
            Append(t->Headers, value.empty() ? name + ";" : name + ": " + value);
        if (order.Method == HttpMethod::Post) {
            const HttpContent content = order.Content.value_or(HttpContent{});
            t->RequestBody = content.Text;
            Append(t->Headers, "Content-Type: " + content.ContentType());
            Append(t->Headers, "Expect:"); // no 100-continue round trip
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->RequestBody.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->RequestBody.data());
        } else {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        }
        if (t->Headers)
            curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->Headers.get());
    } catch (...) {
        return Task<HttpResponse>::FromException(std::current_exception());
    }

    if (curl_multi_add_handle(_multi, e) != CURLM_OK)
        return Task<HttpResponse>::FromException(
            std::make_exception_ptr(HttpRequestError("can't start a request for " + order.Url)));

    auto task = t->Completion.GetTask();
    const auto id = t->Id;
    auto* raw = t.get();
    _transfers.emplace(id, std::move(t));
    raw->Registration = raw->Token.Register([self = _self, id] {
        if (auto multi = self.lock())
            multi->Cancel(id);
    });
    EnsurePump();
    return task;
}

std::unique_ptr<CurlMulti::Transfer> CurlMulti::Release(std::uint64_t id) {
    auto it = _transfers.find(id);
    if (it == _transfers.end())
        return nullptr;
    auto t = std::move(it->second);
    _transfers.erase(it);
    curl_multi_remove_handle(_multi, t->Easy.get());
    t->Token.Unregister(t->Registration);
    return t;
}

void CurlMulti::Cancel(std::uint64_t id) {
    auto t = Release(id);
    if (!t)
        return;
    auto completion = t->Completion;
    t.reset(); // the handle goes before anyone resumes
    completion.TrySetException(std::make_exception_ptr(OperationCanceledError()));
}

void CurlMulti::AbandonOwner(std::uint64_t owner) {
    std::vector<std::uint64_t> ids;
    for (auto& [id, t] : _transfers)
        if (t->Owner == owner)
            ids.push_back(id);
    for (auto id : ids) {
        auto t = Release(id);
        _deferred.emplace_back(t->Completion, std::make_exception_ptr(OperationCanceledError()));
    }
}

void CurlMulti::Wait(int timeoutMs) {
    if (_transfers.empty() || timeoutMs <= 0)
        return;
    curl_multi_poll(_multi, nullptr, 0, timeoutMs, nullptr);
}

void CurlMulti::Pump() {
    std::vector<std::pair<TaskCompletionSource<HttpResponse>, std::exception_ptr>> failed;
    std::vector<std::pair<TaskCompletionSource<HttpResponse>, HttpResponse>> replied;
    failed.swap(_deferred);

    if (!_transfers.empty()) {
        int running = 0;
        CURLMcode rc = curl_multi_perform(_multi, &running);
        if (rc != CURLM_OK)
            Debug::LogError(std::string("http transport error: ") + curl_multi_strerror(rc));
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(_multi, &left)) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            // msg dies with the handle's removal: copy what it says first.
            CURL* easy = msg->easy_handle;
            CURLcode result = msg->data.result;
            Transfer* raw = nullptr;
            curl_easy_getinfo(easy, CURLINFO_PRIVATE, &raw);
            if (!raw)
                continue;
            auto t = Release(raw->Id);
            if (!t)
                continue;
            if (result == CURLE_OK) {
                long status = 0;
                curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
                t->Response.StatusCode = static_cast<int>(status);
                replied.emplace_back(t->Completion, std::move(t->Response));
            } else {
                std::string detail = t->ErrorText[0] ? t->ErrorText : curl_easy_strerror(result);
                std::string what =
                    result == CURLE_OPERATION_TIMEDOUT ? "the request timed out: " : "request failed: ";
                failed.emplace_back(t->Completion, std::make_exception_ptr(HttpRequestError(
                                                       what + t->Url + " (" + detail + ")")));
            }
        }
    }

    // Every finished handle is released by now; resumed code may start new requests freely.
    for (auto& [completion, response] : replied)
        completion.TrySetResult(std::move(response));
    for (auto& [completion, error] : failed)
        completion.TrySetException(error);
}

} // namespace Engine::Net::Detail
