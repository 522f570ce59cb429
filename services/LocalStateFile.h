#pragma once
// What a local stand-in remembers across launches, as a real client would keep it on the device
// (the signed-in user, the installation id, the activated remote values): one JSON object in a
// file of the data folder, replaced atomically at each save.
//
// A file that is missing reads as empty.  A file that is not a JSON object is reported, set aside
// for inspection and read as empty, so a damaged file never stops the service.
#include <string>

#include <nlohmann/json.hpp>

namespace services {

class LocalStateFile {
public:
    explicit LocalStateFile(std::string fileName) : fileName_(std::move(fileName)) {}

    // The saved object (empty when there is none or it was unusable).
    nlohmann::json Load() const;
    // Replaces the file with `state`; false (logged) when it could not be written.
    bool Save(const nlohmann::json& state) const;
    void Remove() const;
    std::string FilePath() const;

private:
    std::string fileName_;
};

}  // namespace services
