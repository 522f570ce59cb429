/*
 * Runs the ball theme panel, from building its cards to applying the player's choice. The first
 * opening creates one card per theme; every opening then refreshes the card states and lays them
 * out again. A tap goes from the card through its callback to ThemePicChoose, which marks the
 * cards, and leaving the panel passes the choice on to the level. The card lists are indexed by
 * theme number, and only the positions on screen change. Two indices drive the marks:
 * ballThemeTempIndex for the current pick and ballThemeExpIndex for the theme on trial, where -1
 * means none.
 */
#include "Scripts/ThemeManagement.h"

#include <algorithm>

#include "Scripts/AdventureManager.h"
#include "Scripts/AppWindow.h"
#include "Scripts/AudioManager.h"
#include "Scripts/BallThemeCtrl.h"
#include "Scripts/DataManager.h"
#include "Scripts/EffectColorCtrl.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/ScenePlayManager.h"
#include "Scripts/ScrollCtrl.h"
#include "Scripts/ViewHelpers.h"

namespace {

template <class T>
T* Under(engine::GameObject* root, std::string_view path) {
    // A null root, a missing child and a missing component all end as null, so callers need a
    // single check.
    engine::GameObject* go = root ? root->Find(path) : nullptr;
    return go ? go->GetComponent<T>() : nullptr;
}

}  // namespace

// ================================================================ ThemePic

void ThemePic::Awake() {
    engine::GameObject* go = gameObject();
    background = Under<engine::Image>(go, "IMG_Background");
    showText = Under<engine::Text>(go, "TEXT_Show");
    chooseMark = go->Find("IMG_Choose");
    chooseRectMark = go->Find("IMG_Choose_Rect");
    expBadge = go->Find("IMG_Expericing");
    bg1 = go->Find("IMG_Bg1");
    for (int i = 0; i < 4; ++i) {
        // Child names count from 1 while the arrays count from 0: balls[0] is "IMG_Ball1".
        balls[i] = Under<engine::Image>(go, "IMG_Ball" + std::to_string(i + 1));
        effectHolders[i] = go->Find("EFFECT_Ball" + std::to_string(i + 1));
    }
}

// Rebuilds the four preview balls and their effects from the skin data. It can be called again on
// the same card, because each slot drops its old effect before making a new one.
void ThemePic::ThemeSpriteInit() {
    if (themeType != ThemeType::BALL) return;
    BallThemeCtrl* skins = BallThemeCtrl::Instance();
    for (int i = 0; i < 4; ++i) {
        // The bowl theme picks its preview colours from its own table; the other themes simply
        // show colours 0 to 3.
        const int color = index == DataManager::SORT_BOWL_THEME_INDEX ? SortBowlPreviewColorIndices[i] : i;
        const auto info = skins ? skins->GetBallThemeInfo(index, color) : std::nullopt;
        if (engine::Image* ball = balls[i].Get()) {
            if (info && info->sprite) {
                ball->SetSprite(info->sprite->name);
                ball->SetColor(info->sprite->color);
            } else {
                // Without skin data the ball is made transparent, so no sprite from an earlier
                // theme stays visible.
                ball->SetColor(engine::Color::clear());
            }
        }
        if (engine::GameObject* old = ballEffectShowArray[i].Get()) engine::Destroy(old);
        ballEffectShowArray[i] = nullptr;
        engine::GameObject* holder = effectHolders[i].Get();
        // The old effect is already gone at this point, so a theme without effects leaves the slot
        // empty.
        if (!info || !info->effect || !holder) continue;
        if (engine::GameObject* fx = engine::Instantiate(info->effect, holder)) {
            // ResetThemeEffectRenderSorting finds the effect by this name, so the two must stay
            // the same.
            fx->SetName("Effect");
            fx->transform()->SetLocalScale(BallThemeCtrl::THEME_CARD_LOCAL_SCALE);
            if (auto* colors = fx->GetComponent<EffectColorCtrl>()) {
                colors->ColorSet(info->effectColorPara);
                colors->RenderSortingSet("UI", 1);
            }
            ballEffectShowArray[i] = fx;
        }
    }
}

