#include "services/ObscuredPrefs.h"

#include <sys/stat.h>

#include <cstdlib>
#include <random>

#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/Crypto.h"
#include "engine/Debug.h"
#include "engine/Runtime.h"
#include "engine/Time.h"

namespace services {
namespace {

namespace crypto = engine::crypto;

constexpr const char* kMagic = "BALLSORT-OBSCUREDPREFS 1";
constexpr const char* kKeyMagic = "BALLSORT-OBSCURED-KEY 1";
constexpr const char* kWhat = "ObscuredPrefs";
constexpr const char* kWrongKey = "the install key is missing or changed";
constexpr size_t kSecretSize = 32;
// A key file is a few hundred bytes: anything much larger is not ours.
constexpr size_t kKeyFileReadLimit = 64 * 1024;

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

// A key file written by an older version may be readable by others: make it private.
void MakePrivate(const std::string& path) {
    struct stat st{};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077)) ::chmod(path.c_str(), 0600);
}

struct Secret {
    std::string bytes;
    std::string unusable;  // why there is none: the store must then leave its file alone
    // Read back from the install's own key file: a store that then fails its tag was edited or
    // damaged, since the key is the one it was written under.
    bool fromKeyFile = false;
};

// The secret behind both keys: the setting when present, else the per-install key file.  A new key
// is made only when there is none (or it is damaged), never when it merely cannot be read.
Secret LoadSecret(const std::string& folder) {
    if (const char* env = std::getenv(LocalObscuredStore::kKeyEnvironmentVariable); env && *env)
        return {crypto::Sha256(std::string("ballsort obscured secret\n") + env), {}};

    engine::GuardedFile file(folder + "/" + LocalObscuredStore::kKeyFileName, kKeyMagic, "ObscuredPrefs key");
    file.SetReadLimit(kKeyFileReadLimit);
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
    using Status = engine::GuardedFile::LoadStatus;
    if (status == Status::Loaded || status == Status::Recovered) {
        MakePrivate(file.path());
        MakePrivate(file.backupPath());
        return {secret, {}, true};
    }
    if (status == Status::Unreadable)
        return {{}, "the install key " + file.path() + " could not be read, so the store's file is left as it is"};
    if (status == Status::Lost)
        engine::Debug::LogError("ObscuredPrefs: the install key was damaged; a new one is made and earlier values cannot be read");
    secret = Random(kSecretSize);
    std::string error;
    if (!file.Save(crypto::Base64Encode(secret), &error)) {
        // Values saved under a key that is not stored would be lost at the next start.
        engine::Debug::LogError("ObscuredPrefs: cannot store the install key: " + error);
        return {{}, "the install key could not be stored (" + error + ")"};
    }
    return {secret, {}};
}

struct Keys {
    std::string encryption;
    std::string mac;
};

engine::KeyValueStore::Codec MakeCodec(const std::string& folder) {
    engine::KeyValueStore::Codec codec;
    Secret secret = LoadSecret(folder);
    if (!secret.unusable.empty()) {
        codec.unusable = std::move(secret.unusable);
        return codec;
    }
    auto keys = std::make_shared<Keys>();
    keys->encryption = crypto::HmacSha256(secret.bytes, "ballsort obscured prefs: encryption");
    keys->mac = crypto::HmacSha256(secret.bytes, "ballsort obscured prefs: authentication");
    codec.tag = [keys](std::string_view payload) { return crypto::HmacSha256(keys->mac, payload); };
    // Only a key that may differ from the one the file was written under (a new key, the setting)
    // makes a tag failure on every copy a key fault; under the install's own key it is damage.
    if (!secret.fromKeyFile) codec.wrongKeyMessage = kWrongKey;
    codec.encode = [keys](const engine::PrefsTable& table, std::string& payload) {
        const std::string iv = Random(crypto::kAesIvSize);
        std::string cipher;
        if (!crypto::Aes256Ctr(keys->encryption, iv, engine::prefs_format::Encode(table), cipher)) return false;
        payload = iv + cipher;
        return true;
    };
    codec.decode = [keys](std::string_view payload, engine::PrefsTable& table, std::string& why) {
        if (payload.size() < crypto::kAesIvSize) {
            why = "truncated";
            return false;
        }
        std::string plain;
        if (!crypto::Aes256Ctr(keys->encryption, payload.substr(0, crypto::kAesIvSize),
                               payload.substr(crypto::kAesIvSize), plain)) {
            why = "cannot decrypt";
            return false;
        }
        return engine::prefs_format::Decode(plain, table, why);
    };
    return codec;
}

}  // namespace

LocalObscuredStore::LocalObscuredStore() : core_(kWhat, kFileName, kMagic, MakeCodec) {}
LocalObscuredStore::~LocalObscuredStore() = default;

int LocalObscuredStore::GetInt(std::string_view key, int d) { return core_.GetInt(key, d); }
void LocalObscuredStore::SetInt(std::string_view key, int v) { core_.SetInt(key, v); }
float LocalObscuredStore::GetFloat(std::string_view key, float d) { return core_.GetFloat(key, d); }
void LocalObscuredStore::SetFloat(std::string_view key, float v) { core_.SetFloat(key, v); }
bool LocalObscuredStore::GetBool(std::string_view key, bool d) { return core_.GetBool(key, d); }
void LocalObscuredStore::SetBool(std::string_view key, bool v) { core_.SetBool(key, v); }
std::string LocalObscuredStore::GetString(std::string_view key, std::string_view d) { return core_.GetString(key, d); }
void LocalObscuredStore::SetString(std::string_view key, std::string_view v) { core_.SetString(key, v); }
bool LocalObscuredStore::HasKey(std::string_view key) { return core_.HasKey(key); }
void LocalObscuredStore::DeleteKey(std::string_view key) { core_.DeleteKey(key); }
void LocalObscuredStore::DeleteAll() { core_.DeleteAll(); }
void LocalObscuredStore::Save() { core_.Save(); }
bool LocalObscuredStore::Flush() { return core_.Flush(); }
std::string LocalObscuredStore::FilePath() { return core_.FilePath(); }
bool LocalObscuredStore::HasUnsavedChanges() { return core_.HasUnsavedChanges(); }
void LocalObscuredStore::ReloadForTests() { core_.Reload(); }
void LocalObscuredStore::ResetForTests() { core_.Reset(); }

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

namespace {
// Every reset world starts with the local stand-in as it was at launch.
const engine::ResetHook kReset("obscured prefs", [] { ObscuredPrefs::ResetForTests(); });
}  // namespace

}  // namespace services
