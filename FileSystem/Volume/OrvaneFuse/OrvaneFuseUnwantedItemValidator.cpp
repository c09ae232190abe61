/*
 * Turns the validation's yes-or-no answer into the manager's form: nullopt for an unwanted path,
 * the path itself unchanged for any other.
 */
#include "FileSystem/Volume/OrvaneFuse/OrvaneFuseUnwantedItemValidator.h"

#include "Common/CloudPath/CloudPath.h"
#include "FileSystem/Volume/OrvaneFuse/OrvaneFusePaths.h"

using namespace orvanefuse;

OrvaneFuseUnwantedItemValidator::OrvaneFuseUnwantedItemValidator(std::shared_ptr<OrvaneFuseValidation> validation)
    : m_validation(validation ? std::move(validation) : std::make_shared<OrvaneFuseValidation>())
{
}

std::optional<std::string> OrvaneFuseUnwantedItemValidator::validatePath(const std::string& path, const std::string&)
{
    // Hidden removed names need their exception here because the validation's own prefix test
    // calls them unwanted.
    if (!CloudPath::isRoot(path) && m_validation->isUnwantedItem(path) &&
        !isHiddenRemovedName(CloudPath::lastComponent(path)))
        return std::nullopt;
    return path;
}
