/*
 * Paints one stage's card by giving each piece a state and keeping the lock image in step. The
 * chosen piece is held in AdventureDataManager, so a single choice is shared by the cards; a tap
 * moves it, and an in-progress repaint fills it when it is empty.
 */
#include "Scripts/AdventurePuzzleMapCtrl.h"

#include <algorithm>

#include "Scripts/AudioManager.h"
#include "Scripts/CoroutineHelper.h"
#include "engine/GameObject.h"

using State = AdventurePuzzlePieceCtrl::State;

void AdventurePuzzleMapCtrl::Init(engine::Vector3 localPosition, std::shared_ptr<const AdventurePicture> imageSprite,
                                  const std::vector<AdventureDataManager::AdventureReward>& /*rewardList*/) {
    transform()->SetLocalPosition(localPosition);
    engine::Ref<AdventurePuzzleMapCtrl> self(this);
    int n = 1;
    for (auto& piece : puzzlePicecList) {
        if (AdventurePuzzlePieceCtrl* p = piece.Get())
            p->Init(n, imageSprite, [self](AdventurePuzzlePieceCtrl* tapped) {
                if (AdventurePuzzleMapCtrl* m = self.Get()) m->OnPuzzlePieceClicked(tapped);
            });
        // Counts empty slots too, so a piece's number follows its place in the list.
        ++n;
    }
}

void AdventurePuzzleMapCtrl::SetPuzzleLocked() {
    for (auto& piece : puzzlePicecList)
        if (AdventurePuzzlePieceCtrl* p = piece.Get()) p->SetState(State::LOCKED);
    SetLockState(true);
}

void AdventurePuzzleMapCtrl::SetPuzzleFinished() {
    for (auto& piece : puzzlePicecList)
        if (AdventurePuzzlePieceCtrl* p = piece.Get()) p->SetState(State::UNLOCKED_ALL);
    SetLockState(false);
}

// Won pieces are marked first; among the rest an existing choice is kept, otherwise the first
// becomes the choice. If pieces 1, 2 and 4 are won and nothing is chosen, piece 3 is selected and
// the later ones stay unselected.
void AdventurePuzzleMapCtrl::SetPuzzleInProgress(const std::vector<int>& unlockedList) {
    AdventureDataManager& adv = AdventureDataManager::Instance();
    for (auto& piece : puzzlePicecList) {
        AdventurePuzzlePieceCtrl* p = piece.Get();
        if (!p) continue;
        if (std::find(unlockedList.begin(), unlockedList.end(), p->SubLevel()) != unlockedList.end()) {
            p->SetState(State::UNLOCKED_PARTIAL);
        } else if (!adv.SelectAdventurePuzzlePieceCtrl()) {
            adv.SetSelectAdventurePuzzlePieceCtrl(p);
            p->SetState(State::LOCKING_SELECTED);
        } else {
            p->SetState(adv.SelectAdventurePuzzlePieceCtrl() == p ? State::LOCKING_SELECTED : State::LOCKING_UNSELECTED);
        }
    }
    SetLockState(false);
}

void AdventurePuzzleMapCtrl::OnPuzzlePieceClicked(AdventurePuzzlePieceCtrl* pieceCtrl) {
    // Won, locked and already chosen pieces ignore taps.
    if (!pieceCtrl || pieceCtrl->PieceState() != State::LOCKING_UNSELECTED) return;
    AudioManager::Instance().PlayAudioButtonPress();
    AdventureDataManager& adv = AdventureDataManager::Instance();
    // The earlier choice is released before the new one is stored, so two pieces don't both look
    // selected.
    if (AdventurePuzzlePieceCtrl* before = adv.SelectAdventurePuzzlePieceCtrl()) before->SetState(State::LOCKING_UNSELECTED);
    adv.SetSelectAdventurePuzzlePieceCtrl(pieceCtrl);
    pieceCtrl->SetState(State::LOCKING_SELECTED);
}

void AdventurePuzzleMapCtrl::SetLockState(bool locked) {
    // An unchanged state returns early, so repainting an open card doesn't replay the unlock
    // animation.
    if (locked == isLocked) return;
    isLocked = locked;
    StopUnlockAnim();
    if (locked) {
        if (engine::Image* lock = lockImage.Get()) {
            lock->SetColor(LockColor);
            lock->transform()->SetLocalScale(LockScale);
        }
    } else {
        PlayUnlockAnim();
    }
}

void AdventurePuzzleMapCtrl::PlayUnlockAnim() {
    StopUnlockAnim();
    // An inactive card skips the coroutine and takes the final look at once.
    if (gameObject()->activeInHierarchy()) unlockAnim = StartCoroutine(UnlockAnim(0.5f));
    else if (engine::Image* lock = lockImage.Get()) {
        lock->SetColor(UnlockColor);
        lock->transform()->SetLocalScale(UnlockScale);
    }
}

void AdventurePuzzleMapCtrl::StopUnlockAnim() {
    // Ends a fade in progress, so it can't overwrite the look set next.
    if (unlockAnim.IsRunning()) StopCoroutine(unlockAnim);
    unlockAnim = {};
}

engine::Routine AdventurePuzzleMapCtrl::UnlockAnim(float duration) {
    if (!lockImage) co_return;
    std::function<void(float)> step = [this](float t) {
        if (engine::Image* lock = lockImage.Get()) {
            // Colour stays white while alpha and scale move together; at t = 0.5 both are halfway
            // between their locked and unlocked values.
            lock->SetColor({1, 1, 1, LockColor.a + (UnlockColor.a - LockColor.a) * t});
            lock->transform()->SetLocalScale(LockScale + (UnlockScale - LockScale) * t);
        }
    };
    co_await CoroutineHelper::Tween(duration, CoroutineHelper::EaseLinear, std::move(step), {.startNow = true});
}
