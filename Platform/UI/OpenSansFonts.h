// The windows' text faces: OpenSans from the system's font files (fonts-open-sans), found by face name.
// Which faces a weight tries, and what a window shows when none loads, is the caller's: this layer answers
// the face or an error naming the fonts there are.
#pragma once

#include <string>
#include <vector>

#include <QFont>

#include "Platform/Error.h"

// Main thread only (Qt's font database).
class OpenSansFonts {
public:
    static constexpr const char* kErrorDomain = "com.orvane.platform.fonts";
    // Error codes of kErrorDomain.
    enum Code { noFaceLoads = 1 };
    // The user-info key of the error: the names of all font families the font database offers.
    static constexpr const char* kAvailableFontsKey = "availableFonts";

    // The first of the faces that loads ("OpenSans-Semibold": a file of the fonts folder without ".ttf"),
    // at the size in points, its weight and slant taken from the style in the face's name; else an error
    // noFaceLoads whose user info holds kAvailableFontsKey.
    static Expected<QFont> openSansFont(const std::vector<std::string>& faceNames, double pointSize);
    // The system font at the size in points.
    static QFont systemFont(double pointSize);
};
