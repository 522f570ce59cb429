/*
 * Runs one tube of the sorting board: it builds the balls from level data, turns taps into pours,
 * and drives the tube's animator and looks. A tap goes through OnClick, which copies the source
 * and target into a temporary Board, lets that decide how many balls move, and then repeats the
 * result on the real ball lists. ballList, ordered bottom first, is the shared state behind the
 * position, fullness and completion tests. Lists change at the tap while the balls are still
 * flying, so FixedUpdate waits for the top ball to land before it lets the completion animation
 * start. Selection and the list of tubes belong to ScenePlayManager.
 */
#include "Scripts/ContainerCtrl.h"

#include <algorithm>

#include "Scripts/AudioManager.h"
#include "Scripts/BeginnerGuid.h"
#include "Scripts/ContentCtrl.h"
#include "Scripts/MapArrange.h"
#include "Scripts/MistplayManager.h"
#include "Scripts/ScenePlayManager.h"
#include "Scripts/ThemeManagement.h"
#include "engine/Animator.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using engine::Vector3;
using Color = MapManager::ColorType;

namespace {
// Distance between the centres of two neighbouring balls, in the tube's local units before the
// container scale is applied.
constexpr float kSlotPitch = MapManager::MapArrange::CONTENT_RECT.height + MapManager::MapArrange::CONTENT_VERTICAL_SPACING;
constexpr float kPourBallDelay = 0.1f;
// Added to the pour's own delay before the no-more-move reminder: three balls give 3 * 0.1 + 0.5 =
// 0.8.
constexpr float kNoMoveCheckDelay = 0.5f;

// Does nothing when the part was not handed over or is gone, so callers need no check for optional
// parts.
void SetChildActive(const engine::Ref<engine::Transform>& t, bool on) {
    if (engine::Transform* tr = t.Get()) tr->gameObject()->SetActive(on);
}
}  // namespace

// The strings are the keys the clips use to find these methods, odd spelling included; renaming
// one means changing the clips too.
void ContainerCtrl::RegisterAnimationEvents() {
    engine::RegisterAnimationEvent<ContainerCtrl>("ContainerFixedShake", &ContainerCtrl::ContainerFixedShake);
    engine::RegisterAnimationEvent<ContainerCtrl>("ContainerAddVisulaEffect", &ContainerCtrl::ContainerAddVisulaEffect);
    engine::RegisterAnimationEvent<ContainerCtrl>("ContainerDestroyAction", &ContainerCtrl::ContainerDestroyAction);
    engine::RegisterAnimationEvent<ContainerCtrl>("ContainerDestroy", &ContainerCtrl::ContainerDestroy);
}

void ContainerCtrl::Awake() {
    // The tube's parts (cap, place holders, rainbow views, reminder, lock and ad animators) are
    // handed over by the builder; its own components are found here.
    engine::GameObject* go = gameObject();
    ator = GetComponent<engine::Animator>();
    eventTrigger = GetComponent<engine::EventTrigger>();
    // A tube built without an EventTrigger gets one here, since the click entry below needs it.
    if (!eventTrigger) eventTrigger = go->AddComponent<engine::EventTrigger>();
    eventTrigger->GetOrAddEntry(engine::EventTriggerType::PointerClick)
        .callback.AddFor(this, [this](engine::BaseEventData&) { OnClick(); }, this);
}

// ---------------------------------------------------------------- building and positions

void ContainerCtrl::ContainerInit(const MapManager::ContainerMap& containerMap, const engine::Prefab& ballTemplate,
                                  int ballTheme, bool isContainerOnlyShowPeek) {
    // Must come before AdjustSize, which reads capacity to pick the size.
    capacity = containerMap.capacity;
    AdjustSize();
    // The map lists a tube from the top down, so it is reversed to make index 0 the bottom ball:
    // {0, 2, 1, 1} becomes 1, 1, 2, 0.
    std::vector<int> colors(containerMap.map.rbegin(), containerMap.map.rend());
    for (int i = 0; i < static_cast<int>(colors.size()); ++i) {
        // Zero is an empty slot and ends the filling; values above it are not read.
        if (colors[static_cast<size_t>(i)] == 0) break;
        // The test is on the slot, not on the top ball: with capacity 4, slots 0 to 2 are hidden
        // and only a ball in slot 3 starts visible.
        const bool hidden = isContainerOnlyShowPeek && i < capacity - 1;
        auto* ball = engine::Instantiate<ContentCtrl>(ballTemplate, gameObject());
        if (!ball) break;
        ball->transform()->SetLocalPosition(GetContentLocalPosition(i));
        ball->transform()->SetLocalEulerAngles({0, 0, 0});
        ball->BallInit(static_cast<Color>(colors[static_cast<size_t>(i)]), ballTheme, hidden);
        BallIn(ball);
    }
    // Every tube starts without the rainbow look; ContainerStateInit turns it on for the active
    // rainbow-fest tube.
    SetRainbowOverlay(false);
    SetRainbowHighlight(false);
    SetRainbowCount(0);
}

