/*
 * Tests that AudioManager turns its play calls into logged sounds, its shake calls into haptic
 * requests, and the saved sound setting into a music volume. MakeWithMusic builds the manager
 * beside a music source; the tests act through the manager and DataManager, then read the outcome
 * from AudioLog, Haptics and the source. AudioLog is shared static state, so it is cleared around
 * each test and again where set-up entries would spoil a count.
 */
#include "Scripts/AudioManager.h"

#include <gtest/gtest.h>

#include "Scripts/DataManager.h"
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "services/Haptics.h"
#include "services/ObscuredPrefs.h"
#include "support/SavedDataFixture.h"

using engine::AudioEventKind;
using engine::AudioLog;
using services::HapticPreset;

namespace {

class AudioManagerTest : public SavedDataTest {
protected:
    void SetUp() override {
        SavedDataTest::SetUp();
        AudioLog::Clear();
    }
    // The log is cleared after the base teardown, so entries written while the scene is taken down
    // do not reach the next test either.
    void TearDown() override {
        SavedDataTest::TearDown();
        AudioLog::Clear();
    }

    // The manager on an object carrying the music source, as the play scene sets it up.
    AudioManager& MakeWithMusic(float editorVolume = 1.f) {
        auto* go = engine::GameObject::Create("AudioManager");
        go->transform()->SetPosition({375, 667, 0});
        // The object stays inactive until the source has its clip, loop flag and volume and the
        // manager is attached, so nothing wakes half configured.
        go->SetActive(false);
        music_ = go->AddComponent<engine::AudioSource>();
        music_->clip = engine::AudioClip::Create("BackgroundMusic", 60.f);
        music_->loop = true;
        music_->SetVolume(editorVolume);
        auto* m = go->AddComponent<AudioManager>();
        go->SetActive(true);
        return *m;
    }

    engine::AudioSource* music_ = nullptr;
};

using Play = void (AudioManager::*)();
// Row order matters: the first test calls the rows in turn and compares log entry i with row i. An
// effect is covered by the two loops below only if it has a row here.
const std::vector<std::pair<Play, std::string>> kEffects = {
    {&AudioManager::PlayAudioBallPop, "PopBall"},
    {&AudioManager::PlayAudioBallPush, "PushBall"},
    {&AudioManager::PlayAudioLevelWin, "LevelWin"},
    {&AudioManager::PlayAudioButtonPress, "ButtonPress"},
    {&AudioManager::PlayAudioContainerFinish, "ContainerFinish"},
    {&AudioManager::PlayAudioCoinCollect, "CoinCollect"},
    {&AudioManager::PlayAudioForcedAdRemoved, "ForcedAdRemove"},
    {&AudioManager::PlayAudioIapPackagePurchase, "IapPackagePurchase"},
    {&AudioManager::PlayAudioIapPackageBoxOpen, "IapPackageBoxOpen"},
    {&AudioManager::PlayAudioReminder, "Reminder"},
};

TEST_F(AudioManagerTest, EveryEffectPlaysOnceAtTheManagerAtFullVolume) {
    AudioManager& m = MakeWithMusic();
    AudioLog::Clear();
    for (auto& [play, clip] : kEffects) (m.*play)();
    ASSERT_EQ(AudioLog::Entries().size(), kEffects.size());
    for (size_t i = 0; i < kEffects.size(); ++i) {
        const auto& r = AudioLog::Entries()[i];
        EXPECT_EQ(r.clip, kEffects[i].second);
        EXPECT_EQ(r.kind, AudioEventKind::PlayClipAtPoint);
        EXPECT_FLOAT_EQ(r.volume, 1.f);
        EXPECT_EQ(r.position, engine::Vector3(375, 667, 0));
    }
    // Overlapping sounds never stop each other.
    m.PlayAudioButtonPress();
    m.PlayAudioButtonPress();
    // One press came from the table loop and two from the lines above, with no clear in between,
    // hence 3.
    EXPECT_EQ(AudioLog::Count("ButtonPress", AudioEventKind::PlayClipAtPoint), 3);
    EXPECT_EQ(AudioLog::Count("ButtonPress", AudioEventKind::Stop), 0);
}

TEST_F(AudioManagerTest, WithSoundOffNoEffectPlaysNotEvenTheClick) {
    AudioManager& m = MakeWithMusic();
    DataManager::Instance().SetAudioEnable(false);
    AudioLog::Clear();
    for (auto& [play, clip] : kEffects) (m.*play)();
    EXPECT_TRUE(AudioLog::Entries().empty());
    // The haptics do not follow the sound setting.
    m.SoftShakeCtrl();
    EXPECT_EQ(services::Haptics::Local().Played().size(), 1u);
}

TEST_F(AudioManagerTest, HapticsPlayTheirPresetsOnlyWithVibrationOn) {
    AudioManager& m = MakeWithMusic();
    m.SoftShakeCtrl();
    m.HardShakeCtrl();
    const auto& played = services::Haptics::Local().Played();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].preset, HapticPreset::MediumImpact);
    EXPECT_EQ(played[1].preset, HapticPreset::Success);

    DataManager::Instance().SetShakeEnable(false);
    m.SoftShakeCtrl();
    m.HardShakeCtrl();
    EXPECT_EQ(services::Haptics::Local().Played().size(), 2u);
    EXPECT_EQ(services::Haptics::Local().RequestCount(), 2);  // nothing even asked of the device
    m.PlayAudioLevelWin();  // sound is separate
    EXPECT_EQ(AudioLog::Count("LevelWin"), 1);
}

