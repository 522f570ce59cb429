/*
 * Plays the one-shot sound effects and the vibration presets and sets the music volume, asking
 * DataManager for the player's settings on each call instead of keeping a copy. The PlayAudio
 * methods hand their clip to PlayEffect, which checks the sound setting for them, while the two
 * shake methods check the vibration setting themselves. OnSingletonAwake has to find the music
 * source before BackgroundMusicVolumeCheck can change anything.
 */
#include "Scripts/AudioManager.h"

#include "engine/GameObject.h"
#include "services/Haptics.h"

#include "Scripts/DataManager.h"

namespace {
// The player's settings.
bool SoundOn() { return DataManager::Instance().AudioEnable(); }
bool VibrationOn() { return DataManager::Instance().ShakeEnable(); }
}  // namespace

AudioManager::AudioManager() {
    PopBallAudio = engine::AudioClip::Create("PopBall", 0.25f);
    PushBallAudio = engine::AudioClip::Create("PushBall", 0.25f);
    LevelWinAudio = engine::AudioClip::Create("LevelWin", 2.0f);
    ButtonPressAudio = engine::AudioClip::Create("ButtonPress", 0.15f);
    ContainerFinishAudio = engine::AudioClip::Create("ContainerFinish", 0.8f);
    CoinCollectAudio = engine::AudioClip::Create("CoinCollect", 0.6f);
    ForcedAdRemoveAudio = engine::AudioClip::Create("ForcedAdRemove", 1.0f);
    IapPackagePurchaseAudio = engine::AudioClip::Create("IapPackagePurchase", 1.2f);
    IapPackageBoxOpenAudio = engine::AudioClip::Create("IapPackageBoxOpen", 0.9f);
    ReminderAudio = engine::AudioClip::Create("Reminder", 0.4f);
}

void AudioManager::OnSingletonAwake() { audioSource = GetComponent<engine::AudioSource>(); }

void AudioManager::Start() {
    // A duplicate manager returns here and leaves the music volume alone.
    if (isDuplicate()) return;
    // The music plays at the volume of the saved setting from the first frame on, not only once
    // the sound toggle has been pressed.
    BackgroundMusicVolumeCheck();
}

// The setting is read for each effect, so a toggle counts from the next call on. The clip plays at
// the manager's position, or at a default vector when it has no transform.
void AudioManager::PlayEffect(const std::shared_ptr<engine::AudioClip>& clip) {
    if (!SoundOn()) return;
    engine::Vector3 at = transform() ? transform()->position() : engine::Vector3{};
    engine::AudioSource::PlayClipAtPoint(clip, at, 1.f);
}

void AudioManager::PlayAudioBallPop() { PlayEffect(PopBallAudio); }
void AudioManager::PlayAudioBallPush() { PlayEffect(PushBallAudio); }
void AudioManager::PlayAudioLevelWin() { PlayEffect(LevelWinAudio); }
void AudioManager::PlayAudioButtonPress() { PlayEffect(ButtonPressAudio); }
void AudioManager::PlayAudioContainerFinish() { PlayEffect(ContainerFinishAudio); }
void AudioManager::PlayAudioCoinCollect() { PlayEffect(CoinCollectAudio); }
void AudioManager::PlayAudioForcedAdRemoved() { PlayEffect(ForcedAdRemoveAudio); }
void AudioManager::PlayAudioIapPackagePurchase() { PlayEffect(IapPackagePurchaseAudio); }
void AudioManager::PlayAudioIapPackageBoxOpen() { PlayEffect(IapPackageBoxOpenAudio); }
void AudioManager::PlayAudioReminder() { PlayEffect(ReminderAudio); }

void AudioManager::SoftShakeCtrl() {
    if (!VibrationOn()) return;
    services::Haptics::Get().PlayPreset(services::HapticPreset::MediumImpact);
}

void AudioManager::HardShakeCtrl() {
    if (!VibrationOn()) return;
    services::Haptics::Get().PlayPreset(services::HapticPreset::Success);
}

// Sound off mutes the music through its volume and does not stop the source. Nothing here watches
// the setting, so this must be called again after it changes.
void AudioManager::BackgroundMusicVolumeCheck() {
    engine::AudioSource* source = audioSource.Get();
    if (!source) return;
    source->SetVolume(SoundOn() ? kBackgroundMusicVolume : 0.f);
}
