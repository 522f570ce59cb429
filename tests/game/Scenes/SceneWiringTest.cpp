// Every scene the game builds, and every screen on the play scene, comes up without a broken wire:
// a script that looks for a child the builder did not make, or a part it was not handed, says so
// in the log ("... has no ...", "missing ..."), and this test fails on the first such line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scenes/BoardTemplates.h"
#include "Scenes/DailyTaskPanels.h"
#include "Scenes/ModeCardTemplates.h"
#include "Scenes/OffersSampleScene.h"
#include "Scenes/PlayScene.h"
#include "Scenes/ProgressionPanels.h"
#include "Scenes/SceneKit.h"
#include "Scenes/ShellScenes.h"
#include "Scenes/TrophyPanels.h"
#include "Scripts/Ad/AdLoadingManager.h"
#include "Scripts/BeginnerGuid.h"
#include "Scripts/DailyTaskManager.h"
#include "Scripts/GameModeCardCtrl.h"
#include "Scripts/HomeManager.h"
#include "Scripts/HomePanelCtrl.h"
#include "Scripts/IAPCouponManager.h"
#include "Scripts/IAPStoreManager.h"
#include "Scripts/IAPPopupCloseButton.h"
#include "Scripts/LifeSystemManager.h"
#include "Scripts/RainbowFestManager.h"
#include "Scripts/SkipTicketManager.h"
#include "Scripts/ThemeManagement.h"
#include "Scripts/TrophyAreaCtrl.h"
#include "Scripts/TrophyRoomCtrl.h"
#include "engine/Debug.h"
#include "engine/Scene.h"
#include "support/ScreenStageFixture.h"
#include "support/ShellFixture.h"

