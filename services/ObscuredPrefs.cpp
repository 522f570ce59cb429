#include "services/ObscuredPrefs.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <random>

#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/Crypto.h"
#include "engine/Debug.h"
#include "engine/Time.h"

namespace services {
namespace {

namespace crypto = engine::crypto;

constexpr const char* kMagic = "BALLSORT-OBSCUREDPREFS 1";
constexpr const char* kKeyMagic = "BALLSORT-OBSCURED-KEY 1";
constexpr const char* kWhat = "ObscuredPrefs";
constexpr size_t kSecretSize = 32;

std::string FallbackRandom(size_t count) {
    // Only when the system generator fails; still unpredictable enough for a local obfuscation key.
    std::random_device rd;
    std::string seed;
    for (int i = 0; i < 8; ++i) seed += std::to_string(rd());
    seed += std::to_string(engine::Time::realtimeSinceStartupAsDouble());
    std::string out;
    while (out.size() < count) out += crypto::Sha256(seed + std::to_string(out.size()));
    out.resize(count);
    return out;
}

std::string Random(size_t count) {
    std::string out;
    if (crypto::RandomBytes(count, out)) return out;
    engine::Debug::LogWarning("ObscuredPrefs: the system random generator failed; using a fallback");
    return FallbackRandom(count);
}

// The secret behind both keys: the setting when present, else the per-install key file.
std::string LoadSecret(const std::string& folder) {
    if (const char* env = std::getenv(LocalObscuredStore::kKeyEnvironmentVariable); env && *env)
        return crypto::Sha256(std::string("ballsort obscured secret\n") + env);

    engine::GuardedFile file(folder + "/" + LocalObscuredStore::kKeyFileName, kKeyMagic, "ObscuredPrefs key");
    std::string secret;
    auto status = file.Load([&](std::string_view payload, std::string& why) {
        std::string bytes;
        if (!crypto::Base64Decode(payload, bytes) || bytes.size() != kSecretSize) {
            why = "not a key";
            return false;
        }
        secret = std::move(bytes);
        return true;
    });
    if (status == engine::GuardedFile::LoadStatus::Loaded || status == engine::GuardedFile::LoadStatus::Recovered)
        return secret;
    if (status == engine::GuardedFile::LoadStatus::Lost)
        engine::Debug::LogError("ObscuredPrefs: the install key was lost; a new one is made and earlier values cannot be read");
    secret = Random(kSecretSize);
    std::string error;
    if (!file.Save(crypto::Base64Encode(secret), &error))
        engine::Debug::LogError("ObscuredPrefs: cannot store the install key: " + error);
    return secret;
}

}  // namespace

struct LocalObscuredStore::State {
    explicit State(LocalObscuredStore* owner)
        : autoSave([this] { return dirty; }, [owner] { owner->Save(); }) {}

    bool loaded = false;
    bool dirty = false;
    bool saveFailing = false;
    std::string encryptionKey;
    std::string macKey;
    std::unique_ptr<engine::GuardedFile> file;
    engine::PrefsTable table;
    engine::StoreAutoSave autoSave;

    std::string Tag(std::string_view payload) const { return crypto::HmacSha256(macKey, payload); }

    bool Accept(std::string_view payload, std::string& why) {
        if (payload.size() < crypto::kAesIvSize) {
            why = "truncated";
            return false;
        }
        std::string plain;
        if (!crypto::Aes256Ctr(encryptionKey, payload.substr(0, crypto::kAesIvSize), payload.substr(crypto::kAesIvSize),
                               plain)) {
            why = "cannot decrypt";
            return false;
        }
        return engine::prefs_format::Decode(plain, table, why);
    }