// Redraws the marks, label and background from the card's fields. It does not touch sprites or
// effects, which makes it cheap enough to run over all cards after each tap.
void ThemePic::ThemeChange() {
    if (themeType == ThemeType::BALL) {
        for (int i = 0; i < 4; ++i) {
            if (engine::Image* b = balls[i].Get()) view::SetActive(b->gameObject(), true);
            view::SetActive(effectHolders[i].Get(), true);
        }
        view::SetActive(bg1.Get(), false);
    }
    view::SetActive(chooseMark.Get(), isChosen);
    view::SetActive(chooseRectMark.Get(), isChosen);
    view::SetActive(expBadge.Get(), isExpMode);
    if (engine::Text* t = showText.Get()) {
        t->SetText(themeState == ThemeState::UNLOCK ? "Owned" : GetLockText());
        t->SetColor(LABEL_COLOR);
    }
    if (engine::Image* bg = background.Get()) {
        // A theme on trial gets the enabled background even while locked, but its label still
        // gives the lock text, because that follows themeState alone.
        const bool usable = themeState == ThemeState::UNLOCK || isExpMode;
        bg->SetSprite(usable ? chooseEnableSprite : chooseDisableSprite);
        bg->SetColor(usable ? chooseEnableColor : chooseDisableColor);
    }
}

void ThemePic::ThemePicChooseAction() {
    // The same condition as the enabled background: a card that looks usable can be chosen, and
    // any other only explains its lock.
    if (themeState == ThemeState::UNLOCK || isExpMode) {
        if (onChoose) onChoose(themeType, index);
        return;
    }
    const std::string text = GetLockReminderText();
    // An empty text means there is nothing to explain, so no reminder appears.
    if (!text.empty() && onLockReminder) onLockReminder(text);
}

std::string ThemePic::GetLockText() const { return DataManager::GetBallThemeLockText(index); }
std::string ThemePic::GetLockReminderText() const { return DataManager::GetBallThemeLockReminderText(index); }

// The fields are set first because both calls below read them. For a change of state alone,
// ThemePicStateChange avoids rebuilding the effects.
void ThemePic::ThemePicSet(ThemeType type, ThemeState state, int idx) {
    themeType = type;
    themeState = state;
    index = idx;
    ThemeSpriteInit();
    ThemeChange();
}

void ThemePic::ThemePicStateChange(ThemeState state) {
    themeState = state;
    ThemeChange();
}

void ThemePic::ResetThemeEffectRenderSorting(const std::string& layer, int order) {
    for (auto& holder : effectHolders) {
        engine::GameObject* fx = holder ? holder->FindChild("Effect") : nullptr;
        if (auto* colors = fx ? fx->GetComponent<EffectColorCtrl>() : nullptr) colors->RenderSortingSet(layer, order);
    }
}

// ================================================================ ThemeManagement

void ThemeManagement::Awake() {
    instance_ = this;
    if (auto* b = themeExitButton.Get()) b->onClick.Add(this, &ThemeManagement::OnThemeExitButtonClicked);
    if (auto* b = themeUnlockContinueButton.Get()) b->onClick.Add(this, &ThemeManagement::OnThemePurchaseSuccessContinueButtonClicked);
    DataManager& data = DataManager::Instance();
    // A saved choice that is not owned goes back to the default theme before anything here uses
    // it.
    if (!data.IsBallThemeOwned(data.BallChoose())) data.SetBallChoose(DataManager::DEFAULT_BALL_THEME_INDEX);
    effectGradientList = BuildEffectGradients();
}

void ThemeManagement::OnDestroy() {
    if (instance_.Get() == this) instance_ = nullptr;
}

std::vector<engine::Gradient> ThemeManagement::BuildEffectGradients() {
    using engine::Color;
    auto make = [](std::vector<engine::GradientColorKey> keys) {
        engine::Gradient g;
        g.mode = engine::GradientMode::Fixed;
        // The two alpha keys hold 1 at both ends, so the gradients are opaque throughout.
        g.SetKeys(std::move(keys), {{1, 0}, {1, 1}});
        return g;
    };
    const Color yellow(1, 0.92156863f, 0.015686275f);
    return {make({{Color(1, 0, 0), 0.2f}, {yellow, 0.4f}, {Color(0, 1, 0), 0.6f}, {Color(0, 1, 1), 0.8f}, {Color(0, 0, 1), 1.0f}}),
            make({{Color(0, 1, 0), 0.5f}, {yellow, 1.0f}}), make({{Color(0, 1, 1), 0.5f}, {Color(0, 0, 1), 1.0f}})};
}

