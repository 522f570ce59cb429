#pragma once
// A record of what a stand-in service was asked to send: one JSON object a line, appended to a
// file in the data folder (so a developer can read what a run sent), and kept in memory for tests.
//
//   JsonLinesLog log("analytics.jsonl");
//   log.Append({{"kind", "event"}, {"name", "level_won"}});   // {"seq":1,"kind":"event",...}
//
// Every line carries "seq", its position in the run (from 1).  The file is opened for each line,
// so it always lives in the current data folder; a line that cannot be written is reported once
// per failure streak and kept in memory all the same.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace services {

class JsonLinesLog {
public:
    explicit JsonLinesLog(std::string fileName) : fileName_(std::move(fileName)) {}

    void Append(nlohmann::json line);
    // The lines appended in this run (or since Clear), oldest first.
    const std::vector<nlohmann::json>& Lines() const { return lines_; }
    // Forgets the lines in memory (the file keeps them).
    void Clear();
    // The file's full path in the current data folder.
    std::string FilePath() const;

private:
    std::string fileName_;
    std::vector<nlohmann::json> lines_;
    int seq_ = 0;
    bool failing_ = false;
};

}  // namespace services
