#pragma once
// The one record serialiser behind PlayerPrefsUtils (plain store) and ObscuredPrefsUtils (obscured
// store): every field of a record (engine/Record.h) is saved under
//     "<prefix>_<record type>_<field type>_<field name>"
// with the field type spelled by its short name ("Int32", "Single", "String", "Boolean",
// "DateTime", "List`1", "Dictionary`2").  Lists and dictionaries keep a count under K + "_Count"
// and their items under derived keys.  Reading one reads exactly `count` items: an item missing
// from the store (only in a damaged store) reads as its type's default, with a warning, so the
// items after a gap stay at their places.
//
// A Policy names the store and its two differences:
//   using Store = engine::PlayerPrefs;   // any store with the static GetInt/SetInt/GetFloat/
//                                        // SetFloat/GetString/SetString/HasKey/Save of the
//                                        // key-value stores (engine::KeyValueStore underneath)
//   kStoreName                           // for log messages
//   kBoolAsInt                           // true: a bool is the integer 1 or 0 (read: > 0);
//                                        // false: the store's own GetBool/SetBool
//   kReadsAbsentScalars                  // a record load reads scalar fields whose key is absent
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/DateTime.h"
#include "engine/Debug.h"
#include "engine/Record.h"
#include "engine/TextFormat.h"

namespace prefs_record {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

// Any map-like container: std::map, std::unordered_map, an insertion-ordered map...
template <class T>
concept Dictionary = requires(T& t, typename T::key_type k, typename T::mapped_type v) {
    typename T::key_type;
    typename T::mapped_type;
    t.emplace(std::move(k), std::move(v));
    t.begin();
    t.end();
    t.size();
};

template <class T>
concept Scalar = std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, bool> ||
                 std::is_same_v<T, std::string> || std::is_same_v<T, engine::DateTime>;

template <class T>
concept List = IsVector<T>::value;

template <class T>
concept Supported = Scalar<T> || List<T> || (Dictionary<T> && !List<T>);

// Short type name of a field type, as the key scheme spells it.
template <class T>
std::string TypeName() {
    if constexpr (std::is_same_v<T, int>) return "Int32";
    else if constexpr (std::is_same_v<T, float>) return "Single";
    else if constexpr (std::is_same_v<T, bool>) return "Boolean";
    else if constexpr (std::is_same_v<T, std::string>) return "String";
    else if constexpr (std::is_same_v<T, engine::DateTime>) return "DateTime";
    else if constexpr (List<T>) return "List`1";
    else if constexpr (Dictionary<T>) return "Dictionary`2";
    else static_assert(Supported<T>, "this field type has no encoding in the key-value stores");
}

}  // namespace prefs_record

// One field as the serialiser sees it: its name and its type's short name.
struct PrefsFieldInfo {
    std::string Name;
    std::string FieldTypeName;

    template <class F>
    static PrefsFieldInfo Of(std::string name) {
        return PrefsFieldInfo{std::move(name), prefs_record::TypeName<F>()};
    }
};

template <class Policy>
class PrefsRecordSerializer {
public:
    static constexpr const char* DATE_TIME_FORMAT = "yyyy/MM/dd HH:mm:ss";
    static constexpr const char* DICT_KEY_FORMAT = "{0}_key_{1}";
    static constexpr const char* DICT_VALUE_FORMAT = "{0}_value_{1}";
    static constexpr const char* LIST_ITEM_FORMAT = "{0}_{1}";
    static constexpr const char* COUNT_SUFFIX = "_Count";

    // keyName + "_" + record type + "_" + field type + "_" + field name.
    static std::string GetSplicingName(std::string_view keyName, std::string_view recordTypeName,
                                       const PrefsFieldInfo& info) {
        std::string out;
        out.reserve(keyName.size() + recordTypeName.size() + info.FieldTypeName.size() + info.Name.size() + 3);
        out.append(keyName).append("_").append(recordTypeName).append("_");
        out.append(info.FieldTypeName).append("_").append(info.Name);
        return out;
    }

    // Saves every field of the record, then saves the store.  A null record does nothing.
    template <engine::Record T>
    static void SaveData(const T* data) {
        if (data) SaveData(*data);
    }
    template <engine::Record T>
    static void SaveData(const T& data) {
        const std::string_view record = T::kRecordName;
        auto save = [&](const char* name, auto& member) {
            using F = std::decay_t<decltype(member)>;
            SaveValue(member, GetSplicingName(record, record, PrefsFieldInfo::Of<F>(name)));
        };
        if constexpr (requires(const T& t) { t.VisitFields(save); }) {
            data.VisitFields(save);
        } else {
            T copy = data;  // a record without a const visitor: walk a copy, the caller's stays untouched
            copy.VisitFields(save);
        }
        Policy::Store::Save();
    }

    // A new record with its built-in defaults, its fields read back from the store.
    template <engine::Record T>
    static T LoadData() {
        T data{};
        const std::string_view record = T::kRecordName;
        auto load = [&](const char* name, auto& member) {
            using F = std::decay_t<decltype(member)>;
            const std::string key = GetSplicingName(record, record, PrefsFieldInfo::Of<F>(name));
            if constexpr (prefs_record::Scalar<F>) {
                if (!Policy::kReadsAbsentScalars && !Policy::Store::HasKey(key)) return;
            }
            member = ReadValue<F>(key);
        };
        data.VisitFields(load);
        return data;
    }

