/*
 * Turns a file into one of three results: missing, a JSON object, or unusable with a reason the
 * caller can log. A missing file keeps the default empty object, so callers may search doc without
 * a separate check.
 */
#include "services/DataFolderJson.h"

#include "engine/Json.h"

namespace services {

DataFolderJson ReadDataFolderJson(const std::string& path, size_t limit) {
    DataFolderJson out;
    std::string text, error;
    switch (engine::AtomicFile::Read(path, text, &error, limit)) {
        case engine::AtomicFile::ReadStatus::Missing: return out;
        case engine::AtomicFile::ReadStatus::Failed:
            out.status = DataFolderJson::Status::Unusable;
            out.why = "cannot be read (" + error + ")";
            return out;
        case engine::AtomicFile::ReadStatus::Ok: break;
    }
    nlohmann::json doc;
    // Set before the checks so that both early returns below report Unusable; only a parsed object
    // changes it to Ok.
    out.status = DataFolderJson::Status::Unusable;
    if (!engine::Json::TryParse(text, doc, &error)) {
        out.why = "is not valid JSON (" + error + ")";
        return out;
    }
    if (!doc.is_object()) {
        out.why = std::string("is not a JSON object but ") + doc.type_name();
        return out;
    }
    out.status = DataFolderJson::Status::Ok;
    out.doc = std::move(doc);
    return out;
}

}  // namespace services
