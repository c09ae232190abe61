// The OpenSans weights the windows use, and the face names tried for each, in order.
#pragma once

#include <string>
#include <vector>

enum class OpenSansWeight {
    bold,
    bolditalic,
    extrabold,
    extrabolditalic,
    italic,
    light,
    lightitalic,
    regular,
    semibold,
    semibolditalic,
};

// The case name ("semibold"), as the font error message shows it.
std::string toString(OpenSansWeight weight);
// "OpenSans" followed by each suffix of the weight ("OpenSans-Semibold", "OpenSans-SemiBold").
std::vector<std::string> openSansFaceNames(OpenSansWeight weight);
