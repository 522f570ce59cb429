#pragma once
// The store's and the settings' procedural figures, registered by SpriteLooks under these names:
//   package_gift     a wrapped box with a ribbon and a bow, in the image's colour (the purchase's
//                    thank-you package)
//   package_chest    a treasure chest with metal bands, a lock plate and coins over its rim
//   icon_ads         a phone playing a video advertisement
//   icon_no_ads      the same phone under a prohibition sign, on a round badge
//   Setting_SoundOn, Setting_VibrationOn    the settings' switches on: a track in the image's
//                                           colour, its knob to the right with a tick
//   Setting_SoundOff, Setting_VibrationOff  off: a grey track, its knob to the left (whatever the
//                                           image's colour)
// The packages and icons keep their shape (the square of the smaller half size); the switches
// stretch with their image.
#include <vector>

#include "engine/ui/Painter.h"

struct StoreFigure {
    const char* name;
    void (*draw)(engine::Painter& painter, const engine::Shape& base);
    bool stretches;
};
const std::vector<StoreFigure>& StoreFigureTable();
