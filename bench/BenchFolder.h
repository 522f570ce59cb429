#pragma once
// A benchmark's own data folder, /tmp/ballsort-bench-<name>-XXXXXX, removed with everything in it
// when it goes.  Should the folder not be made, path() is /tmp (the run still goes on, its files
// left there) and nothing is removed.
//
//   BenchFolder folder("store");
//   engine::Application::SetPersistentDataPath(folder.path());
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

class BenchFolder {
public:
    explicit BenchFolder(const std::string& name) {
        std::string pattern = "/tmp/ballsort-bench-" + name + "-XXXXXX";
        made_ = mkdtemp(pattern.data()) != nullptr;
        path_ = made_ ? pattern : "/tmp";
    }
    ~BenchFolder() {
        std::error_code ec;
        if (made_) std::filesystem::remove_all(path_, ec);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    bool made_ = false;
};
