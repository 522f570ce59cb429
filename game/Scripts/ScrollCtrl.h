#pragma once
// A horizontal pager over a scroll view: a swipe of more than 0.3 of a page turns to the
// neighbouring page and the view snaps to whole pages in 0.2 s.  Three variants add a page
// indicator: tappable dots (adventure maps, theme picker) or arrows with a page number (trophy room).
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

class ScrollCtrl : public engine::Component, public engine::IBeginDragHandler, public engine::IEndDragHandler {
public:
    // The snap advances by 5 times the frame time, so it lasts 0.2 s.
    static constexpr float MOVE_SPEED = 5;
    // A swipe of this share of the page spacing turns the page.
    static constexpr float MIN_FLIP_DIS = 0.3f;

    engine::Ref<engine::ScrollRect> scrollRect;
    engine::Ref<engine::RectTransform> rectTrans;
    engine::Ref<engine::RectTransform> contentRectTrans;
    int pageNum = 1;
    int pageIndex = 0;
    // Spacing of page centres in normalized scroll position (0 with fewer than two pages).
    float interHorizontalDis = 0;
    std::vector<float> centerHorizontals{0.f};
    bool isDraging = false;
    bool needAlign = false;
    float moveTime = 0;
    float moveStartHorizontal = 0;

    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
    // Lays the pager out for `pageNum` pages (fewer than 0 count as 0) and shows page 0.
    virtual void Init(int pageNum);
    virtual void InitPageUI(int /*pageNum*/) {}
    virtual void RefreshPageUI(int /*pageIndex*/) {}
    virtual void RegistUIEvent() {}

    // The normalized horizontal scroll position now.
    float CurrentHorizontal() const;

    void Awake() override;
    void Update() override;

protected:
    // Finds the scroll view, the own rectangle and "Viewport/Content" when not yet known.
    void FindParts();
    // Turns to a page with the snap animation (the caller has checked the index).
    void TurnTo(int index);
    void StartAlign();
    // Ends a snap under way where it stands (a drag, a jump to a page, a new layout).
    void StopAlign();
    bool CanTurnTo(int index) const { return pageNum > 1 && index >= 0 && index < pageNum && index != pageIndex; }

    // Shared by the dot indicators.
    void RegistDots(const std::vector<engine::Ref<engine::GameObject>>& dots);
    void InitDots(const std::vector<engine::Ref<engine::GameObject>>& dots, int n);
    void RefreshDots(const std::vector<engine::Ref<engine::GameObject>>& dots, int current);
    void OnDotClicked(int index);

private:
    engine::RoutineHandle align_;
};

// Adventure maps: one tappable dot per page.
class ScrollCtrl_Adventure : public ScrollCtrl {
public:
    std::vector<engine::Ref<engine::GameObject>> indexImgObj;

    // Shows the page at once / turns to it with the snap; an index outside the pages or the
    // current page is ignored.
    void SetPage(int index);
    void MoveToPage(int index);
    engine::RectTransform* GetContentTransform();
    engine::RectTransform* GetRectTrans();

    void InitPageUI(int pageNum) override;
    void RefreshPageUI(int pageIndex) override;
    void RegistUIEvent() override;
};

// Theme picker: one tappable dot per page.
class ScrollCtrl_Theme : public ScrollCtrl {
public:
    std::vector<engine::Ref<engine::GameObject>> indexImgObj;

    void InitPageUI(int pageNum) override;
    void RefreshPageUI(int pageIndex) override;
    void RegistUIEvent() override;
};

// Trophy room: previous and next arrows and the page number.
class ScrollCtrl_TrophyRoom : public ScrollCtrl {
public:
    engine::Ref<engine::Button> previousPageButton;
    engine::Ref<engine::Button> nextPageButton;
    engine::Ref<engine::Text> pageText;

    void OnPreviousPageButtonClicked();
    void OnNextPageButtonClicked();
    engine::RectTransform* GetContentTransform();

    void RefreshPageUI(int pageIndex) override;
    void RegistUIEvent() override;
};
