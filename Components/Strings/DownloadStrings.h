// The downloads table ("Downloads"): the text of a failed download.
#pragma once

#include <string>

// Stateless. Thread-safe: all methods.
class DownloadStrings {
public:
    static constexpr const char* kTable = "Downloads";

    static std::string fileDownloadFailedWithFilename(const std::string& fileName);
};
