/*
 * Builds the trophy room's cards each time the room is enabled and destroys them when it is
 * disabled. The saved tables are flattened into one sorted list, the pager is told how many pages
 * that needs, and each card is created under the pager's content and placed by its index in the
 * list. The exit button only switches the room off, which leaves the clean-up to OnDisable.
 */
#include "Scripts/TrophyRoomCtrl.h"

#include <algorithm>

#include "Scripts/AudioManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/ShareCtrl.h"

void TrophyCardCtrl::Init(engine::Vector3 localPosition, const Info& i) {
    info = i;
    transform()->SetLocalPosition(localPosition);
    transform()->SetLocalScale({1, 1, 1});
    if (engine::Text* t = dateText.Get()) t->SetText(i.CollectedTime.ToString(COLLECTED_DATE_FORMAT));
    if (engine::Text* t = modeText.Get()) t->SetText(i.Type == TrophyDataManager::Type::CHALLENGE ? "Adventure" : "Classic");
    if (TrophyCtrl* trophy = trophyCtrl.Get()) {
        trophy->Init(i.Type, TROPHY_SIZE, false);
        trophy->SetInfo(i.TrophyInfo);
        trophy->SetStateDirect(TrophyDataManager::State::COLLECTED);
    }
}

std::vector<TrophyCardCtrl::Info> TrophyRoomCtrl::CollectCardInfos() {
    DataManager& data = DataManager::Instance();
    std::vector<TrophyCardCtrl::Info> out;
    // The rank is counted while walking one table and starts at 0 for each, so the later sort
    // cannot change a trophy's stars. The third classic entry gets index 2 and thus three stars of
    // the first colour.
    auto add = [&out](TrophyDataManager::Type type, const DataManager::IntTimeDict& dict) {
        int index = 0;
        for (const auto& [key, time] : dict) out.push_back({type, {index++, key}, time});
    };
    add(TrophyDataManager::Type::CHALLENGE, data.ChallengeTrophyDict());
    add(TrophyDataManager::Type::CLASSIC, data.ClassicTrophyDict());
    // Entries equal in both time and number keep the order they were added in, so the challenge
    // one comes before the classic one.
    std::stable_sort(out.begin(), out.end(), [](const TrophyCardCtrl::Info& a, const TrophyCardCtrl::Info& b) {
        if (a.CollectedTime != b.CollectedTime) return a.CollectedTime < b.CollectedTime;
        return a.TrophyInfo.Key < b.TrophyInfo.Key;
    });
    return out;
}

// On a page 750 wide, card 13 is page 1, slot 4, so column 1 and row 1. Its x is 750 + 145 + 230 =
// 1125, the middle of the second page, and its y is -173 - 346 = -519. Centring uses two steps of
// 230 because three columns have two gaps between their centres.
engine::Vector2 TrophyRoomCtrl::CardPosition(int i, float pageWidth) {
    const CardArrange a = TROPHY_CARD_ARRANGE;
    const int page = i / a.numPerPage, slot = i % a.numPerPage;
    const int column = slot % a.numPerCol, row = slot / a.numPerCol;
    const float across = TROPHY_CARD_RECT_SIZE.x + a.horizontalDis;  // 230
    const float down = TROPHY_CARD_RECT_SIZE.y + a.verticalDis;      // 346
    return {pageWidth * static_cast<float>(page) + (pageWidth - 2 * across) / 2 + across * static_cast<float>(column),
            -down / 2 - down * static_cast<float>(row)};
}

void TrophyRoomCtrl::Awake() {
    if (engine::Button* b = exitButton.Get()) b->onClick.Add(this, &TrophyRoomCtrl::OnExitClicked);
    if (engine::Button* b = shareButton.Get()) b->onClick.Add(this, &TrophyRoomCtrl::OnShareClicked);
}

void TrophyRoomCtrl::OnEnable() {
    const std::vector<TrophyCardCtrl::Info> infos = CollectCardInfos();
    ScrollCtrl_TrophyRoom* pager = trophyRoomScrollCtrl.Get();
    // Without a pager or a card template the room opens with no cards.
    if (!pager || !trophyCardTemplate) return;
    // The page count rounds up, so 9 cards need one page and 10 need two; no cards give 0. It is
    // set before any card is placed.
    pager->Init(PageCount(static_cast<int>(infos.size())));
    engine::RectTransform* content = pager->GetContentTransform();
    const engine::RectTransform* own = pager->gameObject()->GetComponent<engine::RectTransform>();
    // CardPosition measures pages by the pager's own width; with a width of 0 the cards of all
    // pages would share the same columns.
    const float width = own ? own->rect().width : 0.f;
    for (size_t i = 0; i < infos.size(); ++i) {
        TrophyCardCtrl* card = engine::Instantiate<TrophyCardCtrl>(trophyCardTemplate, content ? content->gameObject() : gameObject());
        if (!card) return;
        const engine::Vector2 p = CardPosition(static_cast<int>(i), width);
        card->Init({p.x, p.y, 0}, infos[i]);
        cardList.emplace_back(card);
    }
}

void TrophyRoomCtrl::OnDisable() {
    // The check skips cards that were destroyed by other means; clearing the list lets the next
    // OnEnable start from nothing.
    for (const auto& card : cardList)
        if (card) engine::Destroy(card->gameObject());
    cardList.clear();
}

void TrophyRoomCtrl::OnExitClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    gameObject()->SetActive(false);
}

void TrophyRoomCtrl::OnShareClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    ShareCtrl::ShareGame("TrophyRoom");
}
