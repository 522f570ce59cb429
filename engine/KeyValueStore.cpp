/*
 * Keeps a table of typed values in memory and saves it as a whole to a guarded file. The file is
 * read on first use; edits only change the table and set a dirty flag. The end-of-frame hook,
 * pause, quit or an explicit Save encodes the table on the calling thread and hands the bytes to
 * StoreWriter. Results come back through a shared list that Collect reads, and a failed write sets
 * the dirty flag again so that a later save retries. Flush waits for writes already submitted; it
 * does not submit pending edits itself.
 */
#include "engine/KeyValueStore.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <exception>
#include <mutex>
#include <vector>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/StoreWriter.h"
#include "engine/Time.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// Table encoding

namespace prefs_format {
namespace {

// The error code can be ignored: the longest long long, -9223372036854775808, takes 20 characters
// and the buffer holds 24.
void AppendNumber(std::string& out, long long n) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
    (void)ec;
    out.append(buf, end);
}

// A cursor over the encoded text. A step that fails returns false and leaves pos_ where it was, so
// pos_ never passes the end of the text; Literal's substr and the subtraction in Bytes rely on
// that.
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
    // Stops at the first character that is not a digit, so callers check the separator themselves
    // with Expect. A number too large for N is a failure, not a wrapped value.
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
    // Compares with the bytes that remain instead of computing pos_ + count, which a huge length
    // from a damaged file could wrap around to a small number. The view points into the source
    // text, so it must be copied to outlive it.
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

// Writes a count line, then one line per entry: type letter, key length, key, value. An int 100
// under "hp" gives "count 1\ni 2 hp 100\n", and a string "Al" under "name" gives the line "s 4
// name 2 Al". Keys and strings carry their byte length, so they may contain spaces, newlines or
// NUL bytes without any escaping.
std::string Encode(const PrefsTable& table) {
    std::string out;
    // Only a capacity hint; a low estimate costs a reallocation, not correctness.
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
            // Floats are stored as their 32 bits in eight hex digits, so that NaN, -0 and every
            // fraction come back exactly. The loop fills from the right, lowest four bits first:
            // 1.0f becomes 3f800000.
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

// All or nothing: on failure the table is empty and `why` holds the reason, with the entry's index
// where there is one. The count exposes a file cut at a line end: with "count 2" and a single
// entry, reading fails with "bad key in entry 1". The count is not used to reserve memory, so an
// absurd value just fails at the first absent entry.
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
                // All eight characters must be digits: from_chars stops early on "3f80 000"
                // without an error, and only the end pointer shows it.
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
        // The key and string views point into `text`, so the table gets its own copies. A repeated
        // key fails the whole decode instead of letting one of the two values win.
        if (!table.emplace(std::string(key), std::move(value)).second) return fail("duplicate key" + at);
    }
    if (!r.AtEnd()) return fail("unexpected bytes after the last entry");
    return true;
}

}  // namespace prefs_format

// ---------------------------------------------------------------------------------------------
// The store

namespace {
// Outcomes of writes, filled by the writer's thread and read on the main thread, under the
// writer's results lock (which a fork never leaves held in the child).
struct Outcomes {
    std::vector<GuardedFile::SaveResult> results;
};

// A different type counts as a change even when the numbers agree, so float 1 replaces int 1. The
// index test also has to come first because std::get below throws when the types differ.
bool SameValue(const PrefsValue& stored, const PrefsValue& value) {
    if (stored.index() != value.index()) return false;
    // Bits, so that a NaN written twice is no change and -0 replaces +0.
    if (auto* f = std::get_if<float>(&stored)) return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(std::get<float>(value));
    return stored == value;
}
}  // namespace

struct KeyValueStore::State {
    std::string what;
    std::string fileName;
    std::string magic;
    Bind bind;

