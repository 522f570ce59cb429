#pragma once
// The platform's share sheet.  The game hands over a subject and a text (and optionally a link);
// the sheet's outcome arrives later.  The local stand-in records every request and answers as
// scripted (shared by default), on the main thread.
//
// Threads: a real sheet may answer on any thread; the game passes no outcome callback today, and a
// caller that does hands the answer to the main thread (engine::MainThreadQueue::RunOrPost).
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace services {

struct ShareRequest {
    std::string subject;
    std::string text;
    std::string url;    // optional link shared beside the text
    std::string title;  // optional title of the chooser
};

enum class ShareResult { Shared, Dismissed, Failed };

const char* ToString(ShareResult result);

class IShareSheet {
public:
    virtual ~IShareSheet() = default;
    using Callback = std::function<void(ShareResult)>;
    // Opens the sheet; `onResult` (may be empty) runs later on the main thread, at most once.
    virtual void Share(const ShareRequest& request, Callback onResult = {}) = 0;
};

class LocalShareSheet : public IShareSheet {
public:
    enum class Outcome { Shared, Dismissed, Failed, NeverAnswer };

    void Share(const ShareRequest& request, Callback onResult = {}) override;

    // Scripting: the next request gets this outcome (several queue up in order), else the default.
    void ScriptNext(Outcome outcome) { scripted_.push_back(outcome); }
    void SetDefault(Outcome outcome) { default_ = outcome; }
    // Frames until the answer arrives (0: at the next drain of the main-thread queue).
    void SetDelayFrames(int frames) { delayFrames_ = frames < 0 ? 0 : frames; }

    // Every request, in order.
    const std::vector<ShareRequest>& Requests() const { return requests_; }
    void Reset();

private:
    std::vector<ShareRequest> requests_;
    std::deque<Outcome> scripted_;
    Outcome default_ = Outcome::Shared;
    int delayFrames_ = 1;
};

// The share-sheet client the game uses.
class ShareSheet {
public:
    static IShareSheet& Get();
    static LocalShareSheet& Local();
    // Replaces the client; null restores the local one.
    static void Set(IShareSheet* sheet);
    static void ResetForTests();
};

}  // namespace services
