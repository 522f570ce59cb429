#pragma once
// SceneSplashManager: the splash scene.  Sets the frame rate to 60 at creation; from its first
// frame fades both logos in (after 0.1 s, over 0.4 s), holds them 1 s, fades them out over 0.5 s,
// and on the next frame loads the play scene "01-ScenesPlay".  Disabling it stops the fade.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Image.h"

class SceneSplashManager : public engine::Component {
public:
    static constexpr float Delay = 0.1f;
    static constexpr float FadeInDuration = 0.4f;
    static constexpr float DisplayDuration = 1.f;
    static constexpr float FadeOutDuration = 0.5f;
    static constexpr const char* PLAY_SCENE = "01-ScenesPlay";

    engine::Ref<engine::Image> gameLogoImage;
    engine::Ref<engine::Image> publisherLogoImage;

    void PlayLogoFadeAnim();
    void StopLogoFadeAnim();
    engine::Routine LogoFade();

protected:
    void Awake() override;
    void Start() override;
    void OnDisable() override;

private:
    void SetLogoAlpha(float alpha);
    engine::RoutineHandle fadeRoutine;
};