// Works without a live instance by building the list afresh, so callers get a gradient either way.
engine::Gradient ThemeManagement::GetEffectContainer() {
    if (ThemeManagement* t = Instance(); t && !t->effectGradientList.empty()) return t->effectGradientList.front();
    return BuildEffectGradients().front();
}

int ThemeManagement::BallThemeCount() const {
    // The skin list decides the number when it is there; the field only stands in for it.
    if (BallThemeCtrl* skins = BallThemeCtrl::Instance()) return static_cast<int>(skins->BallThemeSetList().size());
    return ballThemeCount;
}

// With 3 columns and 9 cards a page, p = 13 is page 1, row 1, column 1. The margin centres the
// columns: at a page width of 1000 and a pitch of 300 they stand at 200, 500 and 800, and page 1
// adds 1000, which gives x = 1500. Rows go down from half a pitch below the top.
engine::Vector3 ThemeManagement::LayoutPosition(int p, float width) {
    const int page = p / picPerPanel, slot = p % picPerPanel, column = slot % picPerCol, row = slot / picPerCol;
    const float x = width * static_cast<float>(page) + (width - (picWidth + interWidth) * (picPerCol - 1)) / 2 +
                    (picWidth + interWidth) * static_cast<float>(column);
    const float y = -(picHeight + interHeight) / 2 - (picHeight + interHeight) * static_cast<float>(row);
    return {x, y, 0};
}

// Owned themes come first in their own order, then the one on trial, then the rest by number. Five
// cards, trial 3 and owned {0, 2} give 0, 2, 3, 1, 4.
std::vector<int> ThemeManagement::CardOrder(int cardCount, int expIndex, const std::vector<int>& ownedList) {
    std::vector<int> order;
    std::vector<bool> placed(static_cast<size_t>(std::max(cardCount, 0)), false);
    auto place = [&](int theme) {
        // Skips duplicates and numbers without a card, so each card gets exactly one place even if
        // the owned list holds either.
        if (theme < 0 || theme >= cardCount || placed[static_cast<size_t>(theme)]) return;
        placed[static_cast<size_t>(theme)] = true;
        order.push_back(theme);
    };
    for (int theme : ownedList) place(theme);
    if (expIndex >= 0) place(expIndex);
    for (int theme = 0; theme < cardCount; ++theme) place(theme);
    return order;
}

void ThemeManagement::ThemeChoose() {
    view::SetActive(themePanel.Get(), true);
    FirebaseManager::ReportWindowOpen(AppWindow::Name::ThemePanel);
    // Cards are built at the first opening only; later ones reuse them and just refresh.
    if (firstOpen) ThemeObjInit();
    BallButtonDown();
    // The "theme" key pairs this call with the one in OnThemeExitButtonClicked that lifts the
    // hiding.
    if (AdventureManager* a = AdventureManager::Instance()) a->SetAdventureButtonEffectHideState(true, "theme");
}

void ThemeManagement::OnSettingThemeButtonClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    if (DataManager::Instance().IsContainerOnlyShowPeek) PlayThemeDisableRemindAnim();
    else ThemeChoose();
}

void ThemeManagement::ThemeObjInit() {
    if (engine::RectTransform* rect = themePicShowRect.Get()) panelWidth = rect->rect().width;
    const int count = BallThemeCount();
    for (int i = 0; i < count; ++i) {
        auto* card = engine::Instantiate<ThemePic>(themePicTemplate, themePicShower.Get());
        // Stopping at the first failure keeps list position and theme number equal; skipping one
        // card would shift all those after it.
        if (!card) break;
        card->transform()->SetLocalPosition(LayoutPosition(i, panelWidth));
        // The callbacks hold a Ref and check it, so a call after the panel is destroyed does
        // nothing.
        card->onChoose = [self = engine::Ref<ThemeManagement>(this)](ThemePic::ThemeType type, int index) {
            if (ThemeManagement* t = self.Get()) t->ThemePicChoose(type, index);
        };
        card->onLockReminder = [self = engine::Ref<ThemeManagement>(this)](const std::string& text) {
            if (ThemeManagement* t = self.Get()) t->PlayThemeLockReminderAnim(text);
        };
        if (auto* button = card->gameObject()->GetComponent<engine::Button>())
            button->onClick.AddFor(card, [c = engine::Ref<ThemePic>(card)] {
                if (ThemePic* p = c.Get()) p->ThemePicChooseAction();
            });
        // Locked is only a starting value; BallButtonDown sets the real state right after the
        // first build.
        card->ThemePicSet(ThemePic::ThemeType::BALL, ThemePic::ThemeState::LOCK, i);
        // The two lists must grow together, since both are read by theme number.
        ballImg.emplace_back(card->gameObject());
        ballThemePic.emplace_back(card);
    }
    firstOpen = false;
}

