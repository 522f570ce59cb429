#pragma once
// The obscured key-value store: progress, currencies and purchases kept so that the player cannot
// read or change them casually.
//
// The local implementation keeps its table in "obscuredprefs.dat" in the data folder, encrypted
// (AES-256-CTR, a fresh IV per save) and authenticated (HMAC-SHA256 over the IV and ciphertext).
// Both keys are derived from one secret: the environment variable BALLSORT_OBSCURED_KEY when set,
// else a random per-install key kept in "obscured.key" (created on first run).  The secret is never
// logged.  Durability and self-saving are those of the plain store: atomic writes, a last good
// copy, a damaged or edited file reported and set aside, a save at pause, at quit and within a
// second of a change.
#include <memory>
#include <string>
#include <string_view>

#include "engine/PlayerPrefs.h"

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

    std::string FilePath();
    bool HasUnsavedChanges();
    // Drops memory (unsaved changes lost) and reads the file again.
    void ReloadForTests();
    // Drops memory without saving and forgets the file and the secret.
    void ResetForTests();

private:
    struct State;
    State& Loaded();
    template <class T>
    T Get(std::string_view key, T defaultValue);
    template <class T>
    void Set(std::string_view key, T value);

    std::unique_ptr<State> s_;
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