// The rectangle grows with the capacity, while the uniform scale comes from the level's
// arrangement and falls back to 1 without level data.
void ContainerCtrl::AdjustSize() {
    const auto size = MapManager::MapArrange::GetContainerRectSize(capacity);
    if (auto* rt = dynamic_cast<engine::RectTransform*>(transform())) rt->SetSizeDelta({size.width, size.height});
    float scale = 1;
    if (auto& arrange = MapManager::Instance().MapArrangeData) scale = arrange->containerScale;
    transform()->SetLocalScale({scale, scale, scale});
}

// Index 0 sits on the bottom place holder and each further ball one pitch higher. The result is in
// the tube's local space, so it must be transformed before use as a world position.
Vector3 ContainerCtrl::GetContentLocalPosition(int index) const {
    Vector3 bottom = bottomPlaceHolderTrans ? bottomPlaceHolderTrans->localPosition() : Vector3{};
    return bottom + Vector3(0, kSlotPitch * static_cast<float>(index), 0);
}

// World position of the slot held by the last ball in the list. A ball that is arriving must
// therefore already be in ballList, or the result is one slot too low.
Vector3 ContainerCtrl::GetTopPosition() const {
    return transform()->TransformPoint(GetContentLocalPosition(BallCount() - 1));
}

// Where a lifted ball hovers, and also the point through which poured balls leave one tube and
// enter the next.
Vector3 ContainerCtrl::GetPopPosition() const {
    return topPlaceHolderTrans ? topPlaceHolderTrans->position() : transform()->position();
}

Vector3 ContainerCtrl::GetBottomPosition() const {
    return bottomPlaceHolderTrans ? bottomPlaceHolderTrans->position() : transform()->position();
}

// Only appends to the list; the caller has already parented and placed the ball.
void ContainerCtrl::BallIn(ContentCtrl* ball) { ballList.emplace_back(ball); }

// ---------------------------------------------------------------- moving balls

void ContainerCtrl::PruneBalls() {
    // BallCount is the plain list size, so entries of destroyed balls would otherwise still take
    // up room.
    std::erase_if(ballList, [](const engine::Ref<ContentCtrl>& b) { return !b; });
}

// The lifted ball stays in ballList, so fullness, colour and count tests still include it until
// DeleteTopBall.
void ContainerCtrl::TopBallPop() {
    if (ContentCtrl* top = GetTopBall()) top->Pop(GetPopPosition(), 0);
}

// The ball never left the list, so GetTopPosition is still its own slot.
void ContainerCtrl::TopBallBack() {
    if (ContentCtrl* top = GetTopBall()) top->Push(GetTopPosition(), 0);
}

// Removes the list entry but keeps the ball object alive, so a caller that wants to move the ball
// must fetch it first. Pruning beforehand makes sure the entry dropped is a living ball.
void ContainerCtrl::DeleteTopBall() {
    PruneBalls();
    if (!ballList.empty()) ballList.pop_back();
}

void ContainerCtrl::AddBall(ContainerCtrl* primaryContainer, ContentCtrl* ballAdd, float delayTime) {
    if (IsFull() || !ballAdd) return;
    // Appended before the motion starts so that GetTopPosition below gives the new slot: the third
    // ball in a tube aims at index 2.
    ballList.emplace_back(ballAdd);
    // The new parent has to be in place before Move, which converts its world points into the
    // parent's space.
    ballAdd->transform()->SetParent(transform(), true);
    // Without a source tube the ball starts its path from where it is now.
    const Vector3 from = primaryContainer ? primaryContainer->GetPopPosition() : ballAdd->transform()->position();
    ballAdd->Move(from, GetPopPosition(), GetTopPosition(), delayTime);
    // The ball is on its way, so it no longer counts as the driver's chosen ball.
    if (ScenePlayManager* driver = ScenePlayManager::Instance()) driver->SetChosenBall(nullptr);
}

