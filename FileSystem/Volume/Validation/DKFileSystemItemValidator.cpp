/*
 * Combines two checks of a path into one answer: the general unwanted-item check can only refuse,
 * and a path it lets through then goes to the chain registered for the writing application, if
 * there is one.
 */
#include "FileSystem/Volume/Validation/DKFileSystemItemValidator.h"

DKFileSystemItemValidator::DKFileSystemItemValidator(std::shared_ptr<OVFileSystemUnwantedItemValidator> fileSystemValidator,
                                                     CustomValidators customValidators)
    : m_fileSystemValidator(std::move(fileSystemValidator)), m_customValidators(std::move(customValidators))
{
}

std::shared_ptr<DKFileSystemItemValidator> DKFileSystemItemValidator::makeDefault()
{
    return std::make_shared<DKFileSystemItemValidator>(
        std::make_shared<DKFilesystemUnwantedItemValidator>(),
        CustomValidators{{kInDesignBundleId, DKFilesystemUnwantedItemValidator::inDesignChain()}});
}

bool DKFileSystemItemValidator::validatePath(const std::string& path, const std::optional<std::string>& bundleId) const
{
    // The path is also the cache key; no value back means unwanted.
    if (!m_fileSystemValidator->validatePath(path, path))
        return false;
    if (bundleId) {
        auto custom = m_customValidators.find(*bundleId);
        // An identifier without an entry leaves the general answer standing, and a chain that
        // gives no answer counts as wanted.
        if (custom != m_customValidators.end())
            return custom->second->validateObject(path, path).value_or(true);
    }
    return true;
}
