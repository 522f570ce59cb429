#include "services/ShareSheet.h"

#include <memory>

#include "engine/Debug.h"
#include "engine/Runtime.h"
#include "engine/Task.h"

namespace services {

const char* ToString(ShareResult result) {
    switch (result) {
        case ShareResult::Shared: return "Shared";
        case ShareResult::Dismissed: return "Dismissed";
        case ShareResult::Failed: return "Failed";
    }
    return "Unknown";
}

namespace {
// Runs `fn` after `frames` further drains of the main-thread queue (one drain per frame).
void DeliverLater(int frames, std::function<void()> fn) {
    // Each hop posts the rest of the wait: with 1 frame, the first drain posts fn and the second
    // runs it. A count of 0 or less runs it at the next drain.
    if (frames <= 0) {
        engine::MainThreadQueue::Post(std::move(fn));
        return;
    }
    engine::MainThreadQueue::Post([frames, fn = std::move(fn)]() mutable { DeliverLater(frames - 1, std::move(fn)); });
}

IShareSheet* g_current = nullptr;
}  // namespace

void LocalShareSheet::Share(const ShareRequest& request, Callback onResult) {
    requests_.push_back(request);
    Outcome outcome = default_;
    if (!scripted_.empty()) {
        outcome = scripted_.front();
        scripted_.pop_front();
    }
    // The script entry is already used up here, so a request without a callback still counts
    // against the queued outcomes.
    if (outcome == Outcome::NeverAnswer || !onResult) return;
    ShareResult result = outcome == Outcome::Shared      ? ShareResult::Shared
                         : outcome == Outcome::Dismissed ? ShareResult::Dismissed
                                                         : ShareResult::Failed;
    if (result == ShareResult::Failed) engine::Debug::LogWarning("Share sheet: sharing failed");
    DeliverLater(delayFrames_, [onResult = std::move(onResult), result] { onResult(result); });
}

void LocalShareSheet::Reset() {
    requests_.clear();
    scripted_.clear();
    default_ = Outcome::Shared;
    delayFrames_ = 1;
}

LocalShareSheet& ShareSheet::Local() {
    static LocalShareSheet local;
    return local;
}

IShareSheet& ShareSheet::Get() { return g_current ? *g_current : Local(); }

void ShareSheet::Set(IShareSheet* sheet) { g_current = sheet; }

void ShareSheet::ResetForTests() {
    g_current = nullptr;
    Local().Reset();
}

namespace {
// Every reset world starts with the local stand-in as it was at launch.
const engine::ResetHook kReset("share sheet", [] { ShareSheet::ResetForTests(); });
}  // namespace

}  // namespace services
