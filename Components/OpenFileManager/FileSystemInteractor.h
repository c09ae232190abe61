// Opens files, drives and addresses for the application: files with a desktop entry through GIO (the
// program starts with the file as its argument, never through a shell), addresses through xdg-open, and
// maps a drive's cloud paths to their local paths under its mount point.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Common/Models/Drive.h"
#include "Components/OpenFileManager/ApplicationsProvider.h"
#include "Components/OpenFileManager/DesktopApplication.h"
#include "Platform/Dispatch/DispatchQueue.h"

// Thread-safe: callable from any thread; the desktop calls run on workQueue, completions on
// callbackQueue. Holds no lock and needs none.
class FileSystemInteractor {
public:
    using Completion = std::function<void(bool opened)>;

    // applicationsProvider picks the program of an Office document opened without one (never this
    // application); may be null.
    FileSystemInteractor(std::shared_ptr<const ApplicationsProvider> applicationsProvider, DispatchQueuePtr workQueue,
                         DispatchQueuePtr callbackQueue);
    virtual ~FileSystemInteractor() = default;

    // The local path of a cloud path of the drive: the components after the drive's start folder, joined
    // to the mount point; none for a path outside the start folder or with "." or ".." components.
    static std::optional<std::filesystem::path> localPath(const std::string& cloudPath, const Drive& drive);

    bool fileExist(const std::string& cloudPath, const Drive& drive) const;
    void openFile(const std::string& cloudPath, const Drive& drive, Completion completion);
    void openFile(const std::string& localPath, Completion completion);
    // Opens with the application, or with the desktop's choice (looking past this application) when none;
    // the result is not reported.
    virtual void openFile(const std::string& localPath, const std::optional<DesktopApplication>& application);
    void openDrive(const Drive& drive, Completion completion);
    // Hands an https address (http only to this machine) to xdg-open; anything else is refused. The
    // result is not reported.
    virtual void openURL(const std::string& address);

    // The launch itself, synchronously: true when the program started.
    static bool launch(const DesktopApplication& application, const std::string& localPath);

private:
    static bool openSynchronously(const std::shared_ptr<const ApplicationsProvider>& applicationsProvider, const std::string& localPath,
                                  const std::optional<DesktopApplication>& application);

    // Set once in the constructor.
    const std::shared_ptr<const ApplicationsProvider> m_applicationsProvider;
    const DispatchQueuePtr m_workQueue;
    const DispatchQueuePtr m_callbackQueue;
};

using OVFileSystemInteractor = FileSystemInteractor;
