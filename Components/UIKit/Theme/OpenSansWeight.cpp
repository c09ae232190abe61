/*
 * Maps each weight to its case name and to the font face names to try. Both switches list every
 * weight, so a new one needs a case in each.
 */
#include "Components/UIKit/Theme/OpenSansWeight.h"

std::string toString(OpenSansWeight weight)
{
    switch (weight) {
    case OpenSansWeight::bold: return "bold";
    case OpenSansWeight::bolditalic: return "bolditalic";
    case OpenSansWeight::extrabold: return "extrabold";
    case OpenSansWeight::extrabolditalic: return "extrabolditalic";
    case OpenSansWeight::italic: return "italic";
    case OpenSansWeight::light: return "light";
    case OpenSansWeight::lightitalic: return "lightitalic";
    case OpenSansWeight::regular: return "regular";
    case OpenSansWeight::semibold: return "semibold";
    case OpenSansWeight::semibolditalic: return "semibolditalic";
    }
    // Reached just for a value outside the enum; it falls back to the regular name.
    return "regular";
}

std::vector<std::string> openSansFaceNames(OpenSansWeight weight)
{
    std::vector<std::string> suffixes;
    switch (weight) {
    case OpenSansWeight::bold: suffixes = {"-Bold"}; break;
    case OpenSansWeight::bolditalic: suffixes = {"-BoldItalic"}; break;
    // Some weights have two capitalisations. The order here is the order of the attempts:
    // extrabold gives "OpenSans-Extrabold", then "OpenSans-ExtraBold".
    case OpenSansWeight::extrabold: suffixes = {"-Extrabold", "-ExtraBold"}; break;
    case OpenSansWeight::extrabolditalic: suffixes = {"-ExtraboldItalic", "-ExtraBoldItalic"}; break;
    case OpenSansWeight::italic: suffixes = {"-Italic"}; break;
    case OpenSansWeight::light: suffixes = {"-Light"}; break;
    case OpenSansWeight::lightitalic: suffixes = {"-LightItalic"}; break;
    case OpenSansWeight::regular: suffixes = {"-Regular", ""}; break;
    case OpenSansWeight::semibold: suffixes = {"-Semibold", "-SemiBold"}; break;
    case OpenSansWeight::semibolditalic: suffixes = {"-SemiboldItalic", "-SemiBoldItalic"}; break;
    }
    // A value outside the enum leaves no suffixes, so the result is empty and there is no fallback
    // as in toString.
    std::vector<std::string> names;
    for (const auto& suffix : suffixes)
        names.push_back("OpenSans" + suffix);
    return names;
}
