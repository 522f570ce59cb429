#pragma once
// A fresh, empty folder under /tmp for one test, removed with everything in it afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

class TempFolder {
public:
    TempFolder() {
        char tmpl[] = "/tmp/ballsort-test-XXXXXX";
        if (mkdtemp(tmpl)) path_ = tmpl;
        EXPECT_FALSE(path_.empty()) << "mkdtemp failed";
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};
