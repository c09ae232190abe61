// The logs folder below the shared support folder; see the header.
#include "Common/Logger/LoggingPaths.h"

#include "Platform/Paths/ApplicationSupportPaths.h"

namespace {
constexpr const char* kLogsFolderName = "Logs";
constexpr const char* kUserInterfaceLogsFolderName = "OrvaneDriveUILogs";
}

std::filesystem::path LoggingPaths::logsFolder()
{
    // The usual case; the fallback below keeps the same folder names, so the layout under either
    // root matches.
    if (auto support = ApplicationSupportPaths::supportFolder())
        return *support / kLogsFolderName;
    // With an error code the lookup does not throw; on failure it gives an empty path, making the
    // result relative.
    std::error_code error;
    return std::filesystem::temp_directory_path(error) / ApplicationSupportPaths::kFolderName /
           ApplicationSupportPaths::kSupportFolderName / kLogsFolderName;
}

std::filesystem::path LoggingPaths::userInterfaceLogsFolder() { return logsFolder() / kUserInterfaceLogsFolderName; }
