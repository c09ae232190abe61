// The windows' text faces: OpenSans from the system's font files (fonts-open-sans), found by face name,
// with the system font of the same size when none of the weight's faces loads.
#pragma once

#include <QFont>

#include "Components/UIKit/Theme/OpenSansWeight.h"

// Main thread only (Qt's font database).
class OpenSansFonts {
public:
    // The first face of the weight that loads, at the size in points; else the system font, after an
    // error "Could not instantiate font with weight <weight>." naming the available fonts.
    static QFont openSansFont(OpenSansWeight weight, double pointSize);
};
