#include "Components/OpenFileManager/Steps/FileLocationStep.h"

#include "Common/CloudPath/CloudPath.h"
#include "Common/Unicode/Unicode.h"
#include "Components/OpenFileManager/FileValidationFailureReason.h"

namespace {

bool sameComponent(const std::string& left, const std::string& right)
{
    return left == right || Unicode::caseFolded(Unicode::precomposed(left)) == Unicode::caseFolded(Unicode::precomposed(right));
}

}  // namespace

FileLocationStep::FileLocationStep(std::shared_ptr<OpenFileConnectedFoldersProvider> connectedFoldersProvider,
                                   std::shared_ptr<OpenFileDrivesProvider> drivesProvider)
    : m_connectedFoldersProvider(std::move(connectedFoldersProvider)), m_drivesProvider(std::move(drivesProvider))
{
}

std::optional<std::string> FileLocationStep::remainderInFolder(const std::string& path, const std::string& folder)
{
    auto pathComponents = CloudPath::componentsFromRoot(path);
    for (const auto& component : pathComponents)
        if (component == "." || component == "..")
            return std::nullopt;
    auto folderComponents = CloudPath::componentsFromRoot(folder);
    if (folderComponents.size() > pathComponents.size())
        return std::nullopt;
    for (std::size_t index = 0; index < folderComponents.size(); ++index)
        if (!sameComponent(folderComponents[index], pathComponents[index]))
            return std::nullopt;
    std::string remainder;
    for (std::size_t index = folderComponents.size(); index < pathComponents.size(); ++index) {
        if (pathComponents[index] == "/")
            continue;
        if (!remainder.empty())
            remainder += "/";
        remainder += pathComponents[index];
    }
    return remainder;
}

void FileLocationStep::run(OpenFileRecordB input, Completion completion)
{
    auto drives = m_drivesProvider ? m_drivesProvider->mountedDrives() : std::vector<std::shared_ptr<Drive>>{};
    for (const auto& drive : drives) {
        if (!drive || drive->mountPoint.empty())
            continue;
        if (auto remainder = remainderInFolder(input.localPath, drive->mountPoint)) {
            completion(OpenFileRecordC{input.localPath,
                                       CloudPath::join(drive->cloudStartPath.empty() ? "/" : drive->cloudStartPath,
                                                       *remainder),
                                       drive, input.application},
                       std::nullopt);
            return;
        }
    }
    if (m_connectedFoldersProvider) {
        for (const auto& drive : drives) {
            if (!drive)
                continue;
            for (const auto& folder : m_connectedFoldersProvider->connectedFoldersForDrive(*drive)) {
                if (folder.localPath().empty())
                    continue;
                if (auto remainder = remainderInFolder(input.localPath, folder.localPath())) {
                    completion(OpenFileRecordC{input.localPath,
                                               CloudPath::join(folder.cloudPath().empty() ? "/" : folder.cloudPath(),
                                                               *remainder),
                                               drive, input.application},
                               std::nullopt);
                    return;
                }
            }
        }
    }
    completion(std::nullopt, FileValidationFailureReason{FileValidationFailureReason::Plain::unsupportedFileLocation}.error());
}