// Unlike DeleteTopBall, this destroys the ball objects too; entries whose ball is already gone are
// just dropped.
void ContainerCtrl::ClearAllBall() {
    while (!ballList.empty()) {
        ContentCtrl* ball = ballList.back().Get();
        ballList.pop_back();
        if (ball) engine::Destroy(ball->gameObject());
    }
}

void ContainerCtrl::BallThemeChange(int theme) {
    for (auto& b : ballList)
        if (ContentCtrl* ball = b.Get()) ball->SetTheme(theme);
}

// ---------------------------------------------------------------- derived tests

bool ContainerCtrl::IsEmpty() const { return GetTopBall() == nullptr; }
// A tube whose capacity is still 0 counts as full, so AddBall refuses balls before ContainerInit.
bool ContainerCtrl::IsFull() const { return BallCount() >= capacity; }

// An empty tube is not pure, and a single entry whose ball was destroyed makes the answer false.
bool ContainerCtrl::IsPureColor() const {
    if (IsEmpty()) return false;
    const Color first = ballList.front() ? ballList.front()->Color() : Color::NULL_;
    return std::all_of(ballList.begin(), ballList.end(), [&](const auto& b) { return b && b->Color() == first; });
}

// colorTypeList is indexed by the colour value and holds the number of balls of that colour.
// Missing level data or an index outside the list gives 0, which no filled tube can match.
int ContainerCtrl::ColorTotal(Color color) {
    const auto& arrange = MapManager::Instance().MapArrangeData;
    const int c = static_cast<int>(color);
    if (!arrange || c < 0 || c >= static_cast<int>(arrange->colorTypeList.size())) return 0;
    return arrange->colorTypeList[static_cast<size_t>(c)];
}

// Compares the tube's whole count with the top colour's total, so it proves completion only
// together with IsPureColor. Four balls of a colour that has eight in the level do not match.
bool ContainerCtrl::IsMatchWithMapColorCount() const {
    return !IsEmpty() && BallCount() == ColorTotal(GetTopBallColor());
}

bool ContainerCtrl::IsFixOk() const { return !IsEmpty() && IsPureColor() && IsFull() && IsMatchWithMapColorCount(); }

ContentCtrl* ContainerCtrl::GetTopBall() const { return ballList.empty() ? nullptr : ballList.back().Get(); }

Color ContainerCtrl::GetTopBallColor() const {
    const ContentCtrl* top = GetTopBall();
    return top ? top->Color() : Color::NULL_;
}

// Counts down from the top until the colour changes: colours 1, 2, 2 give 2. Hidden balls count by
// their true colour, so the result can exceed what a pour may move.
int ContainerCtrl::GetTopColorContinousCount() const {
    if (IsEmpty()) return 0;
    const Color top = GetTopBallColor();
    int n = 0;
    for (auto it = ballList.rbegin(); it != ballList.rend() && *it && (*it)->Color() == top; ++it) ++n;
    return n;
}

int ContainerCtrl::GetFreeSpace() const { return capacity - BallCount(); }

bool ContainerCtrl::IsTopBallUnknown() const {
    const ContentCtrl* top = GetTopBall();
    return top && top->IsUnknownState();
}

// Bottom first. Destroyed balls are skipped, so the result can be shorter than BallCount.
std::vector<int> ContainerCtrl::GetColorState() const {
    std::vector<int> out;
    out.reserve(ballList.size());
    for (const auto& b : ballList)
        if (b) out.push_back(static_cast<int>(b->Color()));
    return out;
}

// ---------------------------------------------------------------- the move rule

