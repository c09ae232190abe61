// The one operation through which a log-file manager hands a rolled file to its archive provider.
#pragma once

#include <filesystem>

class OVArchiveProvider {
public:
    virtual ~OVArchiveProvider() = default;
    // Archives one rolled file; never fails to the caller (failures are reported by the provider).
    virtual void archiveFilesWithFilePath(const std::filesystem::path& filePath) = 0;
};
