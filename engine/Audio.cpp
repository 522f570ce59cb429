/*
 * Simulates playback without output: each source runs timers for its clip and its one-shots, and
 * what it does is appended to one process-wide log. Clips sit in a shared name map but are held by
 * shared pointers, so a source keeps its clip after the map is cleared. Control calls change the
 * source's flags first and then pass through Record; Update later moves the timers and ends what
 * has run out.
 */
#include "engine/Audio.h"

#include <algorithm>
#include <map>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/Time.h"

namespace engine {

namespace {
std::map<std::string, std::shared_ptr<AudioClip>>& Registry() {
    static std::map<std::string, std::shared_ptr<AudioClip>> r;
    return r;
}
// The static flag makes the reset hook register once, on the first call. The lambda needs no
// capture because the log is itself static.
std::vector<AudioRecord>& Log() {
    static std::vector<AudioRecord> log;
    static const bool hooked = (Runtime::AddResetHook("audio log", [] { log.clear(); }), true);
    (void)hooked;
    return log;
}
}  // namespace

// The comparison is false for NaN too, so a NaN length also becomes 0.
AudioClip::AudioClip(std::string name, float lengthSeconds)
    : name_(std::move(name)), length_(lengthSeconds > 0 ? lengthSeconds : 0.f) {}

std::shared_ptr<AudioClip> AudioClip::Create(const std::string& name, float lengthSeconds) {
    auto c = std::make_shared<AudioClip>(name, lengthSeconds);
    // An unnamed clip works but can't be found later. Replacing a name leaves sources that hold
    // the older clip unchanged.
    if (!name.empty()) Registry()[name] = c;
    return c;
}

std::shared_ptr<AudioClip> AudioClip::Find(const std::string& name) {
    auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : it->second;
}

void AudioClip::ClearRegistry() { Registry().clear(); }

const char* ToString(AudioEventKind kind) {
    switch (kind) {
        case AudioEventKind::Play: return "Play";
        case AudioEventKind::PlayOneShot: return "PlayOneShot";
        case AudioEventKind::PlayClipAtPoint: return "PlayClipAtPoint";
        case AudioEventKind::Stop: return "Stop";
        case AudioEventKind::Pause: return "Pause";
        case AudioEventKind::UnPause: return "UnPause";
    }
    return "Unknown";
}

const std::vector<AudioRecord>& AudioLog::Entries() { return Log(); }

int AudioLog::Count(const std::string& clip) {
    return static_cast<int>(std::count_if(Log().begin(), Log().end(), [&](const AudioRecord& r) { return r.clip == clip; }));
}

int AudioLog::Count(const std::string& clip, AudioEventKind kind) {
    return static_cast<int>(
        std::count_if(Log().begin(), Log().end(), [&](const AudioRecord& r) { return r.clip == clip && r.kind == kind; }));
}

// Repeated starts are listed each time, and a source without a clip adds an empty string.
std::vector<std::string> AudioLog::StartedClips() {
    std::vector<std::string> out;
    for (const auto& r : Log())
        if (r.kind == AudioEventKind::Play || r.kind == AudioEventKind::PlayOneShot ||
            r.kind == AudioEventKind::PlayClipAtPoint)
            out.push_back(r.clip);
    return out;
}

void AudioLog::Clear() { Log().clear(); }
void AudioLog::Add(AudioRecord record) { Log().push_back(std::move(record)); }

// ---------------------------------------------------------------- AudioSource

void AudioSource::SetVolume(float v) { volume_ = Mathf::Clamp01(v); }

void AudioSource::Record(AudioEventKind kind, const std::shared_ptr<AudioClip>& c, float vol) const {
    AudioRecord r{kind, c ? c->name() : std::string(), mute ? 0.f : vol,
                  transform() ? transform()->position() : Vector3{}, name(), Time::frameCount()};
    AudioLog::Add(std::move(r));
}

// Restarts from 0 even when already playing or paused. A source without a clip is still logged,
// and its next Update ends it because the length counts as 0.
void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Debug::LogWarning("Can not play a disabled audio source");
        return;
    }
    playing_ = true;
    paused_ = false;
    time_ = 0;
    Record(destroyWhenDone_ ? AudioEventKind::PlayClipAtPoint : AudioEventKind::Play, clip, volume_);
}

void AudioSource::Stop() {
    // A source with only one-shots still logs a Stop, under the name of its own clip; an idle one
    // logs nothing.
    if (!playing_ && oneShots_.empty()) return;
    playing_ = false;
    paused_ = false;
    time_ = 0;
    oneShots_.clear();
    Record(AudioEventKind::Stop, clip, volume_);
}

void AudioSource::Pause() {
    // A source with nothing but one-shots ignores the call. While paused, playing_ stays true,
    // which keeps a temporary source from being destroyed in Update.
    if (!playing_ || paused_) return;
    paused_ = true;
    Record(AudioEventKind::Pause, clip, volume_);
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    Record(AudioEventKind::UnPause, clip, volume_);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale) {
    if (!c) {
        Debug::LogWarning("PlayOneShot was called with a null audio clip");
        return;
    }
    if (!isActiveAndEnabled()) {
        Debug::LogWarning("Can not play a disabled audio source");
        return;
    }
    oneShots_.push_back(c->length());
    Record(AudioEventKind::PlayOneShot, c, volume_ * std::max(0.f, volumeScale));
}

void AudioSource::PlayClipAtPoint(const std::shared_ptr<AudioClip>& c, Vector3 position, float volume) {
    if (!c) {
        Debug::LogWarning("PlayClipAtPoint was called with a null audio clip");
        return;
    }
    GameObject* go = GameObject::Create("One shot audio");
    go->transform()->SetPosition(position);
    auto* src = go->AddComponent<AudioSource>();
    src->playOnAwake = false;
    // Must be set before Play, which picks the logged kind from it.
    src->destroyWhenDone_ = true;
    src->clip = c;
    src->SetVolume(volume);
    src->Play();
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip && !playing_) Play();
}

// Unlike Stop, this writes no log entry. Clearing playing_ also lets OnEnable start the clip
// afresh.
void AudioSource::OnDisable() {
    // A source that is switched off falls silent.
    playing_ = false;
    paused_ = false;
    time_ = 0;
    oneShots_.clear();
}

// Pitch scales the step for clip and one-shots alike: at 2 they last half as long, at 0 or below
// their time stands still.
void AudioSource::Update() {
    // Sound runs on the real clock, whatever the game's time scale.
    const float dt = Time::unscaledDeltaTime() * std::max(0.f, pitch);
    if (playing_ && !paused_) {
        time_ += dt;
        const float len = clip ? clip->length() : 0.f;
        // With length 2, time 1.9 and a step of 0.3 the time reaches 2.2: a looping clip goes on
        // at 0.2, any other ends. The len > 0 test keeps fmod from a zero divisor.
        if (time_ >= len) {
            if (loop && len > 0) {
                time_ = std::fmod(time_, len);
            } else {
                playing_ = false;
                time_ = 0;
            }
        }
    }
    if (!paused_ && !oneShots_.empty()) {
        for (auto& left : oneShots_) left -= dt;
        std::erase_if(oneShots_, [](float left) { return left <= 0; });
    }
    if (destroyWhenDone_ && !playing_ && gameObject()) Destroy(gameObject());
}

}  // namespace engine
