/*
 * Snaps a scroll view to whole pages. Init computes the page centres; a swipe, a dot or an arrow
 * then picks pageIndex and sets needAlign, and Update starts the tween that carries the view to
 * that page's centre. The variants supply their indicators through virtual hooks: RegistUIEvent at
 * Awake, InitPageUI for a new layout, RefreshPageUI when the page is set. Init comes before any
 * paging, since pageNum starts at 1 and CanTurnTo refuses every index until there are two pages.
 */
#include "Scripts/ScrollCtrl.h"

#include <cmath>
#include <string>

#include "Scripts/CoroutineHelper.h"
#include "engine/Debug.h"
#include "engine/Math.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"

using engine::Mathf;

namespace {
constexpr float kDotSpacing = 60;
const engine::Color kDotCurrent{1, 1, 1, 1};
const engine::Color kDotOther{0.5f, 0.5f, 0.5f, 1};
}  // namespace

// ================================================================ ScrollCtrl

void ScrollCtrl::Awake() { RegistUIEvent(); }

// Fills only the references that are still empty, so editor-set ones are kept and repeated calls
// are harmless.
void ScrollCtrl::FindParts() {
    if (!scrollRect) scrollRect = GetComponent<engine::ScrollRect>();
    if (!rectTrans) rectTrans = dynamic_cast<engine::RectTransform*>(transform());
    // The pages lie in the scroll rect's own content.
    if (!contentRectTrans)
        if (engine::ScrollRect* s = scrollRect.Get()) contentRectTrans = s->content();
}

float ScrollCtrl::CurrentHorizontal() const {
    engine::ScrollRect* s = scrollRect.Get();
    return s ? s->horizontalNormalizedPosition() : 0.f;
}

void ScrollCtrl::Init(int pages) {
    FindParts();
    if (pages < 0) {
        engine::Debug::LogWarning("ScrollCtrl: " + std::to_string(pages) + " pages asked for; none laid out");
        pages = 0;
    }
    // Set before the hooks below, because the trophy room's RefreshPageUI compares the current
    // page with it.
    pageNum = pages;
    // With fewer than two pages there is no spacing to divide by: one centre at 0.
    interHorizontalDis = pageNum > 1 ? 1.f / static_cast<float>(pageNum - 1) : 0.f;
    centerHorizontals.clear();
    // Normalized positions run from 0 at the first page to 1 at the last: four pages give a
    // spacing of 1/3 and centres 0, 1/3, 2/3 and 1.
    for (int i = 0; i < pageNum; ++i) centerHorizontals.push_back(static_cast<float>(i) * interHorizontalDis);
    if (centerHorizontals.empty()) centerHorizontals.push_back(0.f);

    // The content is one own width per page, so four pages in a 500 wide pager make it 2000 wide.
    // It is sized before the position is set, since a normalized position depends on the content's
    // width.
    if (engine::RectTransform* content = contentRectTrans.Get())
        if (engine::RectTransform* own = rectTrans.Get())
            content->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal,
                                               own->rect().width * static_cast<float>(pageNum));

    pageIndex = 0;
    // A tween left running would go on writing the position over the reset below.
    StopAlign();
    needAlign = false;
    isDraging = false;
    if (engine::ScrollRect* s = scrollRect.Get()) {
        s->StopMovement();
        s->SetHorizontalNormalizedPosition(centerHorizontals[0]);
    }
    InitPageUI(pageNum);
    RefreshPageUI(0);
}

void ScrollCtrl::OnBeginDrag(engine::PointerEventData& /*e*/) {
    StopAlign();
    // needAlign may still be set from an interrupted snap; this flag keeps Update from restarting
    // it under the finger.
    isDraging = true;
}