void ContainerCtrl::OnClick() {
    // Runs ahead of the checks below, so even a tap that the tube then ignores reaches it.
    MistplayManager::Instance().ResumeBannerAfterMistplayMilestone();
    ScenePlayManager* driver = ScenePlayManager::Instance();
    if (!driver || !IsInPlay()) return;
    // IsInPlay lets a locked tube through for the sake of this branch; the tap goes to the booster
    // and never touches the selection.
    if (isLocked) {
        AudioManager::Instance().PlayAudioButtonPress();
        driver->AddContainerButtonPress();
        return;
    }
    if (IsFixOk() || isForceFix) return;

    ContainerCtrl* source = driver->ChosenContainer();
    // An empty source has no lifted ball to put back, so the selection can simply move to this
    // tube.
    if (!source || source->IsEmpty()) {
        driver->SetChosenContainer(this);
        TopBallPop();
        if (BeginnerGuid* guide = BeginnerGuid::Instance()) guide->GuideNextStep();
        return;
    }
    if (source == this) {
        driver->SetChosenContainer(nullptr);
        TopBallBack();
        if (BeginnerGuid* guide = BeginnerGuid::Instance()) guide->GuideNextStep();
        return;
    }

    // Index 0 is the source and index 1 the tapped tube throughout the rest of the method.
    Board board = BoardOf(std::vector<const ContainerCtrl*>{source, this});
    if (!board.Accepts(0, 1)) {
        // Refusal turns the tap into a new selection, so the player need not put the first ball
        // back by hand.
        source->TopBallBack();
        TopBallPop();
        driver->SetChosenContainer(this);
        return;
    }

    // The rainbow state and the colour are read before the pour, because afterwards the board has
    // changed and the source's top ball may have another colour.
    const bool rainbow = board.IsRainbowActive(1);
    const Color c = source->GetTopBallColor();
    const int n = board.Pour(0, 1);
    // Three balls get delays of 0, 0.1 and 0.2 s. Each must leave the source list before the next
    // GetTopBall, or the same ball would be taken again.
    for (int i = 0; i < n; ++i) {
        ContentCtrl* ball = source->GetTopBall();
        driver->SetChosenBall(ball);
        source->DeleteTopBall();
        AddBall(source, ball, static_cast<float>(i) * kPourBallDelay);
    }
    if (rainbow && n >= 1) driver->RegisterRainbowFestTubeColor(this, c);
    // Nothing poured, so the ball lifted by the earlier tap has to go down again.
    if (n == 0) source->TopBallBack();
    // The board already knows which balls the pour uncovered; the real balls only follow it.
    source->ShowRevealed(board.tubes[0]);
    ShowRevealed(board.tubes[1]);
    // Checked once both lists are final, since the result also tells the driver whether the level
    // is solved.
    const bool allFix = TryFixAllContainer();
    driver->ContainerActionSave(source, this, n);
    driver->RemindNoMoreMove(allFix, static_cast<float>(n) * kPourBallDelay + kNoMoveCheckDelay);
    // Cleared last so that the next tap starts a new selection.
    driver->SetChosenContainer(nullptr);
}

// Applies the board's reveal step to the same pair of tubes without pouring anything.
void ContainerCtrl::CheckUnknownState(ContainerCtrl* chosenContainer) {
    if (!chosenContainer) return;
    Board board = BoardOf(std::vector<const ContainerCtrl*>{chosenContainer, this});
    board.Reveal(0, 1);
    chosenContainer->ShowRevealed(board.tubes[0]);
    ShowRevealed(board.tubes[1]);
}

void ContainerCtrl::ShowRevealed(const Board::Tube& tube) {
    // hidden is the number of bottom slots still covered: with 2 hidden out of 4, indices 2 and 3
    // are uncovered. A negative value is raised to 0 first, as it would turn into a huge index
    // once unsigned.
    for (size_t i = static_cast<size_t>(std::max(0, tube.hidden)); i < ballList.size(); ++i)
        if (ContentCtrl* ball = ballList[i].Get(); ball && ball->IsUnknownState()) ball->CancelUnknownState();
}

Board ContainerCtrl::BoardOf(const std::vector<const ContainerCtrl*>& tubes) {
    Board board;
    if (auto& arrange = MapManager::Instance().MapArrangeData) board.colorTotals = arrange->colorTypeList;
    const ScenePlayManager* driver = ScenePlayManager::Instance();
    const ContainerCtrl* fest = driver ? driver->RainbowFestContainer() : nullptr;
    for (const ContainerCtrl* t : tubes) {
        // Skipped tubes take no index, so callers that address tubes by number must pass no nulls.
        if (!t) continue;
        Board::Tube tube;
        tube.capacity = t->capacity;
        for (size_t i = 0; i < t->ballList.size(); ++i) {
            const ContentCtrl* ball = t->ballList[i].Get();
            if (!ball) continue;
            tube.colors.push_back(static_cast<int>(ball->Color()));
            // Ends as the height of the highest hidden ball, so everything below that ball counts
            // as hidden too. Balls 0 and 1 hidden give 2.
            if (ball->IsUnknownState()) tube.hidden = static_cast<int>(tube.colors.size());
        }
        // Taken before the push, when the tube count equals the index this tube is about to get.
        if (fest && t == fest) board.rainbowFestContainerIndex = board.TubeCount();
        board.tubes.push_back(std::move(tube));
    }
    // The use limit and taken colours matter only when the rainbow-fest tube is among the tubes
    // given.
    if (driver && board.rainbowFestContainerIndex >= 0) {
        board.rainbowFestTubeUseLimit = driver->GetRainbowFestTubeUseLimit();
        std::vector<int> taken;
        for (Color c : driver->RainbowFestTubeCachedColors()) taken.push_back(static_cast<int>(c));
        board.SetRainbowFestCachedColors(taken);
    }
    return board;
}