    template <class V>
    static void SaveValue(const V& value, std::string_view key) {
        static_assert(prefs_record::Supported<V>, "this type has no encoding in the key-value stores");
        if constexpr (std::is_same_v<V, int>) {
            Policy::Store::SetInt(key, value);
        } else if constexpr (std::is_same_v<V, float>) {
            Policy::Store::SetFloat(key, value);
        } else if constexpr (std::is_same_v<V, bool>) {
            WriteBool(key, value);
        } else if constexpr (std::is_same_v<V, std::string>) {
            Policy::Store::SetString(key, value);
        } else if constexpr (std::is_same_v<V, engine::DateTime>) {
            Policy::Store::SetString(key, value.ToString(DATE_TIME_FORMAT));
        } else if constexpr (prefs_record::List<V>) {
            Policy::Store::SetInt(CountKey(key), static_cast<int>(value.size()));
            int i = 0;
            for (const auto& item : value) SaveValue(item, ItemKey(LIST_ITEM_FORMAT, key, i++));
        } else {
            Policy::Store::SetInt(CountKey(key), static_cast<int>(value.size()));
            int i = 0;
            for (const auto& [k, v] : value) {
                SaveValue(k, ItemKey(DICT_KEY_FORMAT, key, i));
                SaveValue(v, ItemKey(DICT_VALUE_FORMAT, key, i));
                ++i;
            }
        }
    }

    template <class V>
    static V ReadValue(std::string_view key) {
        static_assert(prefs_record::Supported<V>, "this type has no encoding in the key-value stores");
        if constexpr (std::is_same_v<V, int>) {
            return Policy::Store::GetInt(key, 0);
        } else if constexpr (std::is_same_v<V, float>) {
            return Policy::Store::GetFloat(key, 0.f);
        } else if constexpr (std::is_same_v<V, bool>) {
            return ReadBool(key);
        } else if constexpr (std::is_same_v<V, std::string>) {
            return Policy::Store::GetString(key, "");
        } else if constexpr (std::is_same_v<V, engine::DateTime>) {
            // Empty or not in the exact format: the minimum date-time ("never").
            return engine::DateTime::ParseExactOrMin(Policy::Store::GetString(key, ""), DATE_TIME_FORMAT);
        } else if constexpr (prefs_record::List<V>) {
            V list;
            const int count = ItemCount(key);
            Gaps gaps;
            for (int i = 0; i < count; ++i) {
                const std::string itemKey = ItemKey(LIST_ITEM_FORMAT, key, i);
                // A missing item (only in a damaged store) reads as its type's default.
                if (!IsStored<typename V::value_type>(itemKey)) gaps.Add(i);
                list.push_back(ReadValue<typename V::value_type>(itemKey));
            }
            gaps.Report(key, count);
            return list;
        } else {
            V dict;
            const int count = ItemCount(key);
            Gaps gaps;
            for (int i = 0; i < count; ++i) {
                const std::string keyKey = ItemKey(DICT_KEY_FORMAT, key, i);
                const std::string valueKey = ItemKey(DICT_VALUE_FORMAT, key, i);
                if (!IsStored<typename V::key_type>(keyKey) || !IsStored<typename V::mapped_type>(valueKey))
                    gaps.Add(i);
                auto k = ReadValue<typename V::key_type>(keyKey);
                auto v = ReadValue<typename V::mapped_type>(valueKey);
                // A repeated key (only in a damaged store) keeps its first value.
                if (!dict.emplace(std::move(k), std::move(v)).second)
                    engine::Debug::LogWarning(std::string(Policy::kStoreName) + ": entry " + std::to_string(i) +
                                              " of " + std::string(key) + " repeats a key; ignored");
            }
            gaps.Report(key, count);
            return dict;
        }
    }

    // The most items a list or dictionary reads: a damaged count beyond it is cut to it (with a
    // warning) so that it cannot stall the game building millions of default items.
    static constexpr int kMaxItems = 100000;

private:
    static bool ReadBool(std::string_view key) {
        if constexpr (Policy::kBoolAsInt) return Policy::Store::GetInt(key, 0) > 0;
        else return Policy::Store::GetBool(key, false);
    }
    static void WriteBool(std::string_view key, bool value) {
        if constexpr (Policy::kBoolAsInt) Policy::Store::SetInt(key, value ? 1 : 0);
        else Policy::Store::SetBool(key, value);
    }
    static std::string CountKey(std::string_view key) { return std::string(key) + COUNT_SUFFIX; }
    static std::string ItemKey(std::string_view format, std::string_view key, int i) {
        return engine::FormatText(format, {key, std::to_string(i)});
    }
    template <class V>
    static bool IsStored(const std::string& key) {
        if constexpr (prefs_record::Scalar<V>) return Policy::Store::HasKey(key);
        else return Policy::Store::HasKey(CountKey(key));
    }
    // The stored count, 0 when negative and at most kMaxItems.
    static int ItemCount(std::string_view key) {
        const int count = Policy::Store::GetInt(CountKey(key), 0);
        if (count < 0) {
            engine::Debug::LogWarning(std::string(Policy::kStoreName) + ": " + std::string(key) + " claims " +
                                      std::to_string(count) + " items; read as none");
            return 0;
        }
        if (count > kMaxItems) {
            engine::Debug::LogWarning(std::string(Policy::kStoreName) + ": " + std::string(key) + " claims " +
                                      std::to_string(count) + " items; only the first " + std::to_string(kMaxItems) +
                                      " are read");
            return kMaxItems;
        }
        return count;
    }
    // The items of one collection missing from the store, reported in one line.
    struct Gaps {
        int missing = 0;
        int first = -1;
        void Add(int i) {
            if (missing++ == 0) first = i;
        }
        void Report(std::string_view key, int count) const {
            if (missing == 0) return;
            engine::Debug::LogWarning(std::string(Policy::kStoreName) + ": " + std::string(key) + " misses " +
                                      std::to_string(missing) + " of its " + std::to_string(count) +
                                      " items (the first is item " + std::to_string(first) +
                                      "); they read as their defaults");
        }
    };
};
