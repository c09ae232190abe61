// On which drive, and where in the cloud, a document lies: under a drive's mount point, else in one of a
// drive's connected folders. Paths compare by components, without regard to case and to the composed or
// decomposed form of a letter; a path with "." or ".." components lies nowhere.
#pragma once

#include <memory>

#include "Components/OpenFileManager/OpenFileDrivesProvider.h"
#include "Components/OpenFileManager/Steps/OpenFileRecords.h"
#include "Components/SupportLogs/Steps/Step.h"

// Completes inside perform() on the caller's thread.
class FileLocationStep final : public WeaklyPerformedStep<FileLocationStep, OpenFileRecordB, OpenFileRecordC> {
public:
    FileLocationStep(std::shared_ptr<OpenFileConnectedFoldersProvider> connectedFoldersProvider,
                     std::shared_ptr<OpenFileDrivesProvider> drivesProvider);
    // Fails with unsupportedFileLocation.
    void run(OpenFileRecordB input, Completion completion);

    // The components of `path` after those of `folder` when the folder contains it, joined by "/" (empty
    // for the folder itself); none otherwise.
    static std::optional<std::string> remainderInFolder(const std::string& path, const std::string& folder);

private:
    // Set once in the constructor.
    const std::shared_ptr<OpenFileConnectedFoldersProvider> m_connectedFoldersProvider;
    const std::shared_ptr<OpenFileDrivesProvider> m_drivesProvider;
};
