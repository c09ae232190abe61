// The saving table ("Saving"): the text of a failed save.
#pragma once

#include <string>

// Stateless. Thread-safe: all methods.
class SavingStrings {
public:
    static constexpr const char* kTable = "Saving";

    static std::string saveFailedForFilename(const std::string& fileName);
};