void ScrollCtrl::OnEndDrag(engine::PointerEventData& /*e*/) {
    const float pos = CurrentHorizontal();
    if (pageNum > 1) {
        // A view pulled past either end counts as standing at that end.
        const float p = Mathf::Clamp01(pos);
        for (int i = 0; i < pageNum; ++i) {
            if (i == pageIndex) continue;
            // A page is taken once the view is within 0.7 of a spacing of its centre, that is, 0.3
            // of the way there. With four pages, on page 1 (centre 0.333), the limit is 0.233:
            // release at 0.44 is 0.227 from page 2 and turns, release at 0.42 is 0.247 away and
            // falls back. If several pages qualify, the lowest index wins.
            if (std::fabs(centerHorizontals[i] - p) < (1.f - MIN_FLIP_DIS) * interHorizontalDis) {
                pageIndex = i;
                RefreshPageUI(pageIndex);
                break;
            }
        }
    }
    // Back to the (possibly new) page's centre; a single page snaps back to 0.
    StopAlign();
    // Uses the unclamped position, so the snap begins exactly where the view was released, even
    // beyond an end.
    moveStartHorizontal = pos;
    moveTime = 0;
    needAlign = true;
    isDraging = false;
}

void ScrollCtrl::StartAlign() {
    StopAlign();
    // Starting from the present position lets a turn asked for in the middle of a snap carry on
    // without a jump.
    moveStartHorizontal = CurrentHorizontal();
    moveTime = 0;
    needAlign = true;
}

void ScrollCtrl::TurnTo(int index) {
    pageIndex = index;
    RefreshPageUI(pageIndex);
    StartAlign();
}

// Leaves needAlign alone: a caller that wants the view to stay put must clear it too, or the next
// Update starts the snap again.
void ScrollCtrl::StopAlign() {
    StopCoroutine(align_);
    align_.Reset();
}

void ScrollCtrl::Update() {
    // The snap starts in the frame after it was asked for, with that frame's own step; one left
    // part-way (the pager was switched off) goes on from where it stood.
    if (isDraging || !needAlign || align_.IsRunning()) return;
    std::function<void(float)> move = [this](float p) {
        // Recording the progress is what lets a stopped tween be resumed, as it becomes the next
        // tween's starting value. For a snap from 0 to 1/3, progress 0.5 puts the view at 1/6.
        moveTime = p;
        if (p >= 1) needAlign = false;
        // The target is looked up at each step, and the clamp keeps the lookup inside the list,
        // which always holds at least one centre after Init.
        const int page = Mathf::Clamp(pageIndex, 0, static_cast<int>(centerHorizontals.size()) - 1);
        const float target = centerHorizontals[page];
        if (engine::ScrollRect* s = scrollRect.Get())
            s->SetHorizontalNormalizedPosition(moveStartHorizontal + (target - moveStartHorizontal) * p);
    };
    align_ = StartCoroutine(CoroutineHelper::Tween(1 / MOVE_SPEED, CoroutineHelper::EaseLinear, std::move(move), {.from = moveTime}));
}

// ---------------------------------------------------------------- dots

void ScrollCtrl::RegistDots(const std::vector<engine::Ref<engine::GameObject>>& dots) {
    for (size_t i = 0; i < dots.size(); ++i) {
        engine::GameObject* dot = dots[i].Get();
        if (!dot) continue;
        auto* trigger = dot->GetComponent<engine::EventTrigger>();
        if (!trigger) trigger = dot->AddComponent<engine::EventTrigger>();
        // Each handler captures its own copy of the slot number, which is also the page it opens;
        // empty slots are skipped without shifting the later ones.
        const int index = static_cast<int>(i);
        trigger->GetOrAddEntry(engine::EventTriggerType::PointerClick)
            .callback.AddFor(this, [this, index](engine::BaseEventData&) { OnDotClicked(index); }, dot);
    }
}

void ScrollCtrl::InitDots(const std::vector<engine::Ref<engine::GameObject>>& dots, int n) {
    if (n > static_cast<int>(dots.size()))
        engine::Debug::LogWarning("ScrollCtrl: " + std::to_string(n) + " pages but only " +
                                  std::to_string(dots.size()) + " page dots");
    for (size_t i = 0; i < dots.size(); ++i) {
        engine::GameObject* dot = dots[i].Get();
        if (!dot) continue;
        const bool shown = static_cast<int>(i) < n;
        dot->SetActive(shown);
        // Centres the row on its parent's origin: three dots stand at -60, 0 and 60, four at -90,
        // -30, 30 and 90.
        if (shown)
            dot->transform()->SetLocalPosition({(static_cast<float>(i) - static_cast<float>(n - 1) / 2.f) * kDotSpacing, 0, 0});
    }
}

