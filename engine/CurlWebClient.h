#pragma once
// The web client over libcurl: one worker thread runs every transfer (a curl multi handle), and
// each completion is posted to the main-thread queue.  Keeps the rules of WebRequest.h: http and
// https only (also for redirects), at most three redirects and none for a request carrying
// "Authorization", the request's time-outs and body cap.
//
// Destroying the client stops the worker; transfers still running are dropped unanswered.
#include <memory>

#include "engine/WebRequest.h"

namespace engine {

class CurlWebClient : public IWebClient {
public:
    CurlWebClient();
    ~CurlWebClient() override;
    CurlWebClient(const CurlWebClient&) = delete;
    CurlWebClient& operator=(const CurlWebClient&) = delete;

    void Send(WebRequest request, Callback onDone) override;

private:
    struct Transfer;
    struct Worker;
    std::unique_ptr<Worker> worker_;
};

}  // namespace engine
