#include "engine/PlayerPrefs.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <memory>

#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/Debug.h"
#include "engine/Time.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// Table encoding

namespace prefs_format {
namespace {

void AppendNumber(std::string& out, long long n) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
    (void)ec;
    out.append(buf, end);
}

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}
    bool AtEnd() const { return pos_ == text_.size(); }
    bool Expect(char c) {
        if (pos_ >= text_.size() || text_[pos_] != c) return false;
        ++pos_;
        return true;
    }
    bool Literal(std::string_view s) {
        if (text_.substr(pos_, s.size()) != s) return false;
        pos_ += s.size();
        return true;
    }
    bool Char(char& c) {
        if (pos_ >= text_.size()) return false;
        c = text_[pos_++];
        return true;
    }
    template <class N>
    bool Number(N& n, int base = 10) {
        const char* begin = text_.data() + pos_;
        const char* end = text_.data() + text_.size();
        // from_chars accepts a leading '-' for signed types only, and never '+' or spaces.
        auto [p, ec] = std::from_chars(begin, end, n, base);
        if (ec != std::errc() || p == begin) return false;
        pos_ += static_cast<size_t>(p - begin);
        return true;
    }
    bool Bytes(size_t count, std::string_view& out) {
        if (text_.size() - pos_ < count) return false;
        out = text_.substr(pos_, count);
        pos_ += count;
        return true;
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

}  // namespace

std::string Encode(const PrefsTable& table) {
    std::string out;
    size_t estimate = 24;
    for (const auto& [key, value] : table) {
        estimate += key.size() + 24;
        if (auto* s = std::get_if<std::string>(&value)) estimate += s->size() + 12;
    }
    out.reserve(estimate);
    out += "count ";
    AppendNumber(out, static_cast<long long>(table.size()));
    out += '\n';
    for (const auto& [key, value] : table) {
        const char type = std::visit(
            [](const auto& v) -> char {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, int>) return 'i';
                else if constexpr (std::is_same_v<V, float>) return 'f';
                else if constexpr (std::is_same_v<V, bool>) return 'b';
                else return 's';
            },
            value);
        out += type;
        out += ' ';
        AppendNumber(out, static_cast<long long>(key.size()));
        out += ' ';
        out += key;
        out += ' ';
        switch (type) {
            case 'i': AppendNumber(out, std::get<int>(value)); break;
            case 'b': out += std::get<bool>(value) ? '1' : '0'; break;
            case 'f': {
                char buf[9];
                auto bits = std::bit_cast<uint32_t>(std::get<float>(value));
                static constexpr char kHex[] = "0123456789abcdef";
                for (int i = 7; i >= 0; --i) {
                    buf[i] = kHex[bits & 15];
                    bits >>= 4;
                }
                out.append(buf, 8);
                break;
            }
            default: {
                const auto& s = std::get<std::string>(value);
                AppendNumber(out, static_cast<long long>(s.size()));
                out += ' ';
                out += s;
            }
        }
        out += '\n';
    }
    return out;
}

bool Decode(std::string_view text, PrefsTable& table, std::string& why) {
    table.clear();
    Reader r(text);
    auto fail = [&](std::string reason) {
        table.clear();
        why = std::move(reason);
        return false;
    };
    size_t count = 0;
    if (!r.Literal("count ") || !r.Number(count) || !r.Expect('\n')) return fail("bad entry count");
    for (size_t i = 0; i < count; ++i) {
        const std::string at = " in entry " + std::to_string(i);
        char type = 0;
        size_t keyLength = 0;
        std::string_view key;
        if (!r.Char(type) || !r.Expect(' ') || !r.Number(keyLength) || !r.Expect(' ') || !r.Bytes(keyLength, key) ||
            !r.Expect(' '))
            return fail("bad key" + at);
        PrefsValue value;
        switch (type) {
            case 'i': {
                int n = 0;
                if (!r.Number(n)) return fail("bad integer" + at);
                value = n;
                break;
            }
            case 'b': {
                char c = 0;
                if (!r.Char(c) || (c != '0' && c != '1')) return fail("bad boolean" + at);
                value = c == '1';
                break;
            }
            case 'f': {
                std::string_view hex;
                uint32_t bits = 0;
                if (!r.Bytes(8, hex)) return fail("bad float" + at);
                auto [p, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), bits, 16);
                if (ec != std::errc() || p != hex.data() + hex.size()) return fail("bad float" + at);
                value = std::bit_cast<float>(bits);
                break;
            }
            case 's': {
                size_t length = 0;
                std::string_view s;
                if (!r.Number(length) || !r.Expect(' ') || !r.Bytes(length, s)) return fail("bad string" + at);
                value = std::string(s);
                break;
            }
            default: return fail("unknown value type" + at);
        }
        if (!r.Expect('\n')) return fail("bad line end" + at);
        if (!table.emplace(std::string(key), std::move(value)).second) return fail("duplicate key" + at);
    }
    if (!r.AtEnd()) return fail("unexpected bytes after the last entry");
    return true;
}

}  // namespace prefs_format

// ---------------------------------------------------------------------------------------------
// Self-saving

StoreAutoSave::StoreAutoSave(std::function<bool()> isDirty, std::function<void()> save)
    : isDirty_(std::move(isDirty)), save_(std::move(save)) {}

