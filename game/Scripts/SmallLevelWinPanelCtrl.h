#pragma once
// SmallLevelWinPanelCtrl: the level-win panel of classic and challenge levels.  Interim: the
// coin reward, its multiplier and the star animation are not built yet.  The panel shows the
// level just won and its Next button starts the mode's next level.
#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

class SmallLevelWinPanelCtrl : public engine::Component {
public:
    engine::Ref<engine::Button> nextPureButton;
    engine::Ref<engine::Text> levelText;

    void NextLevel();

    void Awake() override;
    void OnEnable() override;
};
