/*
 * Reads the argument list once from left to right into an Options struct, and holds the help text.
 * Flags that need a value go through takeValue, and the number checkers write their outputs only
 * when the text passes. The first bad argument ends the pass with a message, and fields already
 * set by earlier flags stay set. A repeated flag is applied again, so its last value wins.
 */
#include "Options.h"

#include "engine/Parse.h"

namespace {

// Refusing negatives means -1, the "until closed" default, cannot be asked for by flag; 0 is
// accepted.
bool ParseCount(const std::string& text, int& out) {
    int v = 0;
    if (!engine::Parse::TryInteger(text, v) || v < 0) return false;
    out = v;
    return true;
}

// "WxH", each side 100 to 8000 pixels.
bool ParseSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    int w = 0, h = 0;
    // The npos test must come first: for "500", x + 1 would wrap to 0 and both substrings would be
    // the whole text, giving 500x500.
    if (x == std::string::npos || !engine::Parse::TryInteger(text.substr(0, x), w) || !engine::Parse::TryInteger(text.substr(x + 1), h))
        return false;
    // Both limits are inclusive: 100x8000 passes, 99x800 does not. The outputs are written after
    // this test, so a bad size never changes just one side.
    if (w < 100 || h < 100 || w > 8000 || h > 8000) return false;
    width = w;
    height = h;
    return true;
}

}  // namespace

// The program name must not be in args, since element 0 is already read as a flag. --help does not
// end the pass, so a bad flag after it still fails.
bool Options::Parse(const std::vector<std::string>& args, Options& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        std::string value;
        bool inlineValue = false;
        // Only the first '=' splits, so "--data-dir=a=b" gives the value "a=b". A single-dash
        // argument is left whole.
        if (auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = a.substr(eq + 1);
            a = a.substr(0, eq);
            // Kept apart from value.empty() so that "--data-dir=" counts as an empty value and
            // gets its own error instead of consuming the next argument.
            inlineValue = true;
        }
        auto takeValue = [&](const char* flag) -> bool {
            if (inlineValue) return true;
            if (i + 1 >= args.size()) {
                error = std::string(flag) + " needs a value";
                return false;
            }
            // Moving the outer loop's index keeps the value from being read as a flag on the next
            // turn.
            value = args[++i];
            return true;
        };
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--frames") {
            if (!takeValue("--frames")) return false;
            if (!ParseCount(value, o.frames)) {
                error = "--frames needs a whole number of frames, 0 or more (got '" + value + "')";
                return false;
            }
        } else if (a == "--data-dir") {
            if (!takeValue("--data-dir")) return false;
            if (value.empty()) {
                error = "--data-dir needs a folder";
                return false;
            }
            o.dataDir = value;
        } else if (a == "--screenshot") {
            if (!takeValue("--screenshot")) return false;
            if (value.empty()) {
                error = "--screenshot needs a file name";
                return false;
            }
            o.screenshot = value;
        } else if (a == "--size") {
            if (!takeValue("--size")) return false;
            if (!ParseSize(value, o.width, o.height)) {
                error = "--size needs WIDTHxHEIGHT in pixels, each 100 to 8000 (got '" + value + "')";
                return false;
            }
        } else {
            // Quotes args[i], not a, because a has lost any "=value" part by now.
            error = "unknown flag '" + args[i] + "'";
            return false;
        }
    }
    return true;
}

// One string literal, so the caller frees nothing. Its 450x800 and 60 are typed by hand and must
// follow the kDefault constants.
const char* Options::Usage() {
    return "Usage: ballsort [flags]\n"
           "  --headless         run without a window (no display needed); the game runs its frames\n"
           "                     as fast as it can, 60 of them unless --frames says otherwise\n"
           "  --frames N         stop after N frames (1/60 s of game time each)\n"
           "  --data-dir DIR     the folder for the log and any saved data (default: $XDG_DATA_HOME/ballsort,\n"
           "                     else ~/.local/share/ballsort)\n"
           "  --screenshot FILE  write the last frame to FILE as a PNG when the game stops; FILE must be\n"
           "                     a regular file or not exist yet, in a folder that exists\n"
           "  --size WxH         the window's size in pixels (default 450x800), also the headless\n"
           "                     screenshot's; the screens stretch to tall phone shapes\n"
           "  --help             show this text\n"
           "Environment: BALLSORT_ASSET_DIR names another folder to read the maps and fonts from.\n"
           "The data folder must be writable and the log (log.txt there) openable, else the game\n"
           "stops with exit code 2.\n"
           "In the window: the mouse is the finger; minimising pauses the game, closing ends it.\n";
}
