#pragma once
// A route through the window written as a table of steps, one call of Run per window loop turn.
//
//   RouteTable route({
//       {.name = "home", .until = [] { return WindowCheckRun::HomeIsUp(); }, .restart = true, .settle = 30,
//        .act = [] { return window_input::Click("Canvas/IMG_Home/BUT_Classic") ? "" : "no Play button"; }},
//       {.name = "store", .until = StoreShown, .settle = 30, .limit = 120, .late = "the store did not open",
//        .act = ClickFirstPack},
//   });
//   run.Run(3600, [&route](int) { if (route.Run()) window_input::Quit(); });
//
// At each turn the current step
//   - waits while `until` (when given) answers false; with `restart` the step's clock starts again
//     at every such turn, and with a `limit` the route fails with `late` once the step has waited
//     more than `limit` turns;
//   - then waits until `settle` turns have passed on the step's clock;
//   - then runs `act` (when given): an empty answer moves on to the next step, whose clock starts at
//     this turn; any other answer fails the route with that reason.
// The route is done after its last step or its first failure; `why` tells the failure.
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct RouteStep {
    const char* name = "";
    std::function<bool()> until{};
    bool restart = false;
    int settle = 0;
    int limit = 0;
    const char* late = "";
    std::function<std::string()> act{};
};

// An act that only notes that its step was reached.
inline std::function<std::string()> Mark(bool& reached) {
    return [&reached] {
        reached = true;
        return std::string();
    };
}

class RouteTable {
public:
    explicit RouteTable(std::vector<RouteStep> steps) : steps_(std::move(steps)) {}

    // One loop turn counted by the route itself; whether the route is done.
    bool Run() { return RunAt(turn_ + 1); }
    // One loop turn numbered by the caller (for example the frames run so far); whether the route is done.
    bool RunAt(int turn) {
        turn_ = turn;
        if (Done()) return true;
        const RouteStep& step = steps_[at_];
        if (step.until && !step.until()) {
            if (step.restart) since_ = turn_;
            if (step.limit > 0 && turn_ - since_ > step.limit) Fail(step.late);
            return Done();
        }
        if (turn_ - since_ < step.settle) return false;
        std::string failure = step.act ? step.act() : std::string();
        if (!failure.empty()) {
            Fail(std::move(failure));
        } else {
            ++at_;
            since_ = turn_;
        }
        return Done();
    }

    bool Done() const { return failed_ || at_ >= steps_.size(); }
    // Turns on the current step's clock.
    int Elapsed() const { return turn_ - since_; }
    // The step the route is at ("done" past its last one).
    const char* StepName() const { return at_ < steps_.size() ? steps_[at_].name : "done"; }
    const std::string& why() const { return why_; }

private:
    void Fail(std::string why) {
        why_ = std::move(why);
        failed_ = true;
    }
    std::vector<RouteStep> steps_;
    size_t at_ = 0;
    int turn_ = 0, since_ = 0;
    bool failed_ = false;
    std::string why_;
};
