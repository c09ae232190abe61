// The application behind the file-system call being served.
#pragma once

#include <functional>
#include <optional>

#include "FileSystem/Volume/VFS/DKApplicationProviderProtocol.h"
#include "Platform/FUSE/GMUserFileSystem.h"

// The application of the process that made the FUSE request on this thread, or of `currentProcess` when
// one is given (tests name the caller); none without a provider or a known process.
inline std::optional<DKApplicationInformation> callerApplication(DKApplicationProviderProtocol* provider,
                                                                 const std::function<pid_t()>& currentProcess)
{
    if (!provider)
        return std::nullopt;
    pid_t pid = currentProcess ? currentProcess() : GMUserFileSystem::currentContext().processID;
    if (pid <= 0)
        return std::nullopt;
    return provider->applicationInformationForPID(pid);
}
