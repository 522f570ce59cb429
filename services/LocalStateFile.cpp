#include "services/LocalStateFile.h"

#include <cstdio>

#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/Debug.h"
#include "engine/Json.h"

namespace services {

std::string LocalStateFile::FilePath() const { return engine::Application::persistentDataPath() + "/" + fileName_; }

nlohmann::json LocalStateFile::Load() const {
    const std::string path = FilePath();
    std::string text, error;
    auto status = engine::AtomicFile::Read(path, text, &error);
    if (status == engine::AtomicFile::ReadStatus::Missing) return nlohmann::json::object();
    if (status == engine::AtomicFile::ReadStatus::Failed) {
        engine::Debug::LogWarning("Cannot read " + path + ": " + error);
        return nlohmann::json::object();
    }
    nlohmann::json doc;
    if (!engine::Json::TryParse(text, doc, &error) || !doc.is_object()) {
        std::string aside = engine::AtomicFile::SetAside(path);
        engine::Debug::LogWarning("Ignoring the damaged file " + path + (error.empty() ? "" : ": " + error) +
                                  (aside.empty() ? "" : " (kept as " + aside + ")"));
        return nlohmann::json::object();
    }
    return doc;
}

bool LocalStateFile::Save(const nlohmann::json& state) const {
    std::string error;
    const std::string path = FilePath();
    if (engine::AtomicFile::Write(path, state.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), &error))
        return true;
    engine::Debug::LogWarning("Cannot save " + path + ": " + error);
    return false;
}

void LocalStateFile::Remove() const { std::remove(FilePath().c_str()); }

}  // namespace services
