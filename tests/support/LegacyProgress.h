#pragma once
// An earlier version's progress as the migration finds it: plain keys of the plain store.
//
//   WriteLegacyProgress();   // then the first DataManager migrates it into the obscured store
#include "engine/PlayerPrefs.h"

// The plain keys earlier versions kept the player's progress under.
inline constexpr const char* kLegacyKeys[] = {"GameLevel", "ChallengeCurrentLevel", "ChallengeTopLevel", "Diamond",
                                              "remind",    "add",                   "back",              "IsNonConsumableItemUnlocked"};

// Classic level 41 (42 once migrated: the key counted from 0), challenge level 6 of top 9, 750
// coins, 4 hints, 2 extra tubes, 3 undos and the no-ads unlock; set, not saved.
inline void WriteLegacyProgress() {
    engine::PlayerPrefs::SetInt("GameLevel", 41);
    engine::PlayerPrefs::SetInt("ChallengeCurrentLevel", 6);
    engine::PlayerPrefs::SetInt("ChallengeTopLevel", 9);
    engine::PlayerPrefs::SetInt("Diamond", 750);
    engine::PlayerPrefs::SetInt("remind", 4);
    engine::PlayerPrefs::SetInt("add", 2);
    engine::PlayerPrefs::SetInt("back", 3);
    engine::PlayerPrefs::SetInt("IsNonConsumableItemUnlocked", 1);
}
