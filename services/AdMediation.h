#pragma once
// The ad-mediation client: one service that loads and shows interstitial, rewarded, app-open and
// banner advertisements by unit id, and tells the game what happened through format-wide
// notifications (every listener of a format hears about every unit of that format and keeps only
// its own).
//
// Contract of the local stand-in (`LocalAdMediation`):
// - Every notification reaches the game later, on the main thread, through the main-thread queue
//   (never inside the call that caused it).  `InitializeSdk` answers "initialised" a frame later
//   unless a test made it never answer.
// - By default a unit loads `loadDelayFrames` frames after its load call, with the scripted
//   network and expected revenue; a show on a ready unit reports displayed, then revenue paid,
//   then the scripted clicks, and stays on screen until `Close(unitId)` (the window's close
//   button) or, when `closeAfterFrames` is 0 or more, until that many frames have passed.  A
//   rewarded unit on screen pays its reward `rewardAfterFrames` frames after it was displayed.
// - Every call is recorded in order (`Calls()`), with its unit id and frame.
//
//   auto& ads = services::AdMediation::Local();
//   ads.Script("rv-1").loadSucceeds = false;          // its loads fail
//   ads.Script("rv-1").loadError = "No Fill";
//   ads.Script("int-1").closeAfterFrames = 3;          // closes by itself
//   ads.SetInitializeAnswers(false);                   // "initialised" never comes
//
// Threads: a real mediation client may call the listeners and the initialised callback on any
// thread.  The game's controllers (MaxBaseCtrl, MaxCommonCtrl) carry every notification out on the
// main thread (engine::MainThreadQueue::RunOrPost).
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace services {

enum class AdFormat { Interstitial, Rewarded, AppOpen, Banner };
const char* ToString(AdFormat format);

// What the service reports about one advertisement.
struct AdInfo {
    std::string adUnitId;
    std::string placement;  // as passed to the show call ("" for a load report)
    std::string networkName;
    double revenue = 0;          // expected (load) or paid (revenue report) value
    std::string revenuePrecision;
};
struct AdErrorInfo {
    std::string message;
};
struct AdReward {
    std::string label;
    int amount = 0;
};

// Receives the notifications of the formats it subscribed to.
class IAdListener {
public:
    virtual ~IAdListener() = default;
    virtual void OnAdLoaded(const std::string& adUnitId, const AdInfo& info) = 0;
    virtual void OnAdLoadFailed(const std::string& adUnitId, const AdErrorInfo& error) = 0;
    virtual void OnAdDisplayed(const std::string& adUnitId, const AdInfo& info) = 0;
    virtual void OnAdDisplayFailed(const std::string& adUnitId, const AdErrorInfo& error, const AdInfo& info) = 0;
    virtual void OnAdClicked(const std::string& adUnitId, const AdInfo& info) = 0;
    virtual void OnAdRevenuePaid(const std::string& adUnitId, const AdInfo& info) = 0;
    virtual void OnAdHidden(const std::string& adUnitId, const AdInfo& info) = 0;
    virtual void OnAdReceivedReward(const std::string& adUnitId, const AdReward& reward, const AdInfo& info) = 0;
};

class IAdMediation {
public:
    virtual ~IAdMediation() = default;

    // Start-up: consent flags, the "initialised" handler, then the initialisation itself.
    virtual void SetHasUserConsent(bool consent) = 0;
    virtual void SetDoNotSell(bool doNotSell) = 0;
    virtual void SetOnSdkInitialized(std::function<void()> onInitialized) = 0;
    virtual void InitializeSdk() = 0;

    // Format-wide notifications.  A listener subscribes once per format; Unsubscribe drops it
    // from every format (call it before the listener goes away).
    virtual void Subscribe(AdFormat format, IAdListener* listener) = 0;
    virtual void Unsubscribe(IAdListener* listener) = 0;

    // Interstitial, rewarded and app-open units.
    virtual void Load(AdFormat format, const std::string& adUnitId) = 0;
    virtual bool IsReady(AdFormat format, const std::string& adUnitId) const = 0;
    virtual void Show(AdFormat format, const std::string& adUnitId, const std::string& placement,
                      const std::string& customData) = 0;

    // Banner views.
    enum class BannerPosition { BottomCenter, TopCenter };
    virtual void CreateBanner(const std::string& adUnitId, BannerPosition position) = 0;
    virtual void SetBannerBackgroundColor(const std::string& adUnitId, float r, float g, float b, float a) = 0;
    virtual void SetBannerExtraParameter(const std::string& adUnitId, const std::string& key,
                                         const std::string& value) = 0;
    virtual void LoadBanner(const std::string& adUnitId) = 0;
    virtual void ShowBanner(const std::string& adUnitId) = 0;
    virtual void HideBanner(const std::string& adUnitId) = 0;
    virtual void StartBannerAutoRefresh(const std::string& adUnitId) = 0;
    virtual void StopBannerAutoRefresh(const std::string& adUnitId) = 0;
};

class LocalAdMediation : public IAdMediation {
public:
    // How one unit behaves; changes apply to the next call on that unit.
    struct UnitScript {
        bool loadSucceeds = true;
        // Outcomes of the next loads, oldest first; each load takes one (true: loaded).  When
        // empty, `loadSucceeds` decides.
        std::deque<bool> loadOutcomes;
        int loadDelayFrames = 3;
        std::string loadError = "No Fill";
        std::string network = "LocalNetwork";
        double revenue = 0.01;  // expected revenue of a loaded advertisement
        std::string precision = "exact";
        bool displayFails = false;
        std::string displayError = "Display failed";
        bool reward = true;            // a rewarded unit pays out (false: never)
        int rewardAfterFrames = 180;   // frames on screen before the reward (3 s at 60 frames a second)
        int closeAfterFrames = -1;     // -1: stays until Close()
        double paidValue = 0.01;       // revenue report at display (0 reports 0)
        int clicks = 0;                // clicks reported right after display
    };
    struct Call {
        std::string name;      // "Load", "Show", "CreateBanner", "InitializeSdk", ...
        std::string adUnitId;  // "" for calls without one
        std::string detail;    // placement, parameter, format name ...
        int frame = 0;
    };
    struct Banner {
        bool created = false;
        bool loaded = false;
        bool shown = false;
        bool autoRefresh = false;
        BannerPosition position = BannerPosition::BottomCenter;
        float color[4] = {0, 0, 0, 0};
        std::map<std::string, std::string> extras;
    };

    void SetHasUserConsent(bool consent) override;
    void SetDoNotSell(bool doNotSell) override;
    void SetOnSdkInitialized(std::function<void()> onInitialized) override;
    void InitializeSdk() override;
    void Subscribe(AdFormat format, IAdListener* listener) override;
    void Unsubscribe(IAdListener* listener) override;
    void Load(AdFormat format, const std::string& adUnitId) override;
    bool IsReady(AdFormat format, const std::string& adUnitId) const override;
    void Show(AdFormat format, const std::string& adUnitId, const std::string& placement,
              const std::string& customData) override;
    void CreateBanner(const std::string& adUnitId, BannerPosition position) override;
    void SetBannerBackgroundColor(const std::string& adUnitId, float r, float g, float b, float a) override;
    void SetBannerExtraParameter(const std::string& adUnitId, const std::string& key, const std::string& value) override;
    void LoadBanner(const std::string& adUnitId) override;
    void ShowBanner(const std::string& adUnitId) override;
    void HideBanner(const std::string& adUnitId) override;
    void StartBannerAutoRefresh(const std::string& adUnitId) override;
    void StopBannerAutoRefresh(const std::string& adUnitId) override;

    // ---- Scripting ------------------------------------------------------------------------------
    // A unit's script, starting as a copy of the default script.
    UnitScript& Script(const std::string& adUnitId) { return ScriptFor(adUnitId); }
    // The script every unit starts from (changes apply to units not scripted yet).
    UnitScript& DefaultScript() { return defaultScript_; }
    // false: InitializeSdk never answers (nothing is ever loaded).
    void SetInitializeAnswers(bool answers) { initializeAnswers_ = answers; }
    // Answers a pending initialisation now (e.g. one held back by SetInitializeAnswers(false)).
    void CompleteInitialization();

    // ---- The advertisements on screen ---------------------------------------------------------------
    // Full-screen advertisements stack: the last shown is on top, and the accessors below read it.
    // The unit whose advertisement is on top ("" for none), and its format and placement.
    const std::string& ShowingUnit() const;
    AdFormat ShowingFormat() const;
    const std::string& ShowingPlacement() const;
    // True once the advertisement on top has paid its reward.
    bool ShowingRewarded() const;
    // Frames the advertisement on top has been up.
    int ShowingFrames() const;
    int ShowingCount() const { return static_cast<int>(showing_.size()); }
    // The player closes the advertisement on top (hidden is reported).
    void Close();
    // The player clicks the advertisement of that unit on screen, or a shown banner.
    void Click(const std::string& adUnitId);

    // ---- Reading --------------------------------------------------------------------------------
    bool IsInitialized() const { return initialized_; }
    bool HasUserConsent() const { return consent_; }
    bool DoNotSell() const { return doNotSell_; }
    const std::vector<Call>& Calls() const { return calls_; }
    // Calls of that name (and unit, when given), in order.
    std::vector<Call> CallsNamed(const std::string& name, const std::string& adUnitId = "") const;
    const Banner* FindBanner(const std::string& adUnitId) const;
    // The unit of the banner on screen ("" for none).
    std::string ShownBanner() const;

    void Reset();

private:
    struct UnitState {
        bool loading = false;
        bool ready = false;
        AdInfo loaded;  // the loaded advertisement's report
    };
    struct Showing {
        std::string adUnitId;
        AdFormat format = AdFormat::Interstitial;
        std::string placement;
        AdInfo info;
        bool rewarded = false;
        int frames = 0;
        int closeAfter = -1;
        int rewardAfter = -1;
        bool rewardDue = false;
    };

    void Record(const char* name, const std::string& adUnitId, const std::string& detail = "");
    UnitScript& ScriptFor(const std::string& adUnitId);
    void StartLoad(AdFormat format, const std::string& adUnitId);
    void Notify(AdFormat format, std::function<void(IAdListener&)> call);
    void Tick();
    void ScheduleTick();
    void Hide(size_t index);
    const Showing* Top() const { return showing_.empty() ? nullptr : &showing_.back(); }

    std::map<std::string, UnitScript> scripts_;
    UnitScript defaultScript_;
    std::map<std::string, UnitState> units_;
    std::map<std::string, Banner> banners_;
    std::map<AdFormat, std::vector<IAdListener*>> listeners_;
    std::vector<Call> calls_;
    std::function<void()> onInitialized_;
    std::vector<Showing> showing_;
    bool initializeAnswers_ = true;
    bool initializePending_ = false;
    bool initialized_ = false;
    bool consent_ = false;
    bool doNotSell_ = false;
    bool tickScheduled_ = false;
    int generation_ = 0;
};

// The ad-mediation client the game uses.
class AdMediation {
public:
    static IAdMediation& Get();
    static LocalAdMediation& Local();
    // Null restores the local stand-in.
    static void Set(IAdMediation* mediation);
    static void ResetForTests();
};

}  // namespace services
