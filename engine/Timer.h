#pragma once
// A countdown held by value: no routine, no component, no clock of its own.  The owner starts it
// and feeds it the frame's time; it reports the tick on which it runs out exactly once.
//
//   engine::Timer refill;
//   refill.Start(30);                                  // 30 s to go
//   if (refill.Tick(engine::Time::deltaTime())) Refill();   // true on the one tick that reaches 0
//   text->SetText(FormatSeconds(refill.Left()));
//
// A timer that was never started, or was stopped, is idle: Tick does nothing and answers false,
// Left() reads 0 and Done() false.  Starting with 0 or less seconds finishes on the next Tick.
// Non-finite durations count as 0.
#include <cmath>

namespace engine {

class Timer {
public:
    Timer() = default;
    explicit Timer(double seconds) { Start(seconds); }

    void Start(double seconds) {
        duration_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
        elapsed_ = 0;
        state_ = State::Running;
    }
    void Stop() { state_ = State::Idle; }

    // Advances a running timer by dt seconds (negative or non-finite dt counts as 0).  Answers true on
    // the tick that finishes it, false on every other.
    bool Tick(double dt) {
        if (state_ != State::Running) return false;
        if (std::isfinite(dt) && dt > 0) elapsed_ += dt;
        if (elapsed_ < duration_) return false;
        elapsed_ = duration_;
        state_ = State::Done;
        return true;
    }

    bool Running() const { return state_ == State::Running; }
    bool Done() const { return state_ == State::Done; }
    bool Idle() const { return state_ == State::Idle; }
    double Duration() const { return duration_; }
    double Elapsed() const { return state_ == State::Idle ? 0 : elapsed_; }
    // Seconds still to go: 0 when idle or done.
    double Left() const { return state_ == State::Running ? duration_ - elapsed_ : 0; }
    // 0 at the start, 1 when done (1 for a zero-length timer once ticked).
    double Progress() const {
        if (state_ == State::Idle) return 0;
        if (duration_ <= 0) return state_ == State::Done ? 1 : 0;
        return elapsed_ / duration_;
    }

private:
    enum class State { Idle, Running, Done };
    State state_ = State::Idle;
    double duration_ = 0;
    double elapsed_ = 0;
};

}  // namespace engine
