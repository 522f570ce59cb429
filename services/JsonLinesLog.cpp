#include "services/JsonLinesLog.h"

#include "engine/Application.h"
#include "engine/Debug.h"

namespace services {
namespace {
bool g_keepLines = false;
}  // namespace

void JsonLinesLog::KeepLinesForTests(bool keep) { g_keepLines = keep; }

std::string JsonLinesLog::FilePath() const { return engine::Application::persistentDataPath() + "/" + fileName_; }

void JsonLinesLog::Clear() {
    lines_.clear();
    seq_ = 0;
}

void JsonLinesLog::Append(nlohmann::json line) {
    // "seq" first, so a reader sees the order at a glance.
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["seq"] = ++seq_;
    for (auto& [k, v] : line.items()) out[k] = v;
    // Invalid UTF-8 in a value from outside is written replaced, never thrown.
    const std::string text = out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (g_keepLines) {
        line["seq"] = seq_;
        lines_.push_back(std::move(line));
    }

    // The file of the data folder in use now: opened again when the folder changed.
    const std::string path = FilePath();
    std::string why;
    bool ok = true;
    if (file_.path() != path) ok = file_.Open(path, &why);
    if (ok) ok = file_.Append(text, &why);
    if (!ok && !failing_) engine::Debug::LogWarning("Cannot append to " + path + ": " + why);
    failing_ = !ok;
}

}  // namespace services
