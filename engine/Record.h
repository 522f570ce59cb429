#pragma once
// Records: plain structs that list their persisted fields, in declaration order, to a visitor.
//
//   struct Settings {
//       static constexpr const char* kRecordName = "Settings";
//       int Version = 1;
//       std::string Name = "x";
//       template <class V> void VisitFields(V& v) { v("Version", Version); v("Name", Name); }
//   };
//
// The JSON utility, the remote-configuration record and the key-value record serialisers all
// walk records this way.  A visitor is any callable taking (const char* name, Field& member).
#include <concepts>

namespace engine {

struct FieldCounter {
    int count = 0;
    template <class F>
    void operator()(const char*, F&) { ++count; }
};

template <class R>
concept Record = requires(R& r, FieldCounter& v) {
    { R::kRecordName };
    r.VisitFields(v);
};

}  // namespace engine