namespace {

// The lines the game and the engine write when a script finds no part where its builder should
// have put one (a child, a component, a sprite look, an animator parameter).  Lines about data
// (a level file, the remote configuration) are not about wiring.
std::vector<std::string> WiringFaults() {
    // The search is case-sensitive and matches anywhere in the message, which is why both
    // "missing" and "Missing" are looked for below.
    auto has = [](const std::string& m, const char* part) { return m.find(part) != std::string::npos; };
    std::vector<std::string> out;
    for (const engine::LogEntry& e : engine::Debug::Captured()) {
        // Entries of the plain Log type are passed over, whatever they say: a script's complaint
        // about a part counts here only when it is logged at another level, such as a warning or
        // an error.
        if (e.type == engine::LogType::Log) continue;
        const std::string& m = e.message;
        // The spaces around " has no " make it match inside a sentence, as in "Panel has no
        // Title", but not at the very start or end of a message.
        const bool wiring = has(m, " has no ") || has(m, "missing") || has(m, "Missing") || has(m, "does not exist");
        // The data words win over the wiring words: a line with both "missing" and "Remote Config"
        // in it is dropped. A wiring message must therefore keep clear of these two phrases to be
        // seen by the tests.
        const bool data = has(m, "playable map") || has(m, "Remote Config");
        if (wiring && !data) out.push_back(m);
    }
    return out;
}

// Every line starts with a line break and two spaces, so the first fault does not run on from the
// text the test framework prints before it. An empty list gives an empty string.
std::string Lines(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += "\n  " + l;
    return s;
}

// Adds nothing to the shell fixture but a name, so that these tests are listed as a suite of their
// own.
class SceneWiringTest : public ShellTest {};

TEST_F(SceneWiringTest, EveryBuiltSceneComesUpWithEveryPartWired) {
    // The builder is a plain function pointer, so a lambda put in the table must not capture
    // anything.
    struct Case {
        const char* name;
        void (*build)();
    };
    const Case scenes[] = {
        {ShellScenes::kSplashSceneName, ShellScenes::BuildSplashScene},
        {PlayScene::kSceneName, PlayScene::Build},
        {"OffersSample", [] { OffersSampleScene::Build(); }},
    };
    for (const Case& scene : scenes) {
        SCOPED_TRACE(scene.name);
        // The capture is shared by the scenes of this loop. Without clearing it first, a fault of
        // the splash scene would be reported again under the play scene's name.
        engine::Debug::ClearCaptured();
        // Registration comes before loading because LoadScene is given only the name and has to
        // find the builder through it.
        engine::SceneManager::RegisterScene(scene.name, scene.build);
        engine::SceneManager::LoadScene(scene.name);
        Step(150);  // three seconds: the first frames' set-up, the splash's fades
        const auto faults = WiringFaults();
        // An expectation, not an assertion: a scene with faults does not keep the later ones from
        // being loaded and checked. SCOPED_TRACE adds the scene's name to the failure.
        EXPECT_TRUE(faults.empty()) << Lines(faults);
    }
}

// Each screen opens on a fresh play scene as the layout check opens it: panels found late (at
// their first opening) are covered too.
class ScreenWiringTest : public ScreenStageTest, public ::testing::WithParamInterface<size_t> {};

// The test parameter is an index into the list of shipped screens. The call to at() throws on an
// index past the end instead of reading beyond the list.
TEST_P(ScreenWiringTest, OpensWithEveryPartWired) {
    const ScreenEntry& screen = ShippedScreens().at(GetParam());
    SCOPED_TRACE(screen.name);
    screen.open(*this);
    // Scripts that look for their parts in the first frames after opening get ten frames to log.
    // The capture is not cleared in this test, so lines it already held when the screen opened
    // count as well.
    Frames(10);
    const auto faults = WiringFaults();
    EXPECT_TRUE(faults.empty()) << Lines(faults);
}

// The end of Range is excluded: with 12 screens the parameters are 0 to 11. The list is asked for
// its size while the tests are being registered, so it must work before any fixture has been set
// up.
INSTANTIATE_TEST_SUITE_P(Screens, ScreenWiringTest, ::testing::Range<size_t>(0, ShippedScreens().size()));

// The parts a builder hands to its script (instead of the script finding them by name) are all
// there, on the play scene and on fresh copies of the templates: a part the builder forgot to
// hand would otherwise only show as a view that never changes.
class HandedPartsTest : public PlayTest {};

// Each check is stored as a label and a yes or no, and the loop at the end turns them into
// expectations, so one run names every group that lacks a part. ASSERT is kept for pointers the
// following lines read through; when one fails, the test ends there and the rows gathered so far
// are not printed.
TEST_F(HandedPartsTest, EveryBuilderHandsEveryPart) {
    struct Part {
        std::string what;
        bool set;
    };
    std::vector<Part> parts;
    // A row covers a group of parts, so a failure names the group and not the member. To find the
    // part, go through the members in that row's condition.
    auto add = [&parts](const std::string& what, bool set) { parts.push_back({what, set}); };

    LifeSystemManager* lives = LifeSystemManager::Instance();
    ASSERT_NE(lives, nullptr);
    // The first entry spells out std::pair and fixes the type of the list; the braced entries
    // after it are converted to that type. Pointers are stored, not copies, because the addresses
    // are compared below.
    for (auto [name, p] : {std::pair{"lose", &lives->lose}, {"streak lose", &lives->rfLose}, {"confirm", &lives->confirm},
                           {"streak confirm", &lives->rfConfirm}}) {
        const std::string n = std::string("lives ") + name;
        // The kind of panel is told by its address, not by its label. For &lives->rfConfirm both
        // flags are true, so it needs the confirm buttons and the streak notice; for &lives->lose
        // both are false, so it needs only a retry button.
        const bool streak = p == &lives->rfLose || p == &lives->rfConfirm;
        const bool isConfirm = p == &lives->confirm || p == &lives->rfConfirm;
        add(n + " root, title, exit", p->root && p->title && p->exitButton);
        add(n + " hearts", p->box.num && p->box.time && p->box.dec && p->box.add && p->box.mask);
        // Both arms of the conditional must have one type. The confirm arm is already a bool
        // through its && chain, so the single retry button is converted explicitly.
        add(n + " buttons", isConfirm ? p->confirmButton && p->cancelButton && p->tip : static_cast<bool>(p->retryButton));
        if (streak) add(n + " streak notice", p->festInfo && p->progressBefore && p->progressAfter);
    }
    add("lives refill", lives->refillCoinPlayText && lives->refillCoinHomeText && lives->refillCoinPlay && lives->refillCoinHome &&
                            lives->refillHeart && lives->refillHeartNum && lives->refillTip && lives->refillLeftTimeGroup &&
                            lives->refillLeftTime && lives->refillAdButton && lives->refillAllButton && lives->refillPriceText &&
                            lives->refillExitButton && lives->refillClaimBackground && lives->refillClaimHeart && lives->refillClaimNum);
    add("lives no moves", lives->noMovesPrice && lives->noMovesCoin && lives->noMovesContinueButton && lives->noMovesExitButton);

    SkipTicketManager* tickets = SkipTicketManager::Instance();
    ASSERT_NE(tickets, nullptr);
    add("tickets chooser", tickets->skipTicketChooseNumText && tickets->skipTicketChooseExitButton && tickets->skipTicketChooseTicketButton &&
                               tickets->skipTicketChooseRewardedAdButton && tickets->skipTicketChooseUsedAnim);
    // The size is checked on its own because the loop below looks only at cards that are there: an
    // empty dictionary would pass it without a single check.
    add("tickets reward cards", tickets->skipTicketRewardDict.size() == SkipTicketManager::SkipTicketRewardCardNames().size());
    for (const auto& [type, card] : tickets->skipTicketRewardDict) add("tickets reward card " + std::to_string(static_cast<int>(type)),
                                                                       card.RootObj && card.NumText);
    add("tickets guide", tickets->skipTicketGuideNumText && tickets->skipTicketGuideFreeNumText && tickets->skipTicketGuideExitButton &&
                             tickets->skipTicketGuideClaimButton && tickets->skipTicketGuideClaimAnim);
    add("tickets remind", tickets->skipTicketPurchaseRemindNumText && tickets->skipTicketPurchaseRemindExitButton &&
                              tickets->skipTicketPurchaseRemindShopButton);

    RainbowFestManager* fest = RainbowFestManager::Instance();
    ASSERT_NE(fest, nullptr);
    add("streak event lobby", fest->lobbyButton && fest->lobbyProgressBarCtrl && fest->lobbyTagActive && fest->lobbyTag && fest->lobbyProgressText);
    add("streak event popup", fest->popupExitButton && fest->popupInfoButton && fest->popupPlayButton && fest->popupInfoText &&
                                  fest->popupProgressBarCtrl && fest->levelWinProgressBarCtrl);
    add("streak event page", fest->info1Text && fest->info2Text && fest->info3Text && fest->info4Text && fest->info5Text &&
                                 fest->infoBackgroundButton);

    AdLoadingManager* adLoading = AdLoadingManager::Instance();
    ASSERT_NE(adLoading, nullptr);
    add("ad loading", adLoading->screenImage && adLoading->numImage && adLoading->backgroundScreenImage && adLoading->tvImage &&
                          adLoading->keyImage && adLoading->noAdsButton);
    IAPCouponManager* coupon = IAPCouponManager::Instance();
    ASSERT_NE(coupon, nullptr);
    add("coupon claim", coupon->claimBackgroundImage && coupon->claimPopupTrans && coupon->discountText && coupon->claimButton);
    BeginnerGuid* guide = BeginnerGuid::Instance();
    ASSERT_NE(guide, nullptr);
    add("guide", guide->guidePoint && guide->guideText && guide->guideTextLocalization);
    HomeManager* home = HomeManager::Instance();
    // Both pointers are asserted together, since the next line reads the panel through the manager
    // and a null in either would crash the test instead of failing it.
    ASSERT_TRUE(home && home->homePanel);
    auto* homePanel = home->homePanel->GetComponent<HomePanelCtrl>();
    ASSERT_NE(homePanel, nullptr);
    add("home coupon", homePanel->iapStoreCoupon && homePanel->iapStoreCouponLeftTimeText);
    // Counted so that a scene without any close button fails: the loop alone would then add no row
    // and look like a pass.
    int closeButtons = 0;
    // The buttons are found by type among all the engine's components, not by path, so a close
    // button added to a new popup is covered without a change here.
    for (engine::Component* c : engine::detail::AllComponents())
        if (auto* close = dynamic_cast<IAPPopupCloseButton*>(c)) {
            ++closeButtons;
            // The label is the name of the parent object, so each close button must sit below
            // another object: the parent is read without a null check.
            add("close button on " + close->gameObject()->transform()->parent()->gameObject()->name(),
                close->countDownObj && close->countDownCircleImage && close->countDownText);
        }
    add("some purchase close buttons", closeButtons > 0);

    IAPStoreManager* store = IAPStoreManager::instance();
    ASSERT_NE(store, nullptr);
    // Held by reference, so the checks below read the store's own record of what it was handed and
    // not a copy of it.
    const IAPStoreManager::Parts& handed = store->HandedParts();
    using Store = IAPStoreManager;
    // Covers what the card types have in common. The checks for owned, pack and count cards call
    // it first with the same label and then add a row for their own extra parts, so one bad card
    // may give two failures.
    auto storeCard = [&](const std::string& what, const Store::BasicCard& c) {
        add("store card " + what, c.rootTrans && c.buyButton && c.enableShowPair && c.disableShowPair && c.discountShowPair && c.priceText &&
                                      c.discountNewPriceText && c.discountOldPriceText && c.discountOldPriceStrikeThroughImage);
    };
    auto ownedCard = [&](const std::string& what, const Store::NonConsumableCard& c) {
        storeCard(what, c);
        add("store card " + what + " owned", c.unlockedShowPair && c.unlockedShowText);
    };
    // The store and its popups, the holiday popups among them, use the same type of top bar, so
    // one check serves them all.
    auto bar = [&](const std::string& what, const Store::TopPropInfo& b) {
        add("store bar " + what, b.root && b.coinText && b.addText && b.backText && b.remindText && b.skipTicketText && b.coupon &&
                                     b.couponDiscountText && b.couponLeftTimeText);
    };
    auto frame = [&](const std::string& what, const Store::PopupFrame& f) { add("store frame " + what, f.panel && f.background); };
    // Each kind's cards, in the store and in its popup: as many as the catalogue sells.
    auto cards = [&](const std::string& what, const auto& list, size_t n, auto check) {
        // The count is a row of its own and the loop goes by the actual size. If two coin packs
        // were handed where three are expected, the count row fails and cards 0 and 1 are still
        // checked, with no read past the end.
        add("store " + what + " count", list.size() == n);
        for (size_t i = 0; i < list.size(); ++i) check(what + " " + std::to_string(i), list[i]);
    };
    auto packCard = [&](const std::string& what, const Store::ConsumableCard& c) {
        storeCard(what, c);
        add("store card " + what + " contents", c.coinText && c.addText && c.backText && c.remindText);
    };
    auto countCard = [&](const std::string& what, const Store::CountCard& c) {
        storeCard(what, c);
        add("store card " + what + " count", c.numText && c.descriptionText);
    };
    // The expected numbers are written out by hand, and the store and its popup have separate
    // lists. Adding or dropping a card means changing the number on the line of each list it
    // belongs to.
    cards("coin packs", handed.storeConsumableCardList, 3, packCard);
    cards("popup coin packs", handed.popupConsumableCardList, 3, packCard);
    cards("boosters", handed.storeConsumableBoosterCardList, 3, countCard);
    cards("popup boosters", handed.popupConsumableBoosterCardList, 3, countCard);
    cards("skip-ad cards", handed.storeConsumableSkipTicketCardList, 3, countCard);
    cards("popup skip-ad cards", handed.popupConsumableSkipTicketCardList, 3, countCard);
    cards("no-ads", handed.storeNonconsumableCardList, 1, ownedCard);
    cards("popup no-ads", handed.popupNonconsumableCardList, 1, ownedCard);
    // These lists go through the check for owned cards like the plain no-ads lists, so their cards
    // too need the pair and the text that show them as unlocked.
    cards("24h no-ads", handed.storeConsumableSpecCardList, 1, ownedCard);
    cards("popup 24h no-ads", handed.popupConsumableSpecCardList, 1, ownedCard);
    bar("store", handed.storeTopPropInfo);
    bar("coin packs", handed.consumablePopupTopPropInfo);
    bar("boosters", handed.consumableBoosterPopupTopPropInfo);
    bar("skip-ad cards", handed.consumableSkipTicketPopupTopPropInfo);
    frame("coin packs", handed.consumablePopupFrame);
    frame("no-ads", handed.nonconsumablePopupFrame);
    frame("24h no-ads", handed.consumableSpecPopupFrame);
    frame("boosters", handed.consumableBoosterPopupFrame);
    frame("skip-ad cards", handed.consumableSkipTicketPopupFrame);
    add("store popups", handed.iapStorePanel && handed.iapRestorePanel && handed.iapConsumablePopupPanel && handed.iapNonconsumablePopupPanel &&
                            handed.iapConsumableSpecPopupPanel && handed.iapConsumableBoosterPopupPanel &&
                            handed.iapConsumableSkipTicketPopupPanel && handed.iapPurchasePanel && handed.iapDeferedPanel);
    add("store close buttons", handed.iapConsumablePopupCloseButton && handed.iapNonconsumablePopupCloseButton &&
                                   handed.iapConsumableSpecPopupCloseButton && handed.iapConsumableBoosterPopupCloseButton &&
                                   handed.iapConsumableSkipTicketPopupCloseButton && handed.iapStoreClosePanelButton &&
                                   handed.iapRestoreCloseButton && handed.iapDeferedCloseButton);
    add("store list", handed.rootContent && handed.restoreButton && handed.dailyCoinButton && handed.dailyCoinButtonEnableShow &&
                          handed.dailyCoinButtonDisableShow && handed.dailyCoinButtonDisableShowText && handed.dailyCoinText);
    add("store restore texts", handed.iapRestoreStartSuccessText && handed.iapRestoreStartErrorText && handed.iapRestoreEndSuccessText &&
                                   handed.iapRestoreEndErrorText);
    add("store coupons", handed.playSceneCoupon && handed.playSceneCouponLeftTimeText && handed.consumableSpecCoupon &&
                             handed.consumableSpecCouponDiscountText && handed.consumableSpecCouponLeftTimeText && handed.nonconsumableCoupon &&
                             handed.nonconsumableCouponDiscountText && handed.nonconsumableCouponLeftTimeText);
    add("store overlay", handed.purchasePanelImage && handed.purchaseHandleReminder && handed.purchaseFailReminder &&
                             handed.purchaseFailExitButton && handed.purchaseNoAds && handed.purchaseSkipTicket1 && handed.purchaseSkipTicket2 &&
                             handed.purchaseSkipTicket3 && handed.purchaseHolidayGiftNoAds && handed.purchaseHolidayBundleThemeRewardRoot &&
                             handed.purchaseHolidayBundleThemeRewardImage);
    for (auto [name, package] : {std::pair{"treasure chest", &handed.purchaseCoinPackage1}, {"coin bag", &handed.purchaseCoinPackage2},
                                 {"holiday gift", &handed.purchaseHolidayGiftBundle}}) {
        // Only the gift needs the skip ticket's flight. For the treasure chest "!gift" is true,
        // which settles the condition without looking at that member; for the gift it is false, so
        // skipTicketFly decides.
        const bool gift = package == &handed.purchaseHolidayGiftBundle;
        add(std::string("store overlay ") + name, package->root && package->coinFly && package->hintFly && package->tubeFly &&
                                                      package->backFly && (!gift || package->skipTicketFly));
    }
    add("store buttons", handed.iapStoreOpenPanelButton && handed.dailyCoinOpenPanelButton && handed.iapHolidayBundleButton &&
                             handed.iapHolidayBundleButtonLayoutRoot && handed.iapHolidayBundleButtonIconImage &&
                             handed.iapHolidayBundleButtonLeftTimeText && handed.iapNotReadyReminder && handed.iapNotAvailableReminder);
    // As with the reward cards, the loop below cannot notice an entry that is absent from the
    // dictionary, so the number of holiday kinds is fixed here. A new kind needs this number
    // raised.
    add("store holiday views", handed.holidayBundleViewDict.size() == 5);
    for (const auto& [type, v] : handed.holidayBundleViewDict) {
        const std::string n = "holiday " + std::to_string(static_cast<int>(type));
        // One card is expected for each holiday. The inner loop still runs over whatever is there,
        // so a surplus card is both counted as a fault and checked for its parts.
        add("store " + n, v.panel && v.closeButton && v.backgroundButton && v.cardList.size() == 1);
        frame(n, v.frame);
        bar(n, v.topPropInfo);
        for (const auto& c : v.cardList) {
            ownedCard(n, c);
            add("store card " + n + " rewards", c.leftTimeText && c.rewardViewDict.size() == 2);
            for (const auto& [reward, view] : c.rewardViewDict) add("store card " + n + " reward view", view.rewardObject && view.rewardText);
        }
        // These two kinds must name a theme picture and the others must not. With a picture set,
        // empty() is false: that differs from theme when theme is true, so the row passes, and
        // equals it when theme is false, so the row fails.
        const bool theme = type == IAPManager::HolidayBundleType::WORLD_CUP || type == IAPManager::HolidayBundleType::SORT_BOWL;
        add("store " + n + " theme art", v.specialBallThemeRewardSprite.empty() != theme);
    }

    // The templates, copied as the game copies them.
    engine::GameObject* holder = SceneKit::MakeCanvas("Templates");
    // The checks read the copy and not the template, so a reference that does not survive copying
    // is caught too. The copies of all templates go under the one holder canvas.
    auto* tube = engine::Instantiate<ContainerCtrl>(BoardTemplates::TubeTemplate(), holder);
    ASSERT_NE(tube, nullptr);
    add("tube", tube->capTrans && tube->topPlaceHolderTrans && tube->bottomPlaceHolderTrans && tube->rainbowOverlayTrans &&
                    tube->rainbowHightlightTrans && tube->rainbowCountTrans && tube->rainbowCountText && tube->rainbowGlowTrans &&
                    tube->rainbowGlowEmitter && tube->remindTrans && tube->lockAtor && tube->adAtor);
    auto* ball = engine::Instantiate<ContentCtrl>(BoardTemplates::BallTemplate(), holder);
    ASSERT_NE(ball, nullptr);
    add("ball", ball->spriteObj && ball->spriteImg);
    auto* theme = engine::Instantiate<ThemePic>(ProgressionPanels::ThemeCardTemplate(), holder);
    ASSERT_NE(theme, nullptr);
    // The four ball slots and their effect holders are folded into one flag, which then joins the
    // theme card's row. Once it is false it stays false, and the remaining slots are no longer
    // read.
    bool themeBalls = true;
    for (int i = 0; i < 4; ++i) themeBalls = themeBalls && theme->balls[i] && theme->effectHolders[i];
    add("theme card", theme->background && theme->showText && theme->chooseMark && theme->chooseRectMark && theme->expBadge &&
                          theme->bg1 && themeBalls);
    auto* area = engine::Instantiate<TrophyAreaCtrl>(TrophyPanels::TrophyAreaTemplate(), holder);
    ASSERT_NE(area, nullptr);
    add("trophy area", area->trophyCtrl && area->glowImage && area->starImage);
    // The trophy is tested again at the head of this row because the other terms read through it,
    // and && stops at the first null. A missing trophy therefore fails this row and the one above
    // without a crash.
    add("trophy", area->trophyCtrl && area->trophyCtrl->bannerImage && area->trophyCtrl->infoText &&
                      area->trophyCtrl->starImages.size() == static_cast<size_t>(TrophyDataManager::MAX_STAR_NUM));
    auto* card = engine::Instantiate<TrophyCardCtrl>(TrophyPanels::TrophyCardTemplate(), holder);
    ASSERT_NE(card, nullptr);
    add("trophy card", card->trophyCtrl && card->dateText && card->modeText);
    auto* task = engine::Instantiate<DailyTask>(DailyTaskPanels::DailyTaskCardTemplate(), holder);
    // The bar is asserted along with the card because the next row reads two members through it.
    ASSERT_TRUE(task && task->taskProgressBarCtrl);
    add("daily task bar", task->taskProgressBarCtrl->fillRect && task->taskProgressBarCtrl->progressText);
    // These templates are copied as whole objects, so the script is fetched from the copy
    // afterwards. A card without the script is recorded as a failed row, while a failed copy ends
    // the test.
    for (auto [name, prefab] : {std::pair{"classic", ModeCardTemplates::ClassicCardTemplate()}, {"challenge", ModeCardTemplates::ChallengeCardTemplate()}}) {
        engine::GameObject* mode = engine::Instantiate(prefab, holder);
        ASSERT_NE(mode, nullptr);
        auto* ctrl = mode->GetComponent<GameModeCardCtrl>();
        add(std::string(name) + " card bar", ctrl && ctrl->progressBarCtrl && ctrl->progressBarCtrl->progressBarRect);
    }

    for (const Part& part : parts) EXPECT_TRUE(part.set) << part.what << " was not handed over by its builder";
}

}  // namespace
