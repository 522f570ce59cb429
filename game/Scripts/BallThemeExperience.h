#pragma once
// BallThemeExperience: the per-level trial skins. The editor list pairs a level with a theme index;
// at creation it becomes a table from level to theme, where the first entry for a level wins.
//
//   int theme = BallThemeExperience::Instance()->GetExpIndex(level);   // -1: no trial skin
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

class BallThemeExperience : public engine::Component {
public:
    struct ExperienceInfo {
        int level = 0;
        int ballThemeIndex = 0;
    };

    static BallThemeExperience* Instance() { return instance_.Get(); }

    std::vector<ExperienceInfo> expInfoList;  // editor list, read at creation

    // The trial theme of `level`, or -1 when the level has none.
    int GetExpIndex(int level) const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static inline engine::Ref<BallThemeExperience> instance_;
    std::unordered_map<int, int> table_;
};
