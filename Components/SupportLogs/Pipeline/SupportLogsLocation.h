// Where the support-log service stored an uploaded archive, as its upload reply says.
#pragma once

#include <string>

#include "Platform/Error.h"

struct SupportLogsLocation {
    std::string path;  // "logFilePath"
    std::string link;  // "logFileLink"

    // Both keys are required texts; fails with a "DecodingError" otherwise.
    static Expected<SupportLogsLocation> decode(const std::string& body);
};
