// Whether an item is wanted in the cloud, taking the writing application into account: the built-in
// unwanted-item list first, then the extra check registered for the application's bundle identifier
// (the daemon registers the InDesign temporary-file check for "com.adobe.InDesign").
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "FileSystem/Volume/Validation/DKFilesystemUnwantedItemValidator.h"

// Thread-safe: read-only after construction.
class DKFileSystemItemValidator {
public:
    using CustomValidators = std::map<std::string, std::shared_ptr<ZDValidatorChain<bool>>>;

    static constexpr const char* kInDesignBundleId = "com.adobe.InDesign";

    DKFileSystemItemValidator(std::shared_ptr<OVFileSystemUnwantedItemValidator> fileSystemValidator,
                              CustomValidators customValidators);
    // The daemon's validator: a fresh built-in list and the InDesign check.
    static std::shared_ptr<DKFileSystemItemValidator> makeDefault();

    // True when the path is wanted.
    bool validatePath(const std::string& path, const std::optional<std::string>& bundleId) const;

private:
    // Set once in the constructor.
    const std::shared_ptr<OVFileSystemUnwantedItemValidator> m_fileSystemValidator;
    const CustomValidators m_customValidators;
};
