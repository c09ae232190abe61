// The cloud file system's unwanted items as the cache folder manager asks for them: the validation's
// rule, except for the root and for the hidden names of files removed while open, whose copies stay in the
// cache folder (the desktop-sync side, which serves the unwanted-items folder too, does not take them for
// its own).
#pragma once

#include <memory>

#include "FileSystem/Volume/OrvaneFuse/OrvaneFuseValidation.h"
#include "FileSystem/Volume/Validation/DKFilesystemUnwantedItemValidator.h"

// Thread-safe: all methods (the validation has no state).
class OrvaneFuseUnwantedItemValidator final : public OVFileSystemUnwantedItemValidator {
public:
    // `validation` null: the default rules.
    explicit OrvaneFuseUnwantedItemValidator(std::shared_ptr<OrvaneFuseValidation> validation);

    std::optional<std::string> validatePath(const std::string& path, const std::string& key) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<OrvaneFuseValidation> m_validation;
};
