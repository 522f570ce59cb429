#pragma once
// Sound: clips known by name, sources on scene objects (volume, play, one-shot, play at a point).
// The engine runs headless, so nothing is heard: every sound started is written to AudioLog, which
// tests read, and sources keep their playing state for the clip's length.
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// A sound asset: a name and a length in seconds.  Clips made under a name are kept in a registry
// so that they can be looked up by name (AudioClip::Find).
class AudioClip {
public:
    // Makes (or replaces) the clip of that name.  A length of 0 or less is taken as 0.
    static std::shared_ptr<AudioClip> Create(const std::string& name, float lengthSeconds);
    // The clip registered under the name, or null.
    static std::shared_ptr<AudioClip> Find(const std::string& name);
    static void ClearRegistry();

    AudioClip(std::string name, float lengthSeconds);
    const std::string& name() const { return name_; }
    float length() const { return length_; }

private:
    std::string name_;
    float length_;
};

enum class AudioEventKind { Play, PlayOneShot, PlayClipAtPoint, Stop, Pause, UnPause };
const char* ToString(AudioEventKind kind);

// One sound started (or a source stopped), as recorded by the headless engine.
struct AudioRecord {
    AudioEventKind kind;
    std::string clip;    // clip name ("" when the source had none)
    float volume;        // effective volume: source volume (times the one-shot scale), 0 when muted
    Vector3 position;    // world position of the source
    std::string source;  // name of the source's object
    int frame;           // engine frame of the call
};

class AudioLog {
public:
    static const std::vector<AudioRecord>& Entries();
    // Number of records of that kind (any kind when omitted) for the clip name.
    static int Count(const std::string& clip);
    static int Count(const std::string& clip, AudioEventKind kind);
    // Sounds started (Play, PlayOneShot, PlayClipAtPoint), in order, by clip name.
    static std::vector<std::string> StartedClips();
    static void Clear();
    static void Add(AudioRecord record);
};

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    // Starts the clip when the source becomes enabled and active.
    bool playOnAwake = true;
    bool mute = false;
    float pitch = 1.f;

    float volume() const { return volume_; }
    // Limited to 0..1.
    void SetVolume(float v);

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // Plays a clip once over whatever plays; does not change `clip` or isPlaying.
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.f);
    // Plays the clip once on a temporary object at the world position, destroyed when the clip ends.
    static void PlayClipAtPoint(const std::shared_ptr<AudioClip>& clip, Vector3 position, float volume = 1.f);

    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    // Seconds into the clip.
    float time() const { return time_; }
    // One-shots still sounding on this source.
    int activeOneShots() const { return static_cast<int>(oneShots_.size()); }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Record(AudioEventKind kind, const std::shared_ptr<AudioClip>& c, float vol) const;
    float volume_ = 1.f;
    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0;
    bool destroyWhenDone_ = false;
    std::vector<float> oneShots_;  // seconds left of each one-shot
};

}  // namespace engine