    bool loaded = false;
    // Set when the table holds something not yet handed to the writer, or when a write failed.
    bool dirty = false;
    std::string loadFailure;  // why the last load did not finish: the file is then never saved over
    Codec codec;
    // Null until the first load binds it, again after Reset, and also when binding threw.
    std::unique_ptr<GuardedFile> file;
    PrefsTable table;
    // Shared with the queued write jobs, so a job can still deliver its result whatever happens to
    // this State.
    std::shared_ptr<Outcomes> outcomes = std::make_shared<Outcomes>();

    bool failing = false;           // the last write failed (reported once)
    bool warned = false;            // the last write landed with a warning (reported once)
    bool refusalReported = false;   // "not saving in this run" said
    bool hasSaved = false;          // real time of the last save (or attempt), for spacing
    double lastSave = 0;

    // Lets the next problem be logged again and, with hasSaved false, the next end-of-frame save
    // run without waiting.
    void ClearReports() {
        failing = warned = refusalReported = hasSaved = false;
        lastSave = 0;
    }
};

// Stores the table in the text form above; the Codec fields not set here keep their defaults.
KeyValueStore::Codec KeyValueStore::PlainCodec() {
    Codec codec;
    codec.encode = [](const PrefsTable& table, std::string& payload) {
        payload = prefs_format::Encode(table);
        return true;
    };
    codec.decode = [](std::string_view payload, PrefsTable& table, std::string& why) {
        return prefs_format::Decode(payload, table, why);
    };
    return codec;
}

// Only stores the settings. The data folder is asked for and `bind` is called at the first load,
// so constructing a store touches no file.
KeyValueStore::KeyValueStore(std::string what, std::string fileName, std::string magic, Bind bind)
    : s_(std::make_unique<State>()) {
    s_->what = std::move(what);
    s_->fileName = std::move(fileName);
    s_->magic = std::move(magic);
    s_->bind = std::move(bind);
}

// Unsubscribes first, because the hooks capture `this`. Then it waits for submitted writes, and
// Collect logs a failure among them. Edits that no Save has picked up are not written here.
KeyValueStore::~KeyValueStore() {
    Detach();
    StoreWriter::Flush();
    Collect();
}

// Lookups and edits enter through here, which makes the first of them read the file. Later calls
// return at once until Reload or Reset clears `loaded`.
KeyValueStore::State& KeyValueStore::Loaded() {
    auto& s = *s_;
    if (s.loaded) return s;
    s.dirty = false;
    s.table.clear();
    s.loadFailure.clear();
    // Whatever this process saved earlier is on disk before we read.
    StoreWriter::Flush();
    Collect();
    try {
        // Reload keeps the file object and so the same folder and codec; after Reset the file is
        // null and `bind` runs again.
        if (!s.file) {
            const std::string folder = Application::persistentDataPath();
            s.codec = s.bind(folder);
            s.file = std::make_unique<GuardedFile>(folder + "/" + s.fileName, s.magic, s.what, s.codec.tag,
                                                   s.codec.wrongKeyMessage);
        }
        // With an unusable codec the file is not read: the table starts empty, and Save refuses
        // for the same reason.
        if (s.codec.unusable.empty())
            s.file->Load([&](std::string_view payload, std::string& why) { return s.codec.decode(payload, s.table, why); });
    } catch (const std::exception& e) {
        // Whatever was read is dropped, and the file is never saved over in this run: the store
        // keeps its values in memory only.
        s.table.clear();
        s.loadFailure = std::string("its file could not be loaded (") + e.what() + ")";
        Debug::LogError(s.what + ": " + s.loadFailure + "; the store keeps its values in memory only");
    }
    // Loaded only now: until here no save can run, so a load cut short never lets one overwrite
    // the file.
    s.loaded = true;
    Attach();
    return s;
}

// Runs after each load, so the Contains checks keep a Reload, or a use after Reset, from
// subscribing twice. The pause and quit hooks call Flush after Save because Save only queues the
// write.
void KeyValueStore::Attach() {
    if (!Application::onEndOfFrame().Contains(this)) Application::onEndOfFrame().Add(this, [this] { OnEndOfFrame(); });
    if (!Application::onPause().Contains(this))
        Application::onPause().Add(this, [this](bool paused) {
            if (!paused) return;
            Save();
            Flush();
        });
    if (!Application::onQuit().Contains(this))
        Application::onQuit().Add(this, [this] {
            Save();
            Flush();
        });
}

