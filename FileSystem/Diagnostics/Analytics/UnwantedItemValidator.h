// The unwanted-item list as the file-action analytics asks it: a log item's path is unwanted (a
// temporary or system file, never reported) or wanted.
#pragma once

#include <memory>

#include "FileSystem/Diagnostics/Analytics/LogItem.h"
#include "FileSystem/Volume/Validation/DKFilesystemUnwantedItemValidator.h"

// Thread-safe: the file system's validator is.
class UnwantedItemValidator {
public:
    enum class Result { unwanted = 1, wanted = 2 };

    // None: every item is wanted.
    explicit UnwantedItemValidator(std::shared_ptr<OVFileSystemUnwantedItemValidator> fileSystemUnwantedItemValidator);
    Result validate(const LogItem& item) const;
    // The same for a path (also the cache key).
    Result validatePath(const std::string& path) const;

private:
    // Set once in the constructor.
    const std::shared_ptr<OVFileSystemUnwantedItemValidator> m_fileSystemUnwantedItemValidator;
};
