/*
 * Checks clip lookup, the playing state of audio sources and the events they write to AudioLog.
 * The tests start sounds, read the log for what was started and how loud, then move time on with
 * Step and look at the state again. They share one half-second clip, and the step sizes are chosen
 * to land before or after its end. The log outlives a single test, so the fixture empties it on
 * both sides.
 */
#include "engine/Audio.h"

#include "engine/Engine.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class AudioTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        AudioLog::Clear();
        clip = AudioClip::Create("Beep", 0.5f);
    }
    void TearDown() override {
        EngineTest::TearDown();
        // Cleared last, so that entries logged during the base teardown do not reach the next
        // test.
        AudioLog::Clear();
    }
    std::shared_ptr<AudioClip> clip;
};

TEST_F(AudioTest, ClipsAreFoundByName) {
    EXPECT_EQ(AudioClip::Find("Beep"), clip);
    EXPECT_EQ(AudioClip::Find("Nothing"), nullptr);
    EXPECT_FLOAT_EQ(AudioClip::Create("Odd", -3)->length(), 0.f);
}

TEST_F(AudioTest, SourcePlaysForTheClipLengthInRealTime) {
    auto* src = GameObject::Create("Music")->AddComponent<AudioSource>();
    src->playOnAwake = false;
    src->clip = clip;
    src->SetVolume(1.5f);
    EXPECT_FLOAT_EQ(src->volume(), 1.f);
    src->SetVolume(0.2f);
    src->Play();
    ASSERT_EQ(AudioLog::Entries().size(), 1u);
    EXPECT_EQ(AudioLog::Entries()[0].kind, AudioEventKind::Play);
    EXPECT_EQ(AudioLog::Entries()[0].clip, "Beep");
    EXPECT_FLOAT_EQ(AudioLog::Entries()[0].volume, 0.2f);
    EXPECT_EQ(AudioLog::Entries()[0].source, "Music");

    Time::SetTimeScale(0);  // sound does not follow the game's time scale
    Step(1, 0.3);
    EXPECT_TRUE(src->isPlaying());
    Step(1, 0.3);
    EXPECT_FALSE(src->isPlaying());

    src->loop = true;
    src->Play();
    // Three steps make 0.9 s; one wrap of the 0.5 s clip leaves the position at 0.4 s.
    Step(3, 0.3);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.4f, 1e-4);
    src->Stop();
    EXPECT_FALSE(src->isPlaying());
    // One Stop entry in total: the first playback, which ran out by itself, logged none.
    EXPECT_EQ(AudioLog::Count("Beep", AudioEventKind::Stop), 1);
}

TEST_F(AudioTest, PlayOnAwakeStartsWhenEnabledAndASwitchedOffSourceFallsSilent) {
    GameObject* go = GameObject::Create("Bgm");
    // Inactive first, so that clip and loop are in place before the source is enabled for the
    // first time.
    go->SetActive(false);
    auto* src = go->AddComponent<AudioSource>();
    src->clip = clip;
    src->loop = true;
    EXPECT_EQ(AudioLog::Entries().size(), 0u);
    go->SetActive(true);
    EXPECT_TRUE(src->isPlaying());
    go->SetActive(false);
    EXPECT_FALSE(src->isPlaying());

    Debug::ClearCaptured();
    src->Play();  // inactive: refused
    EXPECT_FALSE(src->isPlaying());
    EXPECT_TRUE(Debug::CapturedContains(LogType::Warning, "disabled audio source"));
}

TEST_F(AudioTest, OneShotsOverlapWithoutTouchingTheMainClip) {
    auto* src = GameObject::Create("Fx")->AddComponent<AudioSource>();
    src->SetVolume(0.5f);
    src->PlayOneShot(clip, 0.5f);
    src->PlayOneShot(clip);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(src->activeOneShots(), 2);
    // The source volume is multiplied by the scale given to the one-shot: 0.5 × 0.5 = 0.25.
    EXPECT_FLOAT_EQ(AudioLog::Entries()[0].volume, 0.25f);
    EXPECT_EQ(AudioLog::Count("Beep", AudioEventKind::PlayOneShot), 2);
    Step(1, 0.6);
    EXPECT_EQ(src->activeOneShots(), 0);
    src->mute = true;
    src->PlayOneShot(clip);
    // A muted source still logs the one-shot, with volume 0.
    EXPECT_FLOAT_EQ(AudioLog::Entries().back().volume, 0.f);
}

TEST_F(AudioTest, PlayClipAtPointUsesATemporarySourceThatGoesAwayWhenTheClipEnds) {
    AudioSource::PlayClipAtPoint(clip, {10, 20, 0}, 0.7f);
    ASSERT_EQ(AudioLog::Entries().size(), 1u);
    const auto& r = AudioLog::Entries()[0];
    EXPECT_EQ(r.kind, AudioEventKind::PlayClipAtPoint);
    EXPECT_EQ(r.position, Vector3(10, 20, 0));
    EXPECT_FLOAT_EQ(r.volume, 0.7f);
    auto* temp = FindFirstObjectByType<AudioSource>();
    ASSERT_NE(temp, nullptr);
    // A Ref turns false once its object is destroyed, so it can be tested after the clip ends:
    // alive at 0.25 s, gone at 0.55 s.
    Ref<GameObject> tempGo(temp->gameObject());
    Step(1, 0.25);
    EXPECT_TRUE(tempGo);
    Step(1, 0.3);
    EXPECT_FALSE(tempGo);
    EXPECT_EQ(AudioLog::StartedClips(), (std::vector<std::string>{"Beep"}));

    AudioSource::PlayClipAtPoint(nullptr, {}, 1);
    EXPECT_EQ(AudioLog::Entries().size(), 1u);
    EXPECT_TRUE(Debug::CapturedContains(LogType::Warning, "null audio clip"));
}

}  // namespace
