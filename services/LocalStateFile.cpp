/*
 * Keeps one JSON object on disk, with Load deciding whether Save may write. Call Load first: a
 * failed read is what sets the refusal, and Save does not look at the existing file itself.
 */
#include "services/LocalStateFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/Debug.h"
#include "engine/Json.h"

namespace services {

std::string LocalStateFile::FilePath() const { return engine::Application::persistentDataPath() + "/" + fileName_; }

nlohmann::json LocalStateFile::Load() const {
    const std::string path = FilePath();
    std::string text, error;
    // Each load judges the file afresh, so a later one that succeeds allows saving again.
    saveRefusal_.clear();
    refusalReported_ = false;
    auto status = engine::AtomicFile::Read(path, text, &error);
    if (status == engine::AtomicFile::ReadStatus::Missing) return nlohmann::json::object();
    if (status == engine::AtomicFile::ReadStatus::Failed) {
        engine::Debug::LogWarning("Cannot read " + path + " (" + error + "); it is left as it is and not saved over");
        saveRefusal_ = path + " could not be read (" + error + ")";
        return nlohmann::json::object();
    }
    nlohmann::json doc;
    if (!engine::Json::TryParse(text, doc, &error) || !doc.is_object()) {
        // The damaged file is moved away before returning and no refusal is set, so the next Save
        // can write a new one.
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
    if (!saveRefusal_.empty()) {
        if (!refusalReported_) engine::Debug::LogWarning("Not saving " + path + " in this run: " + saveRefusal_);
        refusalReported_ = true;
        return false;
    }
    // The replace handler substitutes invalid UTF-8 in strings; the library's default would throw
    // from dump.
    if (engine::AtomicFile::Write(path, state.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), &error))
        return true;
    engine::Debug::LogWarning("Cannot save " + path + ": " + error);
    return false;
}

void LocalStateFile::Remove() const {
    // Only a file of ours: a link, FIFO or folder in its place stays.
    const std::string path = FilePath();
    struct stat st{};
    // lstat looks at the path itself, where stat would follow a link and report its target as a
    // regular file.
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
}

}  // namespace services
