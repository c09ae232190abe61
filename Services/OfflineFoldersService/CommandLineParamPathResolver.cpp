// Placeholder replacement and normalisation of command-line paths.
#include "Services/OfflineFoldersService/CommandLineParamPathResolver.h"

#include "Common/CloudPath/CloudPath.h"
#include "Common/Models/SubscribedPath.h"
#include "Common/OfflinePaths/OfflinePathRelations.h"

namespace {
std::string lowercasedASCII(std::string text)
{
    for (auto& character : text)
        if (character >= 'A' && character <= 'Z')
            character = static_cast<char>(character - 'A' + 'a');
    return text;
}

Error failure(const std::string& text)
{
    return Error::make(CommandLineParamPathResolver::kErrorDomain, -1, text, {{Error::kLocalizedDescriptionKey, text}});
}
}

CommandLineParamPathResolver::CommandLineParamPathResolver(std::string path, Drive drive)
    : m_path(std::move(path))
    , m_drive(std::move(drive))
{
}

Expected<std::string> CommandLineParamPathResolver::resolveLocalPath() const
{
    // The placeholder is ASCII: a lower-cased copy finds it at the same byte offsets.
    const std::string placeholder = lowercasedASCII(kUserNamePlaceholder);
    const std::string lowered = lowercasedASCII(m_path);
    if (lowered.find(placeholder) == std::string::npos)
        return m_path;
    if (!CloudPath::isPlainComponent(m_drive.username))
        return makeUnexpected(failure("The user name cannot be used in a path"));
    std::string resolved;
    std::size_t start = 0;
    for (auto found = lowered.find(placeholder); found != std::string::npos; found = lowered.find(placeholder, start)) {
        resolved += m_path.substr(start, found - start) + m_drive.username;
        start = found + placeholder.size();
    }
    return resolved + m_path.substr(start);
}

Expected<std::string> CommandLineParamPathResolver::resolveCloudPath() const
{
    auto local = TRY(resolveLocalPath());
    return SubscribedPath::normalizedPath(local);
}

Expected<std::string> CommandLineParamPathResolver::resolveSubscribePath() const
{
    auto path = TRY(resolveCloudPath());
    if (!OfflinePathRelations::equals(path, kPrivateRoot))
        return path;
    if (!CloudPath::isPlainComponent(m_drive.username))
        return makeUnexpected(failure("The user name cannot be used in a path"));
    return std::string(kPrivateRoot) + "/" + m_drive.username;
}