TEST_F(AudioManagerTest, MusicFollowsTheSavedSettingFromTheFirstFrame) {
    for (bool soundOn : {true, false}) {
        // The runtime and both preference stores are wiped before the setting is saved, so the
        // second pass does not inherit the first one's manager or settings. MakeWithMusic then
        // points music_ at the new source.
        engine::Runtime::ResetForTests();
        engine::PlayerPrefs::ResetForTests();
        services::ObscuredPrefs::ResetForTests();
        DataManager::Instance().SetAudioEnable(soundOn);
        MakeWithMusic(1.f);
        EXPECT_FLOAT_EQ(music_->volume(), 1.f);  // the editor volume until the first frame
        Step();
        EXPECT_FLOAT_EQ(music_->volume(), soundOn ? 0.2f : 0.f) << "sound " << soundOn;
    }
}

TEST_F(AudioManagerTest, VolumeCheckAppliesTheSettingAfterAToggle) {
    AudioManager& m = MakeWithMusic();
    Step();
    DataManager::Instance().SetAudioEnable(false);
    // Saving the setting does not touch the source by itself: the volume stays at 0.2 until
    // BackgroundMusicVolumeCheck reads the setting.
    EXPECT_FLOAT_EQ(music_->volume(), 0.2f);
    m.BackgroundMusicVolumeCheck();
    EXPECT_FLOAT_EQ(music_->volume(), 0.f);
    DataManager::Instance().SetAudioEnable(true);
    m.BackgroundMusicVolumeCheck();
    EXPECT_FLOAT_EQ(music_->volume(), 0.2f);
    EXPECT_TRUE(music_->isPlaying());
}

TEST_F(AudioManagerTest, AManagerWithoutAMusicSourceIsSafe) {
    // No object was set up here, so Instance has to supply a manager without a music source. The
    // frame and the volume check must cope with the empty audioSource, while effects still play.
    AudioManager& m = AudioManager::Instance();
    Step();
    m.BackgroundMusicVolumeCheck();
    m.PlayAudioReminder();
    EXPECT_EQ(AudioLog::Count("Reminder"), 1);
    EXPECT_FALSE(m.audioSource);
}

}  // namespace
