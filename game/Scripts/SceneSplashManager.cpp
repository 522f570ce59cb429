/*
 * Runs the splash as one coroutine that moves both logos through a shared alpha and then loads the
 * play scene, with its handle kept so that a replay or a disable can end it early.
 */
#include "Scripts/SceneSplashManager.h"

#include "Scripts/CoroutineHelper.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/ui/CanvasGroup.h"

void SceneSplashManager::Awake() { engine::Application::SetTargetFrameRate(60); }

void SceneSplashManager::Start() {
    // The routine waits before its first fade step, so without this the logos would show at their
    // scene alpha during that wait.
    SetLogoAlpha(0);
    PlayLogoFadeAnim();
}

void SceneSplashManager::OnDisable() { StopLogoFadeAnim(); }

void SceneSplashManager::SetLogoAlpha(float alpha) {
    const engine::Color c(1, 1, 1, alpha);
    // A logo drawn from several pieces fades them together through its canvas group.
    for (engine::Image* img : {gameLogoImage.Get(), publisherLogoImage.Get()}) {
        if (!img) continue;
        img->SetColor(c);
        if (auto* group = img->GetComponent<engine::CanvasGroup>()) group->SetAlpha(alpha);
    }
}

void SceneSplashManager::PlayLogoFadeAnim() {
    // Ends a run still under way, so that two routines never write the alpha in turn or each load
    // the scene.
    StopLogoFadeAnim();
    fadeRoutine = StartCoroutine(LogoFade());
}

void SceneSplashManager::StopLogoFadeAnim() {
    if (fadeRoutine) StopCoroutine(fadeRoutine);
    fadeRoutine = {};
}

engine::Routine SceneSplashManager::LogoFade() {
    // The fades are made outside the co_await expressions: GCC 12 mishandles temporaries there.
    engine::Routine fadeIn = CoroutineHelper::Tween(FadeInDuration, CoroutineHelper::EaseLinear, [this](float e) { SetLogoAlpha(e); });
    engine::Routine fadeOut =
        CoroutineHelper::Tween(FadeOutDuration, CoroutineHelper::EaseLinear, [this](float e) { SetLogoAlpha(1 - e); });
    co_await engine::WaitForSeconds{Delay};
    co_await fadeIn;
    co_await engine::WaitForSeconds{DisplayDuration};
    co_await fadeOut;
    co_await engine::NextFrame{};
    // Reached only when the routine runs to its end; once StopLogoFadeAnim has stopped it, this
    // run loads nothing.
    engine::SceneManager::LoadScene(PLAY_SCENE);
}
