#pragma once
// The game's sound effects, the background-music volume and the two haptic presets, each silent
// while the player has switched its setting off.
#include <memory>
#include <string>

#include "Scripts/Singleton.h"
#include "engine/Audio.h"

class AudioManager : public Singleton<AudioManager> {
public:
    static constexpr float kBackgroundMusicVolume = 0.2f;

    // Editor-set clips; a new manager starts with clips of these names.
    std::shared_ptr<engine::AudioClip> PopBallAudio;
    std::shared_ptr<engine::AudioClip> PushBallAudio;
    std::shared_ptr<engine::AudioClip> LevelWinAudio;
    std::shared_ptr<engine::AudioClip> ButtonPressAudio;
    std::shared_ptr<engine::AudioClip> ContainerFinishAudio;
    std::shared_ptr<engine::AudioClip> CoinCollectAudio;
    std::shared_ptr<engine::AudioClip> ForcedAdRemoveAudio;
    std::shared_ptr<engine::AudioClip> IapPackagePurchaseAudio;
    std::shared_ptr<engine::AudioClip> IapPackageBoxOpenAudio;
    std::shared_ptr<engine::AudioClip> ReminderAudio;

    // Pictures of the settings popup's toggles (sprite names).
    std::string SoundOnSprite = "Setting_SoundOn";
    std::string SoundOffSprite = "Setting_SoundOff";
    std::string VibrationOnSprite = "Setting_VibrationOn";
    std::string VibrationOffSprite = "Setting_VibrationOff";

    // The music source on the manager's own object, found at creation (may be missing).
    engine::Ref<engine::AudioSource> audioSource;

    AudioManager();

    void PlayAudioBallPop();
    void PlayAudioBallPush();
    void PlayAudioLevelWin();
    void PlayAudioButtonPress();
    void PlayAudioContainerFinish();
    void PlayAudioCoinCollect();
    void PlayAudioForcedAdRemoved();
    void PlayAudioIapPackagePurchase();
    void PlayAudioIapPackageBoxOpen();
    void PlayAudioReminder();

    // Medium-impact preset (a completed tube, vibration switched on).
    void SoftShakeCtrl();
    // Success preset (a won level).
    void HardShakeCtrl();

    // Music volume from the sound setting: 0.2 on, 0 off.
    void BackgroundMusicVolumeCheck();

    void Start() override;

protected:
    void OnSingletonAwake() override;

private:
    void PlayEffect(const std::shared_ptr<engine::AudioClip>& clip);
};
