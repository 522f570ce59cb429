/*
 * Copies the editor list into a hash table at Awake, so GetExpIndex answers -1 before that and
 * ignores later changes to the list.
 */
#include "Scripts/BallThemeExperience.h"

void BallThemeExperience::Awake() {
    instance_ = this;
    table_.clear();
    for (const ExperienceInfo& info : expInfoList) table_.try_emplace(info.level, info.ballThemeIndex);
}

void BallThemeExperience::OnDestroy() {
    if (instance_.Get() == this) instance_ = nullptr;
}

int BallThemeExperience::GetExpIndex(int level) const {
    const auto it = table_.find(level);
    return it == table_.end() ? -1 : it->second;
}
