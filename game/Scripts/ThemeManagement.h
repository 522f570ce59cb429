#pragma once
// ThemeManagement: the ball-theme picker and the trial theme of the current level.
//
// The picker is a paged grid of cards (ThemePic), nine to a page in rows of three, one card per
// theme set of the skin lookup.  Cards are ordered: owned themes (0, then special, then event
// themes, each ascending), the trial card of the current adventure level, then every other card
// in theme order.  Tapping an owned card chooses it (stored in BallChoose at once); tapping the
// trial card chooses it for this level only; tapping a locked card shows its reminder for 2 s.
// Closing re-skins the board with the choice and, on an adventure level, turns the trial on
// exactly when the trial card is the choice.
//
// ballThemeExpIndex (the trial theme, -1 none) and ballThemeTempIndex (the current choice, -1
// none) are rewritten by the play-scene driver at every level build.
#include <functional>
#include <string>
#include <vector>

#include "Scripts/PopupView.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/Routine.h"
#include "engine/ui/UI.h"

class ScrollCtrl_Theme;

// One card of the picker.
class ThemePic : public engine::Component {
public:
    enum class ThemeType { BALL = 0, NULL_TYPE = 1 };
    enum class ThemeState { UNLOCK = 0, LOCK = 1 };
    static constexpr int SortBowlPreviewColorIndices[4] = {9, 0, 4, 11};
    static constexpr engine::Color LABEL_COLOR{0.7176f, 0.7255f, 0.9294f, 1};

    int index = 0;
    ThemeType themeType = ThemeType::BALL;
    ThemeState themeState = ThemeState::LOCK;
    bool isChosen = false;
    bool isExpMode = false;
    std::string chooseEnableSprite = "card";
    std::string chooseDisableSprite = "panel";
    engine::Color chooseEnableColor = engine::Color(0.36f, 0.42f, 0.86f, 1);
    engine::Color chooseDisableColor = engine::Color(0.22f, 0.24f, 0.36f, 1);
    // Run with the card's taps: a choice, or the lock reminder's text.
    std::function<void(ThemeType, int)> onChoose;
    std::function<void(const std::string&)> onLockReminder;

    bool IsChosen() const { return isChosen; }
    void SetIsChosen(bool v) { isChosen = v; }
    bool IsExpMode() const { return isExpMode; }
    void SetIsExpMode(bool v) { isExpMode = v; }

    void ThemeSpriteInit();
    void ThemeChange();
    void ThemePicChooseAction();
    std::string GetLockText() const;
    std::string GetLockReminderText() const;
    void ThemePicSet(ThemeType type, ThemeState state, int idx);
    void ThemePicStateChange(ThemeState state);
    void ResetThemeEffectRenderSorting(const std::string& layer, int order);

    // The card's parts, handed over by the builder.
    engine::Ref<engine::Image> background;
    engine::Ref<engine::Text> showText;
    engine::Ref<engine::GameObject> chooseMark, chooseRectMark, expBadge, bg1;
    engine::Ref<engine::Image> balls[4];
    engine::Ref<engine::GameObject> effectHolders[4];
    engine::Ref<engine::GameObject> ballEffectShowArray[4];
};

class ThemeManagement : public engine::Component {
public:
    static ThemeManagement* Instance() { return instance_.Get(); }

    static constexpr int picPerPanel = 9;
    static constexpr int picPerCol = 3;
    static constexpr float picWidth = 207;
    static constexpr float picHeight = 251;
    static constexpr float interWidth = 30;
    static constexpr float interHeight = 60;
    static constexpr int ballThemeCount = 32;

    // Editor-set.
    engine::Ref<engine::Button> themeExitButton;
    engine::Ref<engine::Button> themeUnlockContinueButton;
    engine::Ref<engine::GameObject> themeDisableRemind;
    PopupView themePanel{AppWindow::Name::ThemePanel};
    engine::Ref<ScrollCtrl_Theme> themePicScroll;
    engine::Ref<engine::GameObject> themePicShower;
    engine::Prefab themePicTemplate;
    engine::Ref<engine::RectTransform> themePicShowRect;
    engine::Ref<engine::GameObject> themeLockReminder;
    engine::Ref<engine::Text> themeLockReminderText;
    engine::Ref<engine::GameObject> purchaseSuccess;
    engine::Ref<engine::GameObject> purchaseItemShow;
    engine::Prefab purchaseEffect;
    engine::Ref<engine::GameObject> purchaseEffectShow;

    float panelWidth = 750;
    std::vector<engine::Ref<engine::GameObject>> ballImg;
    std::vector<engine::Ref<ThemePic>> ballThemePic;
    bool firstOpen = true;
    static inline int ballThemeExpIndex = -1;
    static inline int ballThemeTempIndex = -1;
    std::vector<engine::Gradient> effectGradientList;

    static void SetBallThemeExpIndex(int chosenIndex, int expIndex) {
        ballThemeTempIndex = chosenIndex;
        ballThemeExpIndex = expIndex;
    }
    // Gradient 0: the colours the tube's completion burst draws from.
    static engine::Gradient GetEffectContainer();
    static std::vector<engine::Gradient> BuildEffectGradients();

    void ThemeChoose();
    // The settings' theme button: the picker, or on a top-ball-only level the reminder.
    void OnSettingThemeButtonClicked();
    void PlayThemeDisableRemindAnim();
    void PlayThemeLockReminderAnim(const std::string& str);
    void ThemePicChoose(ThemePic::ThemeType type, int index);
    void OnThemeExitButtonClicked();
    void OnThemePurchaseSuccessContinueButtonClicked() { ThemeUnlockExit(); }
    void ThemePicStateRefresh();
    void ThemePicUnlock(ThemePic::ThemeType type, int index);
    void ThemeUnlockExit();

    static int GetPageNum(int picNum) { return (picNum + picPerPanel - 1) / picPerPanel; }
    int BallThemeCount() const;
    // The card order for a trial theme and the owned list: theme indices, position by position.
    static std::vector<int> CardOrder(int cardCount, int expIndex, const std::vector<int>& ownedList);
    // The local position of layout position p on pages `width` wide.
    static engine::Vector3 LayoutPosition(int p, float width);

    void Awake() override;
    void OnDestroy() override;

private:
    void ThemeObjInit();
    void BallButtonDown();
    void SetThemeListState(int chooseIndex);
    void ThemePicPosReset(int expIndex, const std::vector<int>& ownedList);
    engine::Routine HideAfter(engine::Ref<engine::GameObject> go, float seconds);

    engine::RoutineHandle lockReminderRoutine_, disableRemindRoutine_;
    engine::Ref<engine::GameObject> unlockCardCopy_, unlockEffectCopy_;
    static inline engine::Ref<ThemeManagement> instance_;
};
