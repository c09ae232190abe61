/*
 * Turns cloud paths into local ones and starts the program that opens a file, drive or address.
 * The asynchronous calls copy what they need into a task on the work queue, where the GIO and
 * spawn calls block no caller, and results that are reported come back through the callback queue.
 * Opening by cloud path or by drive ends in the same local-path call, which leaves the choice of
 * program to one synchronous routine.
 */
#include "Components/OpenFileManager/FileSystemInteractor.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "Common/CloudPath/CloudPath.h"
#include "Components/OpenFileManager/Steps/FileLocationStep.h"
#include "Platform/Network/URLParts.h"

FileSystemInteractor::FileSystemInteractor(std::shared_ptr<const ApplicationsProvider> applicationsProvider, DispatchQueuePtr workQueue,
                                           DispatchQueuePtr callbackQueue)
    : m_applicationsProvider(std::move(applicationsProvider)), m_workQueue(std::move(workQueue)), m_callbackQueue(std::move(callbackQueue))
{
}

std::optional<std::filesystem::path> FileSystemInteractor::localPath(const std::string& cloudPath, const Drive& drive)
{
    if (drive.mountPoint.empty())
        return std::nullopt;
    // An empty start path means the whole cloud tree. With start "/Team" and mount point "/mnt/d",
    // "/Team/a/b.docx" maps to "/mnt/d/a/b.docx".
    auto start = drive.cloudStartPath.empty() ? std::string("/") : drive.cloudStartPath;
    auto remainder = FileLocationStep::remainderInFolder(cloudPath, start);
    if (!remainder)
        return std::nullopt;
    std::filesystem::path local(drive.mountPoint);
    // An empty remainder is the start folder itself and maps to the mount point; appending an
    // empty path would add a trailing separator.
    if (!remainder->empty())
        local /= *remainder;
    return local;
}

bool FileSystemInteractor::fileExist(const std::string& cloudPath, const Drive& drive) const
{
    auto local = localPath(cloudPath, drive);
    // The error_code overload keeps exists from throwing; a path that cannot be examined counts as
    // absent.
    std::error_code error;
    return local && std::filesystem::exists(*local, error);
}

bool FileSystemInteractor::launch(const DesktopApplication& application, const std::string& localPath)
{
    // The entry file is tried first, and the desktop ID is the fallback when there is no file or
    // it does not load.
    GDesktopAppInfo* info = application.filePath.empty() ? nullptr : g_desktop_app_info_new_from_filename(application.filePath.c_str());
    if (!info && application.desktopId)
        info = g_desktop_app_info_new(application.desktopId->c_str());
    if (!info)
        return false;
    GFile* file = g_file_new_for_path(localPath.c_str());
    // A one-element list on the stack is enough: the launch only reads it, so the file reference
    // stays ours and is released below.
    GList files{file, nullptr, nullptr};
    GError* error = nullptr;
    bool launched = g_app_info_launch(G_APP_INFO(info), &files, nullptr, &error);
    if (error)
        g_error_free(error);
    g_object_unref(file);
    g_object_unref(info);
    return launched;
}

bool FileSystemInteractor::openSynchronously(const std::shared_ptr<const ApplicationsProvider>& applicationsProvider,
                                             const std::string& localPath, const std::optional<DesktopApplication>& application)
{
    if (application)
        return launch(*application, localPath);
    auto kind = fileextension::fromPathExtension(CloudPath::pathExtension(localPath));
    // An Office document without a suitable program fails here instead of falling through to the
    // desktop's default, which may be this application. Other kinds, and Office ones when there is
    // no provider, take the default route below.
    if (kind && applicationsProvider && fileextension::isOffice(*kind)) {
        auto program = applicationsProvider->defaultApplication(*kind);
        return program && launch(*program, localPath);
    }
    GFile* file = g_file_new_for_path(localPath.c_str());
    char* uri = g_file_get_uri(file);
    GError* error = nullptr;
    bool launched = g_app_info_launch_default_for_uri(uri, nullptr, &error);
    if (error)
        g_error_free(error);
    g_free(uri);
    g_object_unref(file);
    return launched;
}

void FileSystemInteractor::openFile(const std::string& cloudPath, const Drive& drive, Completion completion)
{
    auto local = localPath(cloudPath, drive);
    if (!local) {
        // The failure also goes through the callback queue, so the completion runs where a caller
        // expects it and not inside this call.
        m_callbackQueue->async([completion] { completion(false); });
        return;
    }
    openFile(local->string(), std::move(completion));
}

void FileSystemInteractor::openFile(const std::string& localPath, Completion completion)
{
    // Captures the provider and the queue rather than this, so the task stays valid if the
    // interactor is destroyed before it runs.
    m_workQueue->async([provider = m_applicationsProvider, localPath, completion, callbackQueue = m_callbackQueue] {
        bool opened = openSynchronously(provider, localPath, std::nullopt);
        callbackQueue->async([completion, opened] { completion(opened); });
    });
}

void FileSystemInteractor::openFile(const std::string& localPath, const std::optional<DesktopApplication>& application)
{
    m_workQueue->async([provider = m_applicationsProvider, localPath, application] { openSynchronously(provider, localPath, application); });
}

void FileSystemInteractor::openDrive(const Drive& drive, Completion completion) { openFile(drive.mountPoint, std::move(completion)); }

void FileSystemInteractor::openURL(const std::string& address)
{
    auto parts = URLParts::parse(address);
    bool secure = parts && address.starts_with("https://");
    bool loopback = parts && address.starts_with("http://") && URLParts::isLoopbackHost(parts->host);
    // Plain http to a host that is not loopback, any other scheme and an address that does not
    // parse all end here without a report.
    if (!secure && !loopback)
        return;
    // The task owns its copy of the address, which must outlive the spawn call because argv points
    // into it. It is passed as a single argument.
    m_workQueue->async([address] {
        // Started apart from this process (GLib's double fork: no child to reap), no shell.
        gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(address.c_str()), nullptr};
        GError* error = nullptr;
        g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &error);
        if (error)
            g_error_free(error);
    });
}
