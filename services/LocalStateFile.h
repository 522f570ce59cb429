#pragma once
// What a local stand-in remembers across launches, as a real client would keep it on the device
// (the signed-in user, the installation id, the activated remote values): one JSON object in a
// file of the data folder, replaced atomically at each save.
//
// A file that is missing reads as empty.  A file that is not a JSON object is reported, set aside
// for inspection and read as empty, so a damaged file never stops the service.  A file that cannot
// be read (a link, FIFO, device or folder in its place, a file over the size cap, an I/O error) is
// reported, read as empty and left as it is: saves to it are refused for the rest of the run.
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
    mutable std::string saveRefusal_;  // why the last load forbids saving over the file
    mutable bool refusalReported_ = false;
};

}  // namespace services