Board ContainerCtrl::BoardOf(const std::vector<engine::Ref<ContainerCtrl>>& tubes) {
    std::vector<const ContainerCtrl*> live;
    // Dead references are dropped, so board indices can differ from positions in the driver's
    // list.
    for (const auto& ref : tubes)
        if (const ContainerCtrl* t = ref.Get()) live.push_back(t);
    return BoardOf(live);
}

bool ContainerCtrl::TryFixAllContainer() {
    ScenePlayManager* driver = ScenePlayManager::Instance();
    if (!driver || !BoardOf(driver->Containers()).IsSolved()) return false;
    // Only tubes that hold balls and fail IsFixOk are marked. A colour with three balls in a tube
    // of four, for example, can never be full and needs the mark to count as completed.
    for (auto& ref : driver->Containers())
        if (ContainerCtrl* t = ref.Get(); t && !t->IsEmpty() && !t->IsFixOk()) t->isForceFix = true;
    return true;
}

void ContainerCtrl::ClearBrokenForceFix() {
    ScenePlayManager* driver = ScenePlayManager::Instance();
    // While the board is still solved the marks remain valid and are left alone.
    if (!driver || BoardOf(driver->Containers()).IsSolved()) return;
    for (auto& ref : driver->Containers())
        if (ContainerCtrl* t = ref.Get()) t->isForceFix = false;
}

// ---------------------------------------------------------------- state and looks

bool ContainerCtrl::IsInPlay() const {
    if (isLocked) return true;
    ScenePlayManager* driver = ScenePlayManager::Instance();
    if (!hasComeIn || !driver) return false;
    for (const auto& t : driver->Containers())
        if (t.Get() == this) return true;
    return false;
}

// Runs when the first slide ends: from here on the tube accepts taps, and its balls appear.
void ContainerCtrl::ContainerStateInit() {
    hasComeIn = true;
    // FixedUpdate reads this flag back to tell a first arrival from a later re-layout.
    if (engine::Animator* a = ator.Get()) a->SetBool("StartInit", true);
    for (auto& b : ballList)
        if (ContentCtrl* ball = b.Get()) ball->BallShow();
    ScenePlayManager* driver = ScenePlayManager::Instance();
    if (driver && driver->IsRainbowFestTubeActive(this)) {
        SetRainbowOverlay(true);
        SetRainbowCount(driver->RainbowFestTubeRemainingColorSlots());
    }
}

void ContainerCtrl::SetLocked(bool locked) {
    if (locked == isLocked) return;
    isLocked = locked;
    if (engine::Animator* a = lockAtor.Get()) a->SetBool("Locked", locked);
}

void ContainerCtrl::SetAdIconShow(bool show) {
    // The icon can only be shown on a locked tube, so SetLocked(true) has to come first; hiding is
    // allowed in either state.
    if (show == isAdIconShow || (show && !isLocked)) return;
    isAdIconShow = show;
    if (engine::Animator* a = adAtor.Get()) a->SetBool("Show", show);
}

void ContainerCtrl::SetMoveAction(Vector3 worldPosition) {
    // Starts from the current position, so a new target given during a slide continues without a
    // jump.
    moveStartPos = transform()->position();
    moveTargetPos = worldPosition;
    moveScale = 0;
    moveActionSet = true;
}

void ContainerCtrl::SetContainerHighlight(bool enable) {
    if (engine::Animator* a = ator.Get()) a->SetBool("Highlight", enable);
    // The rainbow highlight follows the normal one only while the overlay is visible.
    if (engine::Transform* overlay = rainbowOverlayTrans.Get(); overlay && overlay->gameObject()->activeSelf())
        SetRainbowHighlight(enable);
}

void ContainerCtrl::RemindClr() { SetChildActive(remindTrans, false); }

void ContainerCtrl::RemindOut() {
    if (engine::Transform* t = remindTrans.Get()) {
        t->gameObject()->SetActive(true);
        t->SetLocalEulerAngles({0, 0, 0});
    }
}

// Same arrow as RemindOut, turned half round.
void ContainerCtrl::RemindIn() {
    if (engine::Transform* t = remindTrans.Get()) {
        t->gameObject()->SetActive(true);
        t->SetLocalEulerAngles({0, 0, 180});
    }
}