void ThemeManagement::BallButtonDown() {
    if (ScrollCtrl_Theme* pager = themePicScroll.Get()) pager->Init(GetPageNum(static_cast<int>(ballImg.size())));
    SetThemeListState(ballThemeTempIndex);
    for (auto& card : ballImg) view::SetActive(card.Get(), true);
    ThemePicPosReset(ballThemeExpIndex, DataManager::Instance().OwnedBallThemeList());
}

// Recomputes the marks of every card from the owned list, so earlier marks need no clearing. A
// chooseIndex of -1 matches no card and leaves none marked.
void ThemeManagement::SetThemeListState(int chooseIndex) {
    const DataManager& data = DataManager::Instance();
    const std::vector<int> owned = data.OwnedBallThemeList();
    for (size_t i = 0; i < ballThemePic.size(); ++i) {
        ThemePic* card = ballThemePic[i].Get();
        if (!card || card->themeType != ThemePic::ThemeType::BALL) continue;
        const int theme = static_cast<int>(i);
        card->isChosen = theme == chooseIndex;
        card->isExpMode = theme == ballThemeExpIndex;
        const bool isOwned = std::find(owned.begin(), owned.end(), theme) != owned.end();
        card->ThemePicStateChange(isOwned ? ThemePic::ThemeState::UNLOCK : ThemePic::ThemeState::LOCK);
    }
}

void ThemeManagement::ThemePicPosReset(int expIndex, const std::vector<int>& ownedList) {
    // The width is measured again on each layout, as it may have changed since the cards were
    // built.
    if (engine::RectTransform* rect = themePicShowRect.Get()) panelWidth = rect->rect().width;
    const std::vector<int> order = CardOrder(static_cast<int>(ballImg.size()), expIndex, ownedList);
    // p is the place on screen and order[p] the theme that goes there; the lists themselves are
    // not reordered.
    for (size_t p = 0; p < order.size(); ++p)
        if (engine::GameObject* card = ballImg[static_cast<size_t>(order[p])].Get())
            card->transform()->SetLocalPosition(LayoutPosition(static_cast<int>(p), panelWidth));
}

void ThemeManagement::ThemePicChoose(ThemePic::ThemeType /*type*/, int index) {
    DataManager& data = DataManager::Instance();
    // Only an owned theme is saved as the player's choice. One on trial is kept in
    // ballThemeTempIndex alone, so the saved choice survives the trial.
    if (data.IsBallThemeOwned(index)) data.SetBallChoose(index);
    ballThemeTempIndex = index;
    SetThemeListState(index);
}

// The Ref is taken by value because the routine outlives the call; a reference parameter could
// dangle after the wait.
engine::Routine ThemeManagement::HideAfter(engine::Ref<engine::GameObject> go, float seconds) {
    co_await engine::WaitForSeconds{seconds};
    view::SetActive(go.Get(), false);
}

void ThemeManagement::PlayThemeLockReminderAnim(const std::string& str) {
    AudioManager::Instance().PlayAudioReminder();
    // Without this stop, the timer of an earlier reminder would hide the new one too soon: a
    // second tap after 1.5 seconds would show for only half a second.
    if (lockReminderRoutine_.IsRunning()) StopCoroutine(lockReminderRoutine_);
    if (engine::Text* t = themeLockReminderText.Get()) t->SetText(str);
    view::SetActive(themeLockReminder.Get(), true);
    lockReminderRoutine_ = StartCoroutine(HideAfter(themeLockReminder, 2));
}

