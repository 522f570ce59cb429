#pragma once
// Where --screenshot writes: only ever a regular file.  An existing target that is anything else
// (a folder, a FIFO, a device, a symbolic link, even one to a regular file) is refused, and a
// missing parent folder is not created.  The picture itself goes through the engine's PNG writer.
#include <string>

#include "engine/ui/PixelBuffer.h"

class ScreenshotFile {
public:
    // Checks the target before the game runs, creating nothing.  False with the reason in `error`.
    static bool CheckTarget(const std::string& path, std::string& error);
    // Checks again at the moment of writing (the target is opened without following links) and
    // writes the picture; a file made here is taken away again if the write fails.
    static bool Write(const std::string& path, const engine::PixelBuffer& frame, std::string& error);
};
