/*
 * Runs HTTP transfers on a libcurl multi handle without blocking the caller. Start configures an
 * easy handle, adds it to the multi handle and passes the transfer to Admit; Collect later drives
 * the transfers, takes out those that ended and sorts them into replies and failures. While a
 * transfer runs, libcurl writes into its Transfer through raw pointers, so that object must keep
 * its address and outlive its time in the multi handle.
 */
#include "Engine/Net/CurlMulti.h"

#include "Engine/Core/Debug.h"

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
    // Returns the head of the list, or null on failure; the old list is then intact and still
    // owned by list.
    curl_slist* grown = curl_slist_append(list.get(), item.c_str());
    if (!grown)
        throw HttpRequestError("out of memory building a request");
    (void)list.release();
    // For a list that had items, grown is the same head pointer. Without the release before it,
    // this reset would free the list just extended.
    list.reset(grown);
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

// Holds what libcurl only points to during the exchange: the POST body, both string lists and the
// error buffer. Freeing or moving one of them early would leave the easy handle with a dangling
// pointer.
struct CurlMulti::Transfer : TransferState {
    EasyHandle Easy;
    StringList Headers;
    StringList ConnectTo;
    std::string RequestBody;
    HttpResponse Response;
    char ErrorText[CURL_ERROR_SIZE] = {};

    static size_t OnBody(char* data, size_t size, size_t count, void* self) {
        static_cast<Transfer*>(self)->Response.Body.append(data, size * count);
        // A count other than the one received would make libcurl abort the transfer.
        return size * count;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        std::string line(data, size * count);
        if (line.rfind("HTTP/", 0) == 0) {
            // A new reply (after a redirect or an interim 1xx): only the last one's fields count.
            t->Response.Headers.Clear();
        } else if (auto colon = line.find(':'); colon != std::string::npos) {
            // Splits at the first colon only, so a value such as "10:20:30" stays whole. Trim also
            // takes off the line's CR and LF; the blank line that ends the fields has no colon and
            // is passed over.
            try {
                t->Response.Headers.Add(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
            } catch (const Error&) {
                // A malformed field is dropped; nothing may throw through libcurl.
            }
        }
        return size * count;
    }
};

CurlMulti::CurlMulti() {
    // Global setup comes before any handle is made; the destructor undoes both in reverse order.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    _multi = curl_multi_init();
    if (!_multi)
        throw HttpRequestError("can't start the http transport");
}

CurlMulti::~CurlMulti() {
    ReleaseAll(); // every easy handle out before the multi handle goes
    curl_multi_cleanup(_multi);
    curl_global_cleanup();
}

Task<HttpResponse> CurlMulti::Start(TransferOrder order) {
    // An order already cancelled gets its task before a handle is created or anything is sent.
    if (order.Token.IsCancellationRequested())
        return Canceled();

    auto t = std::make_unique<Transfer>();
    Stamp(*t, order);
    t->Easy.reset(curl_easy_init());
    if (!t->Easy)
        return Task<HttpResponse>::FromException(
            std::make_exception_ptr(HttpRequestError("can't create a request for " + order.Url)));
    CURL* e = t->Easy.get();

    curl_easy_setopt(e, CURLOPT_URL, order.Url.c_str());
    // Lets Collect get from a finished easy handle back to its Transfer.
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    // Keeps libcurl from using signals for timeouts, which would affect the whole process.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->ErrorText);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 50L);
    // The first URL may be http, but a redirect to plain http fails the transfer.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // Every request its own connection: nothing of one exchange is left for the next.
    curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    // Verification is not a setting: always the peer's chain and its host name.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (order.CaFile)
        curl_easy_setopt(e, CURLOPT_CAINFO, order.CaFile->c_str());
    // libcurl unpacks the reply itself, so OnBody receives decoded bytes.
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    // curl takes a long; the clock's count is a long only where long has 64 bits.
    using CurlMilliseconds = std::chrono::duration<long, std::milli>;
    // Limits the whole transfer, connecting included, not just a silent spell. libcurl takes 0 as
    // no limit.
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS,
                     std::chrono::duration_cast<CurlMilliseconds>(order.Timeout).count());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());

    try {
        // A route changes only where the connection goes; the URL, and the host name checked in
        // the certificate, stay as they were.
        for (const auto& route : order.Routes)
            Append(t->ConnectTo, route.ToString());
        if (t->ConnectTo)
            curl_easy_setopt(e, CURLOPT_CONNECT_TO, t->ConnectTo.get());

        // "Name;" is libcurl's form for a header sent with an empty value; "Name:" would remove
        // the header instead.
        for (const auto& [name, value] : order.Headers.Fields())
            Append(t->Headers, value.empty() ? name + ";" : name + ": " + value);
        if (order.Method == HttpMethod::Post) {
            // A POST without content still sends a default HttpContent and its content type.
            const HttpContent content = order.Content.value_or(HttpContent{});
            t->RequestBody = content.Text;
            Append(t->Headers, "Content-Type: " + content.ContentType());
            Append(t->Headers, "Expect:"); // no 100-continue round trip
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            // The explicit size lets the body contain zero bytes. POSTFIELDS does not copy, hence
            // the body kept in the Transfer.
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->RequestBody.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->RequestBody.data());
        } else {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        }
        if (t->Headers)
            curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->Headers.get());
    } catch (...) {
        // Append throws when memory runs out. The caller gets a failed task instead of an
        // exception, and t frees the handle and lists built so far.
        return Task<HttpResponse>::FromException(std::current_exception());
    }

    if (curl_multi_add_handle(_multi, e) != CURLM_OK)
        return Task<HttpResponse>::FromException(
            std::make_exception_ptr(HttpRequestError("can't start a request for " + order.Url)));

    // Admitted only once the multi handle has accepted it; on the failure path above, t still owns
    // everything and cleans up.
    return Admit(std::move(t));
}