void ThemeManagement::PlayThemeDisableRemindAnim() {
    AudioManager::Instance().PlayAudioReminder();
    // This reminder has its own handle, so it and the lock reminder do not cut each other short.
    if (disableRemindRoutine_.IsRunning()) StopCoroutine(disableRemindRoutine_);
    view::SetActive(themeDisableRemind.Get(), true);
    disableRemindRoutine_ = StartCoroutine(HideAfter(themeDisableRemind, 2));
}

void ThemeManagement::OnThemeExitButtonClicked() {
    // Ends a reminder that is still showing, so it is not there when the panel opens again.
    if (lockReminderRoutine_.IsRunning()) StopCoroutine(lockReminderRoutine_);
    view::SetActive(themeLockReminder.Get(), false);
    DataManager& data = DataManager::Instance();
    // The level's containers take the new theme here, once, and not on every tap in the panel.
    if (ScenePlayManager* driver = ScenePlayManager::Instance()) driver->ContainersBallThemeChange(ballThemeTempIndex);
    if (data.GameMode == MapManager::GameMode::ADVENTURE)
        data.SetIsAdventureBallTrying(ballThemeExpIndex >= 0 && ballThemeExpIndex == ballThemeTempIndex);
    view::SetActive(themePanel.Get(), false);
    FirebaseManager::ReportWindowClose(AppWindow::Name::ThemePanel);
    if (AdventureManager* a = AdventureManager::Instance()) a->SetAdventureButtonEffectHideState(false, "theme");
    AudioManager::Instance().PlayAudioButtonPress();
}

void ThemeManagement::ThemePicStateRefresh() { SetThemeListState(ballThemeTempIndex); }

// Shows the success popup, records the unlock and refreshes the cards. The order matters: the
// choice is settled while the trial index is still known, and the card states are set after
// UnlockBallTheme, because they read the owned list.
void ThemeManagement::ThemePicUnlock(ThemePic::ThemeType type, int index) {
    view::SetActive(purchaseSuccess.Get(), true);
    if (type == ThemePic::ThemeType::BALL) {
        DataManager& data = DataManager::Instance();
        int choice = ballThemeTempIndex;
        if (index == ballThemeExpIndex) {
            // If the player was on the trial theme, it becomes the saved choice. With trial 3 and
            // pick 3, 3 is saved and marked; with pick 1, the earlier saved choice is marked
            // instead.
            if (ballThemeTempIndex == ballThemeExpIndex) data.SetBallChoose(ballThemeTempIndex);
            if (index >= 0 && static_cast<size_t>(index) < ballThemePic.size())
                if (ThemePic* card = ballThemePic[static_cast<size_t>(index)].Get()) card->isExpMode = false;
            ballThemeExpIndex = ballThemeTempIndex = -1;
            choice = data.BallChoose();
        } else if (choice < 0) {
            // With no current pick, the mark falls back to the saved choice.
            choice = data.BallChoose();
        }
        data.UnlockBallTheme(index);
        SetThemeListState(choice);
        // The list is empty until the panel has been opened once; the popup then appears without a
        // card.
        if (index >= 0 && static_cast<size_t>(index) < ballThemePic.size() && purchaseItemShow)
            if (auto* copy = engine::Instantiate<ThemePic>(themePicTemplate, purchaseItemShow.Get())) {
                copy->ThemePicSet(ThemePic::ThemeType::BALL, ThemePic::ThemeState::UNLOCK, index);
                // Raises the effects from order 1, used on the panel's cards, to 6 for the copy in
                // the popup.
                copy->ResetThemeEffectRenderSorting("UI", 6);
                unlockCardCopy_ = copy->gameObject();
            }
    }
    if (purchaseEffect && purchaseEffectShow)
        if (engine::GameObject* fx = engine::Instantiate(purchaseEffect, purchaseEffectShow.Get())) {
            fx->transform()->SetLocalScale({300, 300, 300});
            // Both copies are remembered so that ThemeUnlockExit can remove them.
            unlockEffectCopy_ = fx;
        }
}

void ThemeManagement::ThemeUnlockExit() {
    AudioManager::Instance().PlayAudioButtonPress();
    // The copies are made anew for each unlock, so they are destroyed here; otherwise they would
    // pile up in the popup.
    if (engine::GameObject* g = unlockCardCopy_.Get()) engine::Destroy(g);
    if (engine::GameObject* g = unlockEffectCopy_.Get()) engine::Destroy(g);
    view::SetActive(purchaseSuccess.Get(), false);
}
