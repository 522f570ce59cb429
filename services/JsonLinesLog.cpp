#include "services/JsonLinesLog.h"

#include <fcntl.h>
#include <unistd.h>

#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/Debug.h"

namespace services {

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
    std::string text = out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    line["seq"] = seq_;
    lines_.push_back(std::move(line));

    const std::string path = FilePath();
    std::string why;
    int fd = engine::AtomicFile::OpenRegular(path, O_WRONLY | O_CREAT | O_APPEND, &why);
    bool ok = fd >= 0;
    if (ok) {
        ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        if (!ok) why = "cannot write " + path;
        ::close(fd);
    }
    if (!ok && !failing_) engine::Debug::LogWarning("Cannot append to " + path + ": " + why);
    failing_ = !ok;
}

}  // namespace services
