#pragma once
// TrophyRoomCtrl: the trophy room, the collected trophies as cards over pages of nine (three rows of
// three).  Built when the room is switched on from the saved trophy tables (challenge first, then
// classic; each entry's rank is its place in its own table), sorted by collection time and then
// by number; destroyed when it is switched off.  Nothing in the game writes those tables.
//
// TrophyCardCtrl: one card: its trophy (scale 0.76, collected, not clickable), the date
// "yyyy/MM/dd" and the mode ("Adventure" for challenge trophies, "Classic" for classic ones).
#include <vector>

#include "Scripts/ScrollCtrl.h"
#include "Scripts/TrophyCtrl.h"
#include "Scripts/TrophyDataManager.h"
#include "engine/Component.h"
#include "engine/DateTime.h"
#include "engine/GameObject.h"
#include "engine/Math.h"

class TrophyCardCtrl : public engine::Component {
public:
    static constexpr float TROPHY_SIZE = 0.76f;
    static constexpr const char* COLLECTED_DATE_FORMAT = "yyyy/MM/dd";
    struct Info {
        TrophyDataManager::Type Type = TrophyDataManager::Type::CLASSIC;
        TrophyDataManager::TrophyInfo TrophyInfo;
        engine::DateTime CollectedTime;
    };

    // Handed over by the builder.
    engine::Ref<TrophyCtrl> trophyCtrl;
    engine::Ref<engine::Text> dateText;
    engine::Ref<engine::Text> modeText;
    Info info;

    void Init(engine::Vector3 localPosition, const Info& i);
};

class TrophyRoomCtrl : public engine::Component {
public:
    struct CardArrange {
        int numPerPage;
        int numPerCol;  // cards per row
        float horizontalDis;
        float verticalDis;
    };
    static constexpr CardArrange TROPHY_CARD_ARRANGE{9, 3, 30, 60};
    static constexpr engine::Vector2 TROPHY_CARD_RECT_SIZE{200, 286};

    engine::Ref<engine::Button> exitButton;
    engine::Ref<engine::Button> shareButton;
    engine::Ref<ScrollCtrl_TrophyRoom> trophyRoomScrollCtrl;
    engine::Prefab trophyCardTemplate;
    std::vector<engine::Ref<TrophyCardCtrl>> cardList;

    // The cards the saved tables give, in the order they are shown.
    static std::vector<TrophyCardCtrl::Info> CollectCardInfos();
    // Card i's place on a pager `pageWidth` wide.
    static engine::Vector2 CardPosition(int i, float pageWidth);
    static int PageCount(int cards) { return (cards + TROPHY_CARD_ARRANGE.numPerPage - 1) / TROPHY_CARD_ARRANGE.numPerPage; }

    void OnExitClicked();
    void OnShareClicked();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};