void StoreAutoSave::Attach() {
    if (!Application::onEndOfFrame().Contains(this))
        Application::onEndOfFrame().Add(this, [this] { OnEndOfFrame(); });
    if (!Application::onPause().Contains(this))
        Application::onPause().Add(this, [this](bool paused) {
            if (paused) save_();
        });
    if (!Application::onQuit().Contains(this)) Application::onQuit().Add(this, [this] { save_(); });
}

void StoreAutoSave::Detach() {
    Application::onEndOfFrame().Remove(this);
    Application::onPause().Remove(this);
    Application::onQuit().Remove(this);
}

void StoreAutoSave::NoteSaved() {
    hasSaved_ = true;
    lastSave_ = Time::realtimeSinceStartupAsDouble();
}

void StoreAutoSave::Forget() {
    hasSaved_ = false;
    lastSave_ = 0;
}

void StoreAutoSave::OnEndOfFrame() {
    if (!isDirty_()) return;
    const double now = Time::realtimeSinceStartupAsDouble();
    // A clock that went back (the runtime was reset) counts as "long ago".
    if (!hasSaved_ || now - lastSave_ >= kMinSaveInterval || now < lastSave_) save_();
}

// ---------------------------------------------------------------------------------------------
// The store

namespace {

constexpr const char* kMagic = "BALLSORT-PLAYERPREFS 1";

struct PrefsState {
    bool loaded = false;
    bool dirty = false;
    bool saveFailing = false;
    std::unique_ptr<GuardedFile> file;
    PrefsTable table;
    StoreAutoSave autoSave{[] { return S().dirty; }, [] { PlayerPrefs::Save(); }};

    static PrefsState& S() {
        static PrefsState s;
        return s;
    }
};

PrefsState& Loaded() {
    auto& s = PrefsState::S();
    if (s.loaded) return s;
    s.loaded = true;
    s.dirty = false;
    s.table.clear();
    if (!s.file) s.file = std::make_unique<GuardedFile>(Application::persistentDataPath() + "/" + PlayerPrefs::kFileName,
                                                        kMagic, "PlayerPrefs");
    s.file->Load([&](std::string_view payload, std::string& why) { return prefs_format::Decode(payload, s.table, why); });
    s.autoSave.Attach();
    return s;
}

template <class T>
T Get(std::string_view key, T def) {
    auto& s = Loaded();
    auto it = s.table.find(key);
    if (it == s.table.end()) return def;
    if (auto* v = std::get_if<T>(&it->second)) return *v;
    return def;
}

template <class T>
void Set(std::string_view key, T value) {
    auto& s = Loaded();
    auto it = s.table.find(key);
    if (it == s.table.end()) {
        s.table.emplace(std::string(key), PrefsValue(std::move(value)));
    } else {
        if (auto* v = std::get_if<T>(&it->second); v && *v == value) return;
        it->second = std::move(value);
    }
    s.dirty = true;
}

}  // namespace

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) { return Get<int>(key, defaultValue); }
void PlayerPrefs::SetInt(std::string_view key, int value) { Set<int>(key, value); }
float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) { return Get<float>(key, defaultValue); }
void PlayerPrefs::SetFloat(std::string_view key, float value) {
    auto& s = Loaded();
    // Compare bits, so that a NaN written twice is no change and -0 replaces +0.
    auto it = s.table.find(key);
    if (it != s.table.end()) {
        if (auto* v = std::get_if<float>(&it->second); v && std::bit_cast<uint32_t>(*v) == std::bit_cast<uint32_t>(value))
            return;
        it->second = value;
    } else {
        s.table.emplace(std::string(key), PrefsValue(value));
    }
    s.dirty = true;
}
std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    auto& s = Loaded();
    auto it = s.table.find(key);
    if (it != s.table.end())
        if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return std::string(defaultValue);
}
void PlayerPrefs::SetString(std::string_view key, std::string_view value) { Set<std::string>(key, std::string(value)); }

bool PlayerPrefs::HasKey(std::string_view key) {
    auto& s = Loaded();
    return s.table.find(key) != s.table.end();
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    auto& s = Loaded();
    auto it = s.table.find(key);
    if (it == s.table.end()) return;
    s.table.erase(it);
    s.dirty = true;
}

void PlayerPrefs::DeleteAll() {
    auto& s = Loaded();
    if (s.table.empty()) return;
    s.table.clear();
    s.dirty = true;
}

void PlayerPrefs::Save() {
    auto& s = Loaded();
    if (!s.dirty) return;
    std::string error;
    const bool ok = s.file->Save(prefs_format::Encode(s.table), &error);
    s.autoSave.NoteSaved();
    if (ok) {
        s.dirty = false;
        if (s.saveFailing) Debug::Log("PlayerPrefs: saving works again");
        s.saveFailing = false;
    } else if (!s.saveFailing) {
        // Reported once per run of failures; the store keeps its changes and retries.
        s.saveFailing = true;
        Debug::LogError("PlayerPrefs: cannot save: " + error);
    }
}

std::string PlayerPrefs::FilePath() { return Loaded().file->path(); }

bool PlayerPrefs::HasUnsavedChanges() { return Loaded().dirty; }

void PlayerPrefs::ReloadForTests() {
    auto& s = PrefsState::S();
    s.loaded = false;
    s.dirty = false;
    s.table.clear();
    Loaded();
}

void PlayerPrefs::ResetForTests() {
    auto& s = PrefsState::S();
    s.loaded = false;
    s.dirty = false;
    s.saveFailing = false;
    s.table.clear();
    s.file.reset();
    s.autoSave.Forget();
}

}  // namespace engine