void CurlMulti::Detach(TransferState& t) {
    // Only unhooks the easy handle; the Transfer still owns it and frees it later, as libcurl
    // requires removal before cleanup.
    curl_multi_remove_handle(_multi, static_cast<Transfer&>(t).Easy.get());
}

void CurlMulti::Wait(int timeoutMs) {
    if (ActiveCount() == 0 || timeoutMs <= 0)
        return;
    // Returns early when a connection has activity. It moves no data to the transfers; that
    // happens in Collect.
    curl_multi_poll(_multi, nullptr, 0, timeoutMs, nullptr);
}

void CurlMulti::Collect(TransferOutcomes& outcomes) {
    if (ActiveCount() == 0)
        return;
    int running = 0;
    // Does what can be done now without waiting. After an error the loop below still picks up
    // transfers that have ended.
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
        // Taken out before its result is read; released keeps the Transfer, and with it easy and
        // ErrorText, alive to the end of this pass.
        auto released = Release(raw->Id);
        if (!released)
            continue;
        auto& t = static_cast<Transfer&>(*released);
        // A reply with any status counts as success here, 404 and 500 included; Failed is for
        // transfers that libcurl could not complete.
        if (result == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            t.Response.StatusCode = static_cast<int>(status);
            outcomes.Replied.emplace_back(t.Completion, std::move(t.Response));
        } else {
            // ErrorText starts empty and libcurl does not fill it for every error, so the general
            // text for the code stands in.
            std::string detail = t.ErrorText[0] ? t.ErrorText : curl_easy_strerror(result);
            std::string what =
                result == CURLE_OPERATION_TIMEDOUT ? "the request timed out: " : "request failed: ";
            outcomes.Failed.emplace_back(
                t.Completion, std::make_exception_ptr(HttpRequestError(what + t.Url + " (" + detail + ")")));
        }
    }
}

} // namespace Engine::Net::Detail
