#pragma once
// Where the game finds one outside client: the local stand-in unless something else was put in
// its place (a test double, a real client).
//
//   static ServiceSlot<IAnalytics, LocalAnalytics>& Slot() { static ServiceSlot<...> s; return s; }
//   Slot().Get().LogEvent("x");   Slot().Local().Reset();   Slot().Set(&fake);   Slot().Set(nullptr);
namespace services {

template <class Interface, class Local>
class ServiceSlot {
public:
    Interface& Get() { return current_ ? *current_ : local_; }
    Local& GetLocal() { return local_; }
    // Null restores the local stand-in.
    void Set(Interface* service) { current_ = service; }
    // The local stand-in reset and in use again.
    void Reset() {
        current_ = nullptr;
        local_.Reset();
    }

private:
    Local local_;
    Interface* current_ = nullptr;
};

}  // namespace services
