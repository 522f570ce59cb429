#include "Scripts/IAPPopupCloseButton.h"

#include <cmath>
#include <string>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

using namespace engine;

void IAPPopupCloseButton::Init(std::function<void()> onClick) {
    closeButton = gameObject()->GetComponent<Button>();
    if (!closeButton || !countDownObj || !countDownCircleImage || !countDownText)
        Debug::LogError("IAPPopupCloseButton: missing button or countdown child under " + gameObject()->name());
    if (Button* b = closeButton.Get(); b && onClick) b->onClick.AddFor(this, std::move(onClick));
}

void IAPPopupCloseButton::WriteSeconds() {
    // A negative time left counts as 0.
    const float left = countDownLeftSec > 0 ? countDownLeftSec : 0;
    if (Text* t = countDownText.Get()) t->SetText(std::to_string(static_cast<long long>(std::ceil(left))));
}

void IAPPopupCloseButton::Show(float countDownSec) {
    if (!(countDownSec > 0)) {
        if (Button* b = closeButton.Get()) b->SetInteractable(true);
        if (GameObject* cd = countDownObj.Get()) cd->SetActive(false);
        StopCountDown();
        return;
    }
    countDownTotalSec = countDownSec;
    countDownLeftSec = countDownSec;
    if (Button* b = closeButton.Get()) b->SetInteractable(false);
    if (GameObject* cd = countDownObj.Get()) cd->SetActive(true);
    if (Image* ring = countDownCircleImage.Get()) ring->SetFillAmount(1);
    WriteSeconds();
    StartCountDown();
}

void IAPPopupCloseButton::StartCountDown() {
    StopCountDown();
    if (!gameObject()->activeInHierarchy()) return;
    countDown = StartCoroutine(CountDown());
}

void IAPPopupCloseButton::StopCountDown() {
    if (countDown) StopCoroutine(countDown);
    countDown.Reset();
}

Routine IAPPopupCloseButton::CountDown() {
    // The first step runs in the frame after Show.
    co_await NextFrame{};
    while (true) {
        if (countDownLeftSec <= 0) {
            if (Button* b = closeButton.Get()) b->SetInteractable(true);
            if (GameObject* cd = countDownObj.Get()) cd->SetActive(false);
            countDown.Reset();
            co_return;
        }
        countDownLeftSec -= Time::deltaTime();
        if (Image* ring = countDownCircleImage.Get())
            ring->SetFillAmount(countDownTotalSec > 0 ? countDownLeftSec / countDownTotalSec : 0);
        WriteSeconds();
        co_await NextFrame{};
    }
}