void KeyValueStore::Detach() {
    Application::onEndOfFrame().Remove(this);
    Application::onPause().Remove(this);
    Application::onQuit().Remove(this);
}

// Collect goes first, since a failed write sets dirty again. The first change is saved at the end
// of its own frame; changes after that gather in the table until kMinSaveInterval has passed since
// the last attempt, and then go out in one write. Direct calls to Save are not held back by the
// interval.
void KeyValueStore::OnEndOfFrame() {
    Collect();
    auto& s = *s_;
    if (!s.dirty) return;
    const double now = Time::realtimeSinceStartupAsDouble();
    // A clock that went back (the runtime was reset) counts as "long ago".
    if (!s.hasSaved || now - s.lastSave >= kMinSaveInterval || now < s.lastSave) Save();
}

// Takes the results out under the lock and handles them after releasing it, so logging does not
// hold up the writer. A success does not clear dirty, because the table may have changed after
// that job was prepared. The failing and warned flags limit the log to one message per run of
// failures or warnings.
void KeyValueStore::Collect() {
    auto& s = *s_;
    std::vector<GuardedFile::SaveResult> results;
    {
        std::lock_guard lock(StoreWriter::ResultsMutex());
        results.swap(s.outcomes->results);
    }
    for (const auto& r : results) {
        if (!r.landed) {
            // The values are still in memory: keep them dirty so that a later save retries.
            s.dirty = true;
            if (!s.failing) Debug::LogError(s.what + ": cannot save: " + r.error);
            s.failing = true;
            continue;
        }
        if (s.failing) Debug::Log(s.what + ": saving works again");
        s.failing = false;
        if (!r.warning.empty() && !s.warned) Debug::LogWarning(s.what + ": saved, but " + r.warning);
        s.warned = !r.warning.empty();
    }
}

// Returns once the write is queued; its outcome shows up in a later Collect.
void KeyValueStore::Save() {
    auto& s = Loaded();
    Collect();
    if (!s.dirty) return;
    // Recorded before the refusal and encoding checks, so that attempts which fail there are
    // spaced by the interval too, instead of repeating each frame.
    s.hasSaved = true;
    s.lastSave = Time::realtimeSinceStartupAsDouble();
    // loadFailure is tested first because a load that threw may have left s.file null.
    const std::string& refusal = !s.loadFailure.empty()     ? s.loadFailure
                                 : !s.codec.unusable.empty() ? s.codec.unusable
                                                             : s.file->saveRefusal();
    if (!refusal.empty()) {
        if (!s.refusalReported) Debug::LogError(s.what + ": not saving in this run: " + refusal);
        s.refusalReported = true;
        return;
    }
    std::string payload;
    // Dirty stays set here, so a later save tries again.
    if (!s.codec.encode(s.table, payload)) {
        if (!s.failing) Debug::LogError(s.what + ": cannot save: the values could not be encoded");
        s.failing = true;
        return;
    }
    // The job is prepared on the calling thread, so the writer's thread never touches the table
    // and edits may go on during the write. Dirty is cleared now, not on completion: an edit made
    // meanwhile sets it again and gets its own save.
    GuardedFile::SaveJob job = s.file->PrepareSave(payload);
    s.dirty = false;
    // Copied before the call, because the capture below moves `job` and the order in which
    // arguments are evaluated is not fixed.
    const std::string key = job.path;
    StoreWriter::Submit(key, [job = std::move(job), outcomes = s.outcomes] {
        GuardedFile::SaveResult result = GuardedFile::Write(job);
        // Locked only after the write, so the disk work does not block Collect.
        std::lock_guard lock(StoreWriter::ResultsMutex());
        outcomes->results.push_back(std::move(result));
    });
}

