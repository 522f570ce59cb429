/*
 * Keeps a popup's close button locked for a set time: Show arms a timer and disables the button,
 * then a coroutine ticks the timer each frame, redraws the ring and the digits, and enables the
 * button once nothing is left. The timer outlives the coroutine, so OnDisable can stop the
 * coroutine and OnEnable can carry on from the seconds left.
 */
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
    const double left = countDown_.Left();
    // Rounded up, so 4.2 s left reads 5 and 0 appears only once the time is used up.
    if (Text* t = countDownText.Get()) t->SetText(std::to_string(static_cast<long long>(std::ceil(left))));
}

void IAPPopupCloseButton::Show(float countDownSec) {
    // Written as a negation so that NaN, like 0 or less, unlocks the button.
    if (!(countDownSec > 0)) {
        if (Button* b = closeButton.Get()) b->SetInteractable(true);
        if (GameObject* cd = countDownObj.Get()) cd->SetActive(false);
        StopCountDown();
        countDown_.Stop();
        return;
    }
    countDown_.Start(countDownSec);
    if (Button* b = closeButton.Get()) b->SetInteractable(false);
    if (GameObject* cd = countDownObj.Get()) cd->SetActive(true);
    if (Image* ring = countDownCircleImage.Get()) ring->SetFillAmount(1);
    WriteSeconds();
    StartCountDown();
}

void IAPPopupCloseButton::OnEnable() {
    // A countdown that is not over (running, or run out in a frame that did not get to unlock
    // the button) goes on.
    if (!countDown_.Idle() && !countDown) StartCountDown();
}

void IAPPopupCloseButton::StartCountDown() {
    StopCountDown();
    // On an inactive object only the timer stays armed; OnEnable starts the coroutine later.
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
        if (!(countDown_.Left() > 0)) {
            if (Button* b = closeButton.Get()) b->SetInteractable(true);
            if (GameObject* cd = countDownObj.Get()) cd->SetActive(false);
            countDown_.Stop();
            // Cleared by hand, so IsCountingDown turns false once the coroutine is over.
            countDown.Reset();
            co_return;
        }
        countDown_.Tick(Time::deltaTime());
        if (Image* ring = countDownCircleImage.Get()) ring->SetFillAmount(static_cast<float>(1 - countDown_.Progress()));
        WriteSeconds();
        co_await NextFrame{};
    }
}