bool ContainerCtrl::IsRemindShown() const { return remindTrans && remindTrans->gameObject()->activeSelf(); }

void ContainerCtrl::SetRainbowOverlay(bool on) {
    SetChildActive(rainbowOverlayTrans, on);
    // An emitter controls its own start and stop; the plain glow child is switched on and off only
    // when there is none.
    if (RainbowTubeGlowEmitter* glow = rainbowGlowEmitter.Get()) {
        if (on) glow->PlayGlow();
        else glow->StopGlow();
    } else {
        SetChildActive(rainbowGlowTrans, on);
    }
}

void ContainerCtrl::SetRainbowHighlight(bool on) { SetChildActive(rainbowHightlightTrans, on); }

// Zero or less hides the badge and leaves the old text, which is rewritten before it is shown
// again.
void ContainerCtrl::SetRainbowCount(int count) {
    engine::Transform* badge = rainbowCountTrans.Get();
    engine::Text* text = rainbowCountText.Get();
    if (!badge || !text) return;
    badge->gameObject()->SetActive(count > 0);
    if (count > 0) text->SetText(std::to_string(count));
}

// ---------------------------------------------------------------- animation events

void ContainerCtrl::ContainerFixedShake() {
    AudioManager::Instance().PlayAudioContainerFinish();
    AudioManager::Instance().SoftShakeCtrl();
}

void ContainerCtrl::ContainerAddVisulaEffect() {
    if (!completionEffect || !bottomPlaceHolderTrans) return;
    engine::GameObject* fx = engine::Instantiate(completionEffect, gameObject());
    if (!fx) return;
    const Vector3 bottom = bottomPlaceHolderTrans->position();
    // Half the place holder's world height is taken off to reach its lower edge.
    fx->transform()->SetPosition(bottom - Vector3(0, bottomPlaceHolderTrans->lossyScale().y / 2, 0));
    fx->transform()->SetLocalEulerAngles({270, 0, 0});
    // Drawn once and shared, so the main burst and the streamers have the same colour.
    const engine::Color tint = ThemeManagement::GetEffectContainer().Evaluate(engine::Random::Range(0.f, 1.f));
    if (auto* ps = fx->GetComponent<engine::ParticleSystem>()) ps->main.startColor = engine::MinMaxGradient(tint);
    if (engine::GameObject* streamers = fx->FindChild(kStreamersName))
        if (auto* ps = streamers->GetComponent<engine::ParticleSystem>()) ps->main.startColor = engine::MinMaxGradient(tint);
}

// Only starts the animation; the object itself goes in ContainerDestroy.
void ContainerCtrl::ContainerDestroyAction() {
    if (engine::Animator* a = ator.Get()) a->SetBool("Destroy", true);
}

void ContainerCtrl::ContainerDestroy() { engine::Destroy(gameObject()); }

// ---------------------------------------------------------------- fixed step

void ContainerCtrl::FixedUpdate() {
    if (moveActionSet) {
        // With the default step of 0.1 the slide ends on the tenth fixed step.
        moveScale += moveStep;
        if (moveScale < 1) {
            transform()->SetPosition(Vector3::Lerp(moveStartPos, moveTargetPos, moveScale));
        } else {
            moveScale = 1;
            // Sets the exact target, so no rounding from the interpolation is left in the layout.
            transform()->SetPosition(moveTargetPos);
            if (engine::Animator* a = ator.Get(); a && !a->GetBool("StartInit")) ContainerStateInit();
            moveActionSet = false;
        }
    }
    // Without an animator actOver keeps its last value, because everything below depends on the
    // animator's state.
    engine::Animator* a = ator.Get();
    if (!a) return;
    const ContentCtrl* top = GetTopBall();
    // The list already holds balls still in flight; a bouncing ball counts as landed. Without this
    // test the completion animation would start while the last ball is in the air.
    const bool settledTop = top && (top->IsBallActStop() || top->IsBallActBounce());
    a->SetBool("FixOk", (IsFixOk() || isForceFix) && settledTop);
    const engine::AnimatorStateInfo state = a->GetCurrentAnimatorStateInfo(0);
    // The tube is at rest when it is empty in its normal state or has reached the completed state.
    // This is worked out anew each step and overrides SetActOver.
    if (state.IsName("ContainerNormal") && IsEmpty())
        actOver = true;
    else
        actOver = state.IsName("ContainerFixed");
}
