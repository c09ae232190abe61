// Path component and containment checks.
#include "Components/DriveOperationCoordinators/PathComponentValidator.h"

#include "Common/CloudPath/CloudPath.h"

bool PathComponentValidator::isPlainComponent(const std::string& name)
{
    return name.size() <= 255 && CloudPath::isPlainComponent(name);
}

Expected<std::filesystem::path> PathComponentValidator::canonicalBelow(const std::filesystem::path& path,
                                                                       const std::filesystem::path& base)
{
    std::error_code error;
    auto canonicalBase = std::filesystem::weakly_canonical(base, error);
    if (error)
        return makeUnexpected(Error::make(kErrorDomain, error.value(), "cannot resolve base folder"));
    auto canonicalPath = std::filesystem::weakly_canonical(path, error);
    if (error)
        return makeUnexpected(Error::make(kErrorDomain, error.value(), "cannot resolve path"));
    auto relative = canonicalPath.lexically_relative(canonicalBase);
    if (relative.empty() || relative == "." || *relative.begin() == "..")
        return makeUnexpected(Error::make(kErrorDomain, -1, "path is not below its base folder"));
    return canonicalPath;
}
