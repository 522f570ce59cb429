#pragma once
// AdventurePuzzleMapCtrl: one stage's puzzle card (3x3, 4x4 or 5x5 pieces) and its lock.
//
// A card is finished (every piece shows the picture without outlines), in progress (won pieces
// show the picture, one piece not yet won is chosen: the chosen one, else the first not won) or
// locked.  Only a card that was shown locked animates its lock away when its stage begins: the
// lock fades out while growing to twice its size over 0.5 s.  Only an unselected piece of the
// current stage reacts to a tap: it becomes the chosen one.
#include <memory>
#include <vector>

#include "Scripts/AdventureDataManager.h"
#include "Scripts/AdventurePuzzlePieceCtrl.h"
#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/ui/UI.h"

class AdventurePuzzleMapCtrl : public engine::Component {
public:
    static inline const engine::Color LockColor{1, 1, 1, 1};
    static inline const engine::Color UnlockColor{1, 1, 1, 0};
    static inline const engine::Vector3 LockScale{1, 1, 1};
    static inline const engine::Vector3 UnlockScale{2, 2, 2};

    std::vector<engine::Ref<AdventurePuzzlePieceCtrl>> puzzlePicecList;
    engine::Ref<engine::Image> lockImage;
    bool isLocked = false;

    void Init(engine::Vector3 localPosition, std::shared_ptr<const AdventurePicture> imageSprite,
              const std::vector<AdventureDataManager::AdventureReward>& rewardList);
    void SetPuzzleLocked();
    void SetPuzzleFinished();
    void SetPuzzleInProgress(const std::vector<int>& unlockedList);
    void OnPuzzlePieceClicked(AdventurePuzzlePieceCtrl* pieceCtrl);
    void SetLockState(bool locked);
    void PlayUnlockAnim();
    void StopUnlockAnim();

protected:
    void OnDisable() override { StopUnlockAnim(); }

private:
    engine::Routine UnlockAnim(float duration);
    engine::RoutineHandle unlockAnim;
};