// Returns true when nothing is left to save. Edits not yet passed to Save make it false, as does a
// write that failed.
bool KeyValueStore::Flush() {
    StoreWriter::Flush();
    Collect();
    return !s_->loaded || !s_->dirty;
}

// Blocks until submitted writes finish, because only then is it known whether one failed and its
// values are still unsaved.
bool KeyValueStore::HasUnsavedChanges() {
    Loaded();
    return !Flush();
}

// When binding failed there is no file object, so the path is put together the same way Loaded
// does it.
std::string KeyValueStore::FilePath() {
    auto& s = Loaded();
    return s.file ? s.file->path() : Application::persistentDataPath() + "/" + s.fileName;
}

// Edits not yet passed to Save are lost, since loading clears the table. It also gives a store
// whose load failed another try, as loadFailure is cleared.
void KeyValueStore::Reload() {
    Flush();
    s_->loaded = false;
    Loaded();
}

// Drops unsaved edits and the binding but keeps the name, file name, magic and bind function.
// Nothing is read until the next use. The hooks stay subscribed, so a pause or quit can also
// trigger that load through Save.
void KeyValueStore::Reset() {
    Flush();
    auto& s = *s_;
    s.loaded = false;
    s.dirty = false;
    s.table.clear();
    s.loadFailure.clear();
    s.file.reset();
    s.codec = Codec{};
    s.ClearReports();
}

// Values are not converted between types: GetFloat on a key that holds int 3 returns the default,
// not 3.0.
template <class T>
T KeyValueStore::Get(std::string_view key, T defaultValue) {
    auto& s = Loaded();
    auto it = s.table.find(key);
    if (it == s.table.end()) return defaultValue;
    if (auto* v = std::get_if<T>(&it->second)) return *v;
    return defaultValue;
}

// Writing an equal value returns before dirty is set, so setting the same value each frame causes
// no saves. A value of another type replaces the old one together with its type.
template <class T>
void KeyValueStore::Set(std::string_view key, T value) {
    auto& s = Loaded();
    PrefsValue v(std::move(value));
    auto it = s.table.find(key);
    if (it == s.table.end()) {
        s.table.emplace(std::string(key), std::move(v));
    } else {
        if (SameValue(it->second, v)) return;
        it->second = std::move(v);
    }
    s.dirty = true;
}

int KeyValueStore::GetInt(std::string_view key, int d) { return Get<int>(key, d); }
void KeyValueStore::SetInt(std::string_view key, int v) { Set<int>(key, v); }
float KeyValueStore::GetFloat(std::string_view key, float d) { return Get<float>(key, d); }
void KeyValueStore::SetFloat(std::string_view key, float v) { Set<float>(key, v); }
bool KeyValueStore::GetBool(std::string_view key, bool d) { return Get<bool>(key, d); }
void KeyValueStore::SetBool(std::string_view key, bool v) { Set<bool>(key, v); }
// Does its own lookup instead of using Get, so that the default is copied into a string only when
// it is returned.
std::string KeyValueStore::GetString(std::string_view key, std::string_view d) {
    auto& s = Loaded();
    auto it = s.table.find(key);
    if (it != s.table.end())
        if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return std::string(d);
}
void KeyValueStore::SetString(std::string_view key, std::string_view v) { Set<std::string>(key, std::string(v)); }

bool KeyValueStore::HasKey(std::string_view key) {
    auto& s = Loaded();
    return s.table.find(key) != s.table.end();
}

void KeyValueStore::DeleteKey(std::string_view key) {
    auto& s = Loaded();
    auto it = s.table.find(key);
    if (it == s.table.end()) return;
    s.table.erase(it);
    s.dirty = true;
}

// Empties the table but does not remove the file; with the plain codec the next save writes "count
// 0".
void KeyValueStore::DeleteAll() {
    auto& s = Loaded();
    if (s.table.empty()) return;
    s.table.clear();
    s.dirty = true;
}

}  // namespace engine
