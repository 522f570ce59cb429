#pragma once
// A JSON object that a tester puts in the data folder to steer a local stand-in: the remote
// configuration override, the offers backend's players, the store's price list, the mega-rewards
// offers.  Read as every file of the folder is read (engine::AtomicFile::Read): never through a
// link, only a regular file, up to a size cap; then through the engine's JSON reader, which refuses
// nesting deeper than it walks safely and NUL bytes.
//
// Example:
//     const DataFolderJson file = ReadDataFolderJson(path, kLimit);
//     if (file.status == DataFolderJson::Status::Unusable)
//         engine::Debug::LogWarning("Price list " + path + " " + file.why + "; the built-in prices are used.");
#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/AtomicFile.h"

namespace services {

struct DataFolderJson {
    enum class Status { Missing, Ok, Unusable };
    Status status = Status::Missing;
    nlohmann::json doc = nlohmann::json::object();  // the object when Ok, else empty
    // Unusable: why, as the end of a sentence that starts with the file's path ("is not valid JSON
    // (...)", "is not a JSON object but array", "cannot be read (...)").
    std::string why;
};

DataFolderJson ReadDataFolderJson(const std::string& path, size_t limit = engine::AtomicFile::kReadLimit);

}  // namespace services
