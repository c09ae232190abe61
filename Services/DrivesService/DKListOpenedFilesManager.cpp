// The processes that keep a drive's mount point busy, from the process table.
#include "Services/DrivesService/DKListOpenedFilesManager.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Common/Logger/Logger.h"
#include "Platform/FileSystem/AtomicFile.h"
#include "Platform/FileSystem/PosixError.h"
#include "Platform/Paths/ApplicationSupportPaths.h"
#include "Platform/Text/JsonText.h"

namespace {

bool isAllDigits(const char* name)
{
    if (!*name)
        return false;
    for (; *name; ++name) {
        if (*name < '0' || *name > '9')
            return false;
    }
    return true;
}

// The target of a symbolic link, or none (the process or descriptor is gone, or not ours to read).
std::optional<std::string> linkTarget(const std::filesystem::path& link)
{
    std::string buffer(4096, '\0');
    auto length = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (length < 0 || static_cast<std::size_t>(length) >= buffer.size())
        return std::nullopt;
    buffer.resize(static_cast<std::size_t>(length));
    return buffer;
}

std::string userName(uid_t uid)
{
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::string buffer(16384, '\0');
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    return std::to_string(uid);
}

// The command name of a process ("comm", without its line feed), or none when it is gone.
std::optional<std::string> commandOf(const std::filesystem::path& processFolder)
{
    auto text = readWholeFile(processFolder / "comm");
    if (!text)
        return std::nullopt;
    while (!text->empty() && (text->back() == '\n' || text->back() == '\r'))
        text->pop_back();
    for (auto& c : *text) {
        if (c == ' ' || c == '\t')
            c = '_';  // keep the line's columns apart
    }
    return std::move(*text);
}

class TargetMatcher {
public:
    explicit TargetMatcher(const std::filesystem::path& target)
    {
        m_target = target.lexically_normal().string();
        while (m_target.size() > 1 && m_target.back() == '/')
            m_target.pop_back();
        m_prefix = m_target == "/" ? m_target : m_target + "/";
    }
    bool matches(const std::string& path) const { return path == m_target || path.starts_with(m_prefix); }

private:
    std::string m_target;
    std::string m_prefix;
};

}  // namespace

std::shared_ptr<DKListOpenedFilesManager> DKListOpenedFilesManager::listOpenedFilesManager(std::filesystem::path procRoot,
                                                                                           DispatchQueuePtr queue)
{
    return std::make_shared<DKListOpenedFilesManager>(std::move(procRoot), std::move(queue));
}

DKListOpenedFilesManager::DKListOpenedFilesManager(std::filesystem::path procRoot, DispatchQueuePtr queue)
    : m_procRoot(std::move(procRoot)), m_queue(queue ? std::move(queue) : DispatchQueue::global())
{
}

void DKListOpenedFilesManager::openedFilesInMountingDirectory(const std::filesystem::path& directory,
                                                              const std::string& driveName, Completion completion) const
{
    auto procRoot = m_procRoot;
    m_queue->async([procRoot, directory, driveName, completion = std::move(completion)] {
        std::optional<std::vector<std::string>> lines;
        if (ApplicationSupportPaths::isPlainComponent(driveName) && directory.is_absolute()) {
            DKListOpenedFilesManager lister(procRoot, nullptr);
            // The process table shows resolved paths: resolve the mount directory (an ordinary folder), never
            // the mount point itself, whose file system may not answer.
            std::error_code error;
            auto resolved = std::filesystem::weakly_canonical(directory, error);
            auto listing = lister.openedFilesUnder((error ? directory : resolved) / driveName);
            if (listing.error) {
                Logger::sharedLogger()->error("lsof command exited with error",
                                              {{"description", listing.error->message}, {"code", listing.error->code}});
            }
            if (!listing.lines.empty())
                lines = std::move(listing.lines);
        }
        if (completion)
            completion(std::move(lines));
    });
}

DKListOpenedFilesManager::Listing DKListOpenedFilesManager::openedFilesUnder(const std::filesystem::path& target) const
{
    Listing listing;
    TargetMatcher matcher(target);
    DIR* processes = ::opendir(m_procRoot.c_str());
    if (!processes) {
        listing.error = posixError(errno, {{"path", m_procRoot.string()}});
        return listing;
    }
    while (auto* entry = ::readdir(processes)) {
        if (!isAllDigits(entry->d_name))
            continue;
        const std::string pid = entry->d_name;
        const auto processFolder = m_procRoot / pid;
        auto command = commandOf(processFolder);
        struct stat owner {};
        if (!command || ::stat(processFolder.c_str(), &owner) != 0)
            continue;  // ended during the scan
        const auto user = userName(owner.st_uid);
        auto add = [&](const std::string& descriptor, const std::string& path) {
            listing.lines.push_back(validUTF8(*command + " " + pid + " " + user + " " + descriptor + " " + path));
        };
        for (const auto& [link, descriptor] : {std::pair{"cwd", "cwd"}, std::pair{"root", "rtd"}, std::pair{"exe", "txt"}}) {
            auto path = linkTarget(processFolder / link);
            if (path && matcher.matches(*path))
                add(descriptor, *path);
        }
        const auto descriptors = processFolder / "fd";
        DIR* opened = ::opendir(descriptors.c_str());
        if (!opened)
            continue;  // ended, or another user's process
        while (auto* descriptor = ::readdir(opened)) {
            if (!isAllDigits(descriptor->d_name))
                continue;
            auto path = linkTarget(descriptors / descriptor->d_name);
            if (path && matcher.matches(*path))
                add(descriptor->d_name, *path);
        }
        ::closedir(opened);
    }
    ::closedir(processes);
    return listing;
}