void ScrollCtrl::RefreshDots(const std::vector<engine::Ref<engine::GameObject>>& dots, int current) {
    for (size_t i = 0; i < dots.size(); ++i) {
        engine::GameObject* dot = dots[i].Get();
        if (!dot) continue;
        if (auto* img = dot->GetComponent<engine::Image>())
            img->SetColor(static_cast<int>(i) == current ? kDotCurrent : kDotOther);
    }
}

void ScrollCtrl::OnDotClicked(int index) {
    // Also drops a tap on the current page's dot, which would otherwise restart the snap.
    if (!CanTurnTo(index)) return;
    TurnTo(index);
}

// ================================================================ ScrollCtrl_Adventure

void ScrollCtrl_Adventure::RegistUIEvent() { RegistDots(indexImgObj); }
void ScrollCtrl_Adventure::InitPageUI(int n) { InitDots(indexImgObj, n); }
void ScrollCtrl_Adventure::RefreshPageUI(int current) { RefreshDots(indexImgObj, current); }

void ScrollCtrl_Adventure::SetPage(int index) {
    if (!CanTurnTo(index)) return;
    pageIndex = index;
    StopAlign();
    // Without this the next Update would start a snap from an old start position and pull the view
    // away from the page just shown.
    needAlign = false;
    if (engine::ScrollRect* s = scrollRect.Get()) s->SetHorizontalNormalizedPosition(centerHorizontals[index]);
    RefreshPageUI(pageIndex);
}

void ScrollCtrl_Adventure::MoveToPage(int index) {
    if (!CanTurnTo(index)) return;
    TurnTo(index);
}

engine::RectTransform* ScrollCtrl_Adventure::GetContentTransform() {
    // Looks the parts up first, so the content can be asked for before Init has run.
    FindParts();
    return contentRectTrans.Get();
}

engine::RectTransform* ScrollCtrl_Adventure::GetRectTrans() {
    FindParts();
    return rectTrans.Get();
}

// ================================================================ ScrollCtrl_Theme

void ScrollCtrl_Theme::RegistUIEvent() { RegistDots(indexImgObj); }
void ScrollCtrl_Theme::InitPageUI(int n) { InitDots(indexImgObj, n); }
void ScrollCtrl_Theme::RefreshPageUI(int current) { RefreshDots(indexImgObj, current); }

// ================================================================ ScrollCtrl_TrophyRoom

void ScrollCtrl_TrophyRoom::RegistUIEvent() {
    if (engine::Button* b = previousPageButton.Get()) b->onClick.Add(this, &ScrollCtrl_TrophyRoom::OnPreviousPageButtonClicked);
    if (engine::Button* b = nextPageButton.Get()) b->onClick.Add(this, &ScrollCtrl_TrophyRoom::OnNextPageButtonClicked);
}

void ScrollCtrl_TrophyRoom::RefreshPageUI(int current) {
    // Pages count from 0 here and from 1 in the text: of five pages, page 0 reads "1" with
    // previous off, and page 4 reads "5" with next off. With a single page both arrows are off.
    if (engine::Button* b = previousPageButton.Get()) b->SetInteractable(current > 0);
    if (engine::Button* b = nextPageButton.Get()) b->SetInteractable(current < pageNum - 1);
    if (engine::Text* t = pageText.Get()) t->SetText(std::to_string(current + 1));
}

void ScrollCtrl_TrophyRoom::OnPreviousPageButtonClicked() {
    // Checks the range itself, so a turn before page 0 is refused whatever state the button is in.
    if (!CanTurnTo(pageIndex - 1)) return;
    TurnTo(pageIndex - 1);
}

void ScrollCtrl_TrophyRoom::OnNextPageButtonClicked() {
    if (!CanTurnTo(pageIndex + 1)) return;
    TurnTo(pageIndex + 1);
}

engine::RectTransform* ScrollCtrl_TrophyRoom::GetContentTransform() {
    FindParts();
    return contentRectTrans.Get();
}
