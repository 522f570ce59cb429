#pragma once
// Command-line flags of the game.
#include <string>
#include <vector>

struct Options {
    bool headless = false;
    int frames = -1;  // -1: until the window closes (headless: kDefaultHeadlessFrames)
    std::string dataDir;
    std::string screenshot;
    // The window's size, and the headless frame's (the canvas follows its shape).
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    bool help = false;

    static constexpr int kDefaultHeadlessFrames = 60;
    static constexpr int kDefaultWidth = 450;
    static constexpr int kDefaultHeight = 800;

    // False with a message in `error` on an unknown flag or a bad value.
    static bool Parse(const std::vector<std::string>& args, Options& out, std::string& error);
    static const char* Usage();
};
