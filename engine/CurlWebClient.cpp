/*
 * Runs web requests on one worker thread and hands each answer to the main-thread queue. Send
 * checks a request, queues it as a Transfer under the mutex and wakes the worker, which configures
 * it, adds it to the multi handle and drives it until Collect finds it finished. Finish then turns
 * libcurl's code and the HTTP status into a WebResponse. The mutex guards the incoming queue and
 * the stop flag; the running map is touched by the worker thread alone.
 */
#include "engine/CurlWebClient.h"

#include <curl/curl.h>

#include <cmath>
#include <map>
#include <string>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/Debug.h"
#include "engine/MainThreadQueue.h"
#include "engine/ParsedUrl.h"

namespace engine {

namespace {
struct EasyFree {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct SlistFree {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct MultiFree {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
using EasyPtr = std::unique_ptr<CURL, EasyFree>;
using SlistPtr = std::unique_ptr<curl_slist, SlistFree>;
using MultiPtr = std::unique_ptr<CURLM, MultiFree>;

// The static makes libcurl's set-up run once even if clients are created on several threads. The
// stored failure is logged again for each later client.
void GlobalInit() {
    static const CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (rc != CURLE_OK) Debug::LogError(std::string("Web: libcurl did not start: ") + curl_easy_strerror(rc));
}

// Rounds up because libcurl does not read 0 as a very short limit: 0.0004 s becomes 1 ms, where
// truncation would give 0.
long Millis(double seconds) { return static_cast<long>(std::ceil(seconds * 1000.0)); }
}  // namespace

// One request with the buffers and lists libcurl points into. The handle stores the object's raw
// address, so a Transfer lives on the heap and must not move or die while its handle is in the
// multi handle.
struct CurlWebClient::Transfer {
    WebRequest request;
    Callback onDone;
    EasyPtr easy;
    SlistPtr headers;
    std::string body;
    bool overflow = false;
    bool followsRedirects = true;
    char errorText[CURL_ERROR_SIZE] = {};

    // The body never exceeds the cap, so the subtraction for room cannot wrap. With a cap of 100,
    // 90 bytes stored and 25 arriving, 10 are kept and overflow is set for Finish to read.
    static size_t Write(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        size_t room = t->request.maxBodyBytes - t->body.size();
        if (n > room) {
            t->body.append(data, room);
            t->overflow = true;
            return 0;  // libcurl stops the transfer with a write error
        }
        t->body.append(data, n);
        return n;
    }

    // Called by Start before the handle joins the multi handle. False means the handle or the
    // header list could not be allocated.
    bool Configure() {
        easy.reset(curl_easy_init());
        if (!easy) return false;
        CURL* h = easy.get();
        curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // With following off, a 3xx answer becomes the final response, and Finish reports it as a
        // ProtocolError with a note.
        followsRedirects = request.GetRequestHeader("Authorization") == nullptr;
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, followsRedirects ? 1L : 0L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, static_cast<long>(WebRequest::kMaxRedirects));
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, Millis(request.EffectiveConnectTimeout()));
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, Millis(request.EffectiveTimeout()));
        // Stops early when the server announces too large a size; Write enforces the cap when no
        // size was announced.
        curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
        // Keeps libcurl from using signals for time-outs, which is unsafe in a process with
        // several threads.
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Transfer::Write);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(h, CURLOPT_PRIVATE, this);
        for (auto& [name, value] : request.headers()) {
            std::string line = name + ": " + value;
            // The append returns the list's head, normally the one already owned. Ownership is
            // released before the reset, which would otherwise free the list it is about to keep.
            // On failure the old list stays owned and is freed with the transfer.
            curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
            if (!grown) return false;
            (void)headers.release();
            headers.reset(grown);
        }
        // libcurl does not copy the list, so it stays a member until the transfer ends.
        if (headers) curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
        return true;
    }

    // Needs the easy handle still alive, since status and final address are read from it. The
    // status stays 0 if no HTTP response arrived.
    WebResponse Finish(CURLcode code) {
        WebResponse r;
        long status = 0;
        curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
        r.responseCode = status;
        char* effective = nullptr;
        curl_easy_getinfo(easy.get(), CURLINFO_EFFECTIVE_URL, &effective);
        // The effective address belongs to the handle, so it is copied here. It can differ from
        // the requested one after redirects.
        r.url = effective ? effective : request.url;
        r.body = std::move(body);
        std::string where = ParsedUrl::Redacted(r.url);
        // Must be tested first: the abort by Write arrives as a general write error and would
        // otherwise be reported as a ConnectionError.
        if (overflow || code == CURLE_FILESIZE_EXCEEDED) {
            r.result = WebResult::BodyTooLarge;
            if (r.body.size() > request.maxBodyBytes) r.body.resize(request.maxBodyBytes);
            r.error = "body over " + std::to_string(request.maxBodyBytes) + " bytes from " + where;
        } else if (code == CURLE_OPERATION_TIMEDOUT) {
            r.result = WebResult::TimedOut;
            r.error = "timed out: " + where;
        } else if (code == CURLE_UNSUPPORTED_PROTOCOL) {
            r.result = WebResult::Refused;
            r.error = "refused a redirect to another scheme from " + where;
        } else if (code == CURLE_TOO_MANY_REDIRECTS) {
            r.result = WebResult::ProtocolError;
            r.error = "more than " + std::to_string(WebRequest::kMaxRedirects) + " redirects from " + where;
        } else if (code != CURLE_OK) {
            r.result = WebResult::ConnectionError;
            r.error = std::string(curl_easy_strerror(code)) + ": " + where;
        } else if (status >= 200 && status < 300) {
            r.result = WebResult::Success;
        } else {
            // The exchange worked but the status is outside 200 to 299. The body is kept, so a 404
            // page can still be read.
            r.result = WebResult::ProtocolError;
            r.error = "HTTP " + std::to_string(status) + " from " + where;
            if (status >= 300 && status < 400 && !followsRedirects)
                r.error += " (redirect not followed for a request carrying Authorization)";
        }
        return r;
    }
};

