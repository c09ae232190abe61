/*
 * Turns the file system validator's answer for a path into wanted or unwanted; a log item is
 * judged by its path alone.
 */
#include "FileSystem/Diagnostics/Analytics/UnwantedItemValidator.h"

UnwantedItemValidator::UnwantedItemValidator(std::shared_ptr<OVFileSystemUnwantedItemValidator> fileSystemUnwantedItemValidator)
    : m_fileSystemUnwantedItemValidator(std::move(fileSystemUnwantedItemValidator))
{
}

UnwantedItemValidator::Result UnwantedItemValidator::validatePath(const std::string& path) const
{
    if (!m_fileSystemUnwantedItemValidator)
        return Result::wanted;
    // The path serves as both arguments, and an answer that tests true means wanted.
    return m_fileSystemUnwantedItemValidator->validatePath(path, path) ? Result::wanted : Result::unwanted;
}

UnwantedItemValidator::Result UnwantedItemValidator::validate(const LogItem& item) const
{
    return validatePath(item.path);
}
