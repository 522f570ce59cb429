#pragma once
// The obscured key-value store: progress, currencies and purchases kept so that the player cannot
// read or change them casually.
//
// The local implementation is the shared key-value core (KeyValueStore: memory table, background
// writer, atomic file with a last good copy, saves at pause, quit and within a second of a change)
// with a codec of its own: the table is kept in "obscuredprefs.dat" in the data folder, encrypted
// (AES-256-CTR, a fresh IV per save) and authenticated (HMAC-SHA256 over the IV and ciphertext).
// Both keys are derived from one secret: the environment variable BALLSORT_OBSCURED_KEY when set,
// else a random per-install key kept in "obscured.key" (0600, made on first run).  The secret is
// never logged.
//
// Key faults:
//  * A key file that cannot be read (permission, I/O error...) is left alone and no new key is
//    made: the store keeps its values in memory for the run, leaves its file untouched and
//    refuses to save, saying why.
//  * A store whose key is missing or different (a lost key file, another setting) cannot be read:
//    it is reported as "the install key is missing or changed", set aside as
//    "obscuredprefs.dat.wrongkey-<n>" (kept), and the store starts empty under the current key.
//  * A damaged or edited file is reported and set aside, and the last good copy is used.  Under a
//    key read back from the key file, a tag failure is always damage, never a changed key.
#include <memory>
#include <string>
#include <string_view>

#include "engine/KeyValueStore.h"

namespace services {

class IObscuredStore {
public:
    virtual ~IObscuredStore() = default;
    virtual int GetInt(std::string_view key, int defaultValue) = 0;
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual float GetFloat(std::string_view key, float defaultValue) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual bool GetBool(std::string_view key, bool defaultValue) = 0;
    virtual void SetBool(std::string_view key, bool value) = 0;
    virtual std::string GetString(std::string_view key, std::string_view defaultValue) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual bool HasKey(std::string_view key) = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;
    virtual void Save() = 0;
    // Waits until what Save handed over is on disk.  True when every value set so far is on disk
    // (stores that write at once only check that nothing is pending).
    virtual bool Flush() { return !HasUnsavedChanges(); }
    // True when some change is not on disk yet, for instance after a failed save (waits for the
    // writer first; stores that write at once have nothing pending).
    virtual bool HasUnsavedChanges() { return false; }
};

class LocalObscuredStore final : public IObscuredStore {
public:
    static constexpr const char* kFileName = "obscuredprefs.dat";
    static constexpr const char* kKeyFileName = "obscured.key";
    static constexpr const char* kKeyEnvironmentVariable = "BALLSORT_OBSCURED_KEY";

    LocalObscuredStore();
    ~LocalObscuredStore() override;

    int GetInt(std::string_view key, int defaultValue) override;
    void SetInt(std::string_view key, int value) override;
    float GetFloat(std::string_view key, float defaultValue) override;
    void SetFloat(std::string_view key, float value) override;
    bool GetBool(std::string_view key, bool defaultValue) override;
    void SetBool(std::string_view key, bool value) override;
    std::string GetString(std::string_view key, std::string_view defaultValue) override;
    void SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;
    void Save() override;
    bool Flush() override;

    std::string FilePath();
    bool HasUnsavedChanges() override;
    // Waits for the writer, drops memory (unsaved changes lost) and reads the file again.
    void ReloadForTests();
    // Waits for the writer, drops memory without saving and forgets the file and the secret.
    void ResetForTests();

private:
    engine::KeyValueStore core_;
};

// Static facade over the store in use: the local one unless a test installs another.
class ObscuredPrefs {
public:
    static int GetInt(std::string_view key, int defaultValue = 0) { return Store().GetInt(key, defaultValue); }
    static void SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
    static float GetFloat(std::string_view key, float defaultValue = 0.f) { return Store().GetFloat(key, defaultValue); }
    static void SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
    static bool GetBool(std::string_view key, bool defaultValue = false) { return Store().GetBool(key, defaultValue); }
    static void SetBool(std::string_view key, bool value) { Store().SetBool(key, value); }
    static std::string GetString(std::string_view key, std::string_view defaultValue = "") {
        return Store().GetString(key, defaultValue);
    }
    static void SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
    static bool HasKey(std::string_view key) { return Store().HasKey(key); }
    static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
    static void DeleteAll() { Store().DeleteAll(); }
    static void Save() { Store().Save(); }
    static bool Flush() { return Store().Flush(); }
    static bool HasUnsavedChanges() { return Store().HasUnsavedChanges(); }

    // The store in use.
    static IObscuredStore& Store();
    // The built-in local store (also when another one is installed).
    static LocalObscuredStore& Local();
    // Installs a replacement (null restores the local store).
    static void SetStore(std::shared_ptr<IObscuredStore> store);

    // Local store: drop memory and re-read its file.
    static void ReloadForTests();
    // Restores the local store and resets it (nothing saved; the next use loads from the data
    // folder as it is then, secret included).
    static void ResetForTests();
};

}  // namespace services