    bool Encrypt(std::string& out) const {
        const std::string iv = Random(crypto::kAesIvSize);
        std::string cipher;
        if (!crypto::Aes256Ctr(encryptionKey, iv, engine::prefs_format::Encode(table), cipher)) return false;
        out = iv + cipher;
        return true;
    }
};

LocalObscuredStore::LocalObscuredStore() : s_(std::make_unique<State>(this)) {}

LocalObscuredStore::~LocalObscuredStore() { s_->autoSave.Detach(); }

LocalObscuredStore::State& LocalObscuredStore::Loaded() {
    auto& s = *s_;
    if (s.loaded) return s;
    s.loaded = true;
    s.dirty = false;
    s.table.clear();
    if (!s.file) {
        const std::string folder = engine::Application::persistentDataPath();
        const std::string secret = LoadSecret(folder);
        s.encryptionKey = crypto::HmacSha256(secret, "ballsort obscured prefs: encryption");
        s.macKey = crypto::HmacSha256(secret, "ballsort obscured prefs: authentication");
        State* state = &s;
        s.file = std::make_unique<engine::GuardedFile>(folder + "/" + kFileName, kMagic, kWhat,
                                                       [state](std::string_view p) { return state->Tag(p); });
    }
    s.file->Load([&](std::string_view payload, std::string& why) { return s.Accept(payload, why); });
    s.autoSave.Attach();
    return s;
}

template <class T>
T LocalObscuredStore::Get(std::string_view key, T defaultValue) {
    auto& s = Loaded();
    auto it = s.table.find(key);
    if (it == s.table.end()) return defaultValue;
    if (auto* v = std::get_if<T>(&it->second)) return *v;
    return defaultValue;
}

template <class T>
void LocalObscuredStore::Set(std::string_view key, T value) {
    auto& s = Loaded();
    auto it = s.table.find(key);
    if (it == s.table.end()) {
        s.table.emplace(std::string(key), engine::PrefsValue(std::move(value)));
    } else {
        if (auto* v = std::get_if<T>(&it->second)) {
            bool same;
            if constexpr (std::is_same_v<T, float>) same = std::bit_cast<uint32_t>(*v) == std::bit_cast<uint32_t>(value);
            else same = *v == value;
            if (same) return;
        }
        it->second = std::move(value);
    }
    s.dirty = true;
}

int LocalObscuredStore::GetInt(std::string_view key, int d) { return Get<int>(key, d); }
void LocalObscuredStore::SetInt(std::string_view key, int v) { Set<int>(key, v); }
float LocalObscuredStore::GetFloat(std::string_view key, float d) { return Get<float>(key, d); }
void LocalObscuredStore::SetFloat(std::string_view key, float v) { Set<float>(key, v); }
bool LocalObscuredStore::GetBool(std::string_view key, bool d) { return Get<bool>(key, d); }
void LocalObscuredStore::SetBool(std::string_view key, bool v) { Set<bool>(key, v); }
std::string LocalObscuredStore::GetString(std::string_view key, std::string_view d) {
    auto& s = Loaded();
    auto it = s.table.find(key);
    if (it != s.table.end())
        if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return std::string(d);
}
void LocalObscuredStore::SetString(std::string_view key, std::string_view v) { Set<std::string>(key, std::string(v)); }

bool LocalObscuredStore::HasKey(std::string_view key) {
    auto& s = Loaded();
    return s.table.find(key) != s.table.end();
}

void LocalObscuredStore::DeleteKey(std::string_view key) {
    auto& s = Loaded();
    auto it = s.table.find(key);
    if (it == s.table.end()) return;
    s.table.erase(it);
    s.dirty = true;
}

void LocalObscuredStore::DeleteAll() {
    auto& s = Loaded();
    if (s.table.empty()) return;
    s.table.clear();
    s.dirty = true;
}

void LocalObscuredStore::Save() {
    auto& s = Loaded();
    if (!s.dirty) return;
    std::string payload;
    std::string error = "cannot encrypt";
    const bool ok = s.Encrypt(payload) && s.file->Save(payload, &error);
    s.autoSave.NoteSaved();
    if (ok) {
        s.dirty = false;
        if (s.saveFailing) engine::Debug::Log("ObscuredPrefs: saving works again");
        s.saveFailing = false;
    } else if (!s.saveFailing) {
        s.saveFailing = true;
        engine::Debug::LogError(std::string("ObscuredPrefs: cannot save: ") + error);
    }
}

std::string LocalObscuredStore::FilePath() { return Loaded().file->path(); }
bool LocalObscuredStore::HasUnsavedChanges() { return Loaded().dirty; }

void LocalObscuredStore::ReloadForTests() {
    s_->loaded = false;
    Loaded();
}

void LocalObscuredStore::ResetForTests() {
    auto& s = *s_;
    s.loaded = false;
    s.dirty = false;
    s.saveFailing = false;
    s.table.clear();
    s.file.reset();
    s.encryptionKey.clear();
    s.macKey.clear();
    s.autoSave.Forget();
}

// ---------------------------------------------------------------------------------------------

namespace {
struct FacadeState {
    // Never destroyed: the local store stays valid for subscribers until the process ends.
    LocalObscuredStore* local = new LocalObscuredStore();
    std::shared_ptr<IObscuredStore> replacement;
};
FacadeState& F() {
    static FacadeState f;
    return f;
}
}  // namespace

IObscuredStore& ObscuredPrefs::Store() {
    auto& f = F();
    if (f.replacement) return *f.replacement;
    return *f.local;
}
LocalObscuredStore& ObscuredPrefs::Local() { return *F().local; }
void ObscuredPrefs::SetStore(std::shared_ptr<IObscuredStore> store) { F().replacement = std::move(store); }
void ObscuredPrefs::ReloadForTests() { F().local->ReloadForTests(); }
void ObscuredPrefs::ResetForTests() {
    F().replacement.reset();
    F().local->ResetForTests();
}

}  // namespace services
