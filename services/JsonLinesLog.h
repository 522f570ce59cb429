#pragma once
// A record of what a stand-in service was asked to send: one JSON object a line, appended to a
// file in the data folder, so a developer can read what a run sent.
//
//   JsonLinesLog log("analytics.jsonl");
//   log.Append({{"kind", "event"}, {"name", "level_won"}});   // {"seq":1,"kind":"event",...}
//
// Every line carries "seq", its position in the run (from 1).  The file is written through a
// RotatingFile: each line lands whole or not at all (a short write is taken back), the file is
// rotated at 1 MiB keeping two old files ("analytics.1.jsonl", "analytics.2.jsonl"), it is never
// opened through a link or when it is no regular file, and it stays open between lines (opened
// again when the data folder changes).  A line that cannot be written is reported once per
// failure streak and dropped: nothing is kept in memory beyond the line being written, however
// long the game runs.  Tests that read the lines back turn on KeepLinesForTests.
#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/RotatingFile.h"

namespace services {

class JsonLinesLog {
public:
    explicit JsonLinesLog(std::string fileName) : fileName_(std::move(fileName)) {}

    void Append(nlohmann::json line);
    // While on (every log at once), Lines() holds each line appended since, oldest first.
    static void KeepLinesForTests(bool keep);
    const std::vector<nlohmann::json>& Lines() const { return lines_; }
    // Forgets the lines kept for tests and starts "seq" again (the file keeps its lines).
    void Clear();
    // The file's full path in the current data folder.
    std::string FilePath() const;
    // Size at which the file is rotated (tests make it small).
    void SetRotationLimit(size_t bytes) { file_.SetLimit(bytes); }

private:
    std::string fileName_;
    engine::RotatingFile file_;
    std::vector<nlohmann::json> lines_;
    int seq_ = 0;
    bool failing_ = false;
};

}  // namespace services