struct CurlWebClient::Worker {
    MultiPtr multi;
    std::mutex m;
    std::deque<std::unique_ptr<Transfer>> incoming;
    bool stop = false;
    // Keyed by easy handle because libcurl's completion messages name only that.
    std::map<CURL*, std::unique_ptr<Transfer>> running;
    std::thread thread;

    // One of the few multi calls allowed from another thread. A wake-up sent while no poll is
    // running makes the next poll return at once, so a request queued just before it is not left
    // waiting.
    void Wake() {
        if (multi) curl_multi_wakeup(multi.get());
    }

    void Run() {
        for (;;) {
            std::deque<std::unique_ptr<Transfer>> fresh;
            {
                std::lock_guard l(m);
                if (stop) break;
                // Swapping under the lock keeps it short; the transfers are configured after it is
                // released, so Send does not wait for that.
                fresh.swap(incoming);
            }
            for (auto& t : fresh) Start(std::move(t));
            int active = 0;
            curl_multi_perform(multi.get(), &active);
            Collect();
            // Sleeps until a socket is ready, Wake is called or a second passes.
            curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
        }
        // Handles must leave the multi handle before the map frees them.
        for (auto& [easy, t] : running) curl_multi_remove_handle(multi.get(), easy);
        running.clear();
    }

    // A transfer that cannot start is still answered, with a ConnectionError.
    void Start(std::unique_ptr<Transfer> t) {
        if (!t->Configure() || curl_multi_add_handle(multi.get(), t->easy.get()) != CURLM_OK) {
            WebResponse r;
            r.result = WebResult::ConnectionError;
            r.url = t->request.url;
            r.error = "could not start a transfer to " + ParsedUrl::Redacted(t->request.url);
            Post(std::move(t->onDone), std::move(r));
            return;
        }
        CURL* key = t->easy.get();
        running.emplace(key, std::move(t));
    }

    void Collect() {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            auto it = running.find(msg->easy_handle);
            if (it == running.end()) continue;
            // Copied now because removing the handle below invalidates the message.
            CURLcode code = msg->data.result;
            std::unique_ptr<Transfer> t = std::move(it->second);
            running.erase(it);
            curl_multi_remove_handle(multi.get(), t->easy.get());
            WebResponse r = t->Finish(code);
            Post(std::move(t->onDone), std::move(r));
        }
    }

    // Refusals from Send and finished transfers both pass through here, so callbacks reach the
    // queue the same way. Without a callback the response is dropped.
    static void Post(Callback onDone, WebResponse r) {
        if (!onDone) return;
        MainThreadQueue::Post([onDone = std::move(onDone), r = std::move(r)] { onDone(r); });
    }
};

CurlWebClient::CurlWebClient() : worker_(std::make_unique<Worker>()) {
    GlobalInit();
    worker_->multi.reset(curl_multi_init());
    if (!worker_->multi) {
        Debug::LogError("Web: libcurl gave no transfer handle; web requests will fail");
        return;
    }
    // Started last, once the multi handle is set. The raw pointer stays valid because the
    // destructor joins the thread before the worker is freed.
    worker_->thread = std::thread([w = worker_.get()] { w->Run(); });
}

CurlWebClient::~CurlWebClient() {
    {
        std::lock_guard l(worker_->m);
        worker_->stop = true;
    }
    // Without the wake-up the join could wait out the rest of a one-second poll.
    worker_->Wake();
    if (worker_->thread.joinable()) worker_->thread.join();
}

void CurlWebClient::Send(WebRequest request, Callback onDone) {
    std::string why;
    if (!Web::CheckRequest(request, &why) || !worker_->multi) {
        WebResponse r;
        // A missing multi handle outranks a refused request, so the caller then gets
        // ConnectionError even for a bad address.
        r.result = worker_->multi ? WebResult::Refused : WebResult::ConnectionError;
        r.url = request.url;
        r.error = worker_->multi ? why : "web requests are unavailable";
        Worker::Post(std::move(onDone), std::move(r));
        return;
    }
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->onDone = std::move(onDone);
    {
        std::lock_guard l(worker_->m);
        worker_->incoming.push_back(std::move(t));
    }
    worker_->Wake();
}

}  // namespace engine
