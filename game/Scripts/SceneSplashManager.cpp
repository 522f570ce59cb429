#include "Scripts/SceneSplashManager.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/ui/CanvasGroup.h"

void SceneSplashManager::Awake() { engine::Application::SetTargetFrameRate(60); }

void SceneSplashManager::Start() {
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
    StopLogoFadeAnim();
    fadeRoutine = StartCoroutine(LogoFade());
}

void SceneSplashManager::StopLogoFadeAnim() {
    if (fadeRoutine) StopCoroutine(fadeRoutine);
    fadeRoutine = {};
}

engine::Routine SceneSplashManager::LogoFade() {
    co_await engine::WaitForSeconds{Delay};
    for (float progress = 0;;) {
        progress += engine::Time::deltaTime() / FadeInDuration;
        if (progress >= 1) {
            SetLogoAlpha(1);
            break;
        }
        SetLogoAlpha(engine::Mathf::Clamp01(progress));
        co_await engine::NextFrame{};
    }
    co_await engine::WaitForSeconds{DisplayDuration};
    for (float progress = 0;;) {
        progress += engine::Time::deltaTime() / FadeOutDuration;
        if (progress >= 1) {
            SetLogoAlpha(0);
            break;
        }
        SetLogoAlpha(engine::Mathf::Clamp01(1 - progress));
        co_await engine::NextFrame{};
    }
    co_await engine::NextFrame{};
    engine::SceneManager::LoadScene(PLAY_SCENE);
}
