// The fake cloud's watch of its folder on disk (Options::watchRoot): a file or folder that a person or
// another program puts into, changes in or removes from the served folder shows in the index as the
// service would show it (a new entry id, so the folder's listing gets a new ETag) and is reported as an
// event on the event socket, as a change made on another device would be.
//
// The fake's own writes (uploads, moves, folder creation, deletes) change the disk and the index in one
// step under the state's mutex; the watch tells them apart from outside changes by what it last saw of
// each file (its size and modification time, and the entry id the index had then).
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <system_error>

#include "tests/support/FakeCloud/FakeCloudState.h"

namespace fakecloud {
namespace {

constexpr std::uint32_t kWatchedChanges =
    IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE | IN_CREATE | IN_ONLYDIR | IN_EXCL_UNLINK;
// Changes that arrive within this time of one another are applied together (a copy of a folder tree, an
// editor's save); a steady stream is applied at least this often.
constexpr auto kSettleTime = std::chrono::milliseconds(50);
constexpr auto kLongestSettle = std::chrono::milliseconds(500);

std::string childPath(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

bool isInTree(const std::string& path, const std::string& top)
{
    return path == top || top == "/" || (path.starts_with(top) && path.size() > top.size() && path[top.size()] == '/');
}

std::int64_t nanosecondsOf(std::filesystem::file_time_type time)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::file_clock::to_sys(time).time_since_epoch())
        .count();
}

}  // namespace

bool FakeCloud::State::startFolderWatch()
{
    watchDescriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    watchWake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (watchDescriptor < 0 || watchWake < 0)
        return false;
    {
        std::lock_guard lock(mutex);
        // What is there now is known already (read at start): only later changes are news.
        for (const auto& [path, item] : index) {
            if (item.isFolder) {
                watchFolderLocked(path);
                continue;
            }
            std::error_code error;
            auto time = std::filesystem::last_write_time(diskPath(path), error);
            if (!error)
                diskStamps[path] = DiskStamp{item.size, nanosecondsOf(time), item.entryId};
        }
    }
    watchThread = std::thread([this] { watchLoop(); });
    return true;
}

void FakeCloud::State::stopFolderWatch()
{
    if (watchWake >= 0) {
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t written = ::write(watchWake, &one, sizeof one);
    }
    if (watchThread.joinable())
        watchThread.join();
    for (int* descriptor : {&watchDescriptor, &watchWake})
        if (*descriptor >= 0) {
            ::close(*descriptor);
            *descriptor = -1;
        }
}

void FakeCloud::State::watchFolderLocked(const std::string& cloudPath)
{
    // Adding a watch again for a folder watched already (moved by the fake) answers its old number: the
    // number then names the folder's new path.
    int watch = ::inotify_add_watch(watchDescriptor, diskPath(cloudPath).c_str(), kWatchedChanges);
    if (watch >= 0)
        watchedFolders[watch] = cloudPath;
}

// Reads the events waiting on the inotify descriptor into the set of changed cloud paths. False when
// nothing was waiting.
bool FakeCloud::State::readWatchEvents(std::set<std::string>& changed)
{
    alignas(inotify_event) std::array<char, 64 * 1024> buffer;
    bool any = false;
    for (;;) {
        ssize_t length = ::read(watchDescriptor, buffer.data(), buffer.size());
        if (length <= 0)
            return any;
        any = true;
        std::lock_guard lock(mutex);
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + offset);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                changed.insert("/");
                continue;
            }
            auto folder = watchedFolders.find(event->wd);
            if (folder == watchedFolders.end())
                continue;
            if (event->mask & IN_IGNORED) {
                watchedFolders.erase(folder);
                continue;
            }
            // A file is news once it was written and closed, not when it was created empty.
            if ((event->mask & IN_CREATE) && !(event->mask & IN_ISDIR))
                continue;
            if (event->len > 0)
                changed.insert(childPath(folder->second, event->name));
        }
    }
}

void FakeCloud::State::watchLoop()
{
    for (;;) {
        std::array<pollfd, 2> descriptors{pollfd{watchDescriptor, POLLIN, 0}, pollfd{watchWake, POLLIN, 0}};
        if (::poll(descriptors.data(), descriptors.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (descriptors[1].revents != 0)
            return;
        std::set<std::string> changed;
        readWatchEvents(changed);
        auto deadline = std::chrono::steady_clock::now() + kLongestSettle;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd more{watchDescriptor, POLLIN, 0};
            if (::poll(&more, 1, static_cast<int>(kSettleTime.count())) <= 0 || !readWatchEvents(changed))
                break;
        }
        std::vector<std::pair<std::uint64_t, std::string>> messages;
        {
            std::lock_guard lock(mutex);
            std::vector<nlohmann::json> news;
            for (const auto& path : changed)
                applyDiskChangeLocked(path, news);
            for (auto& event : news) {
                std::int64_t id = 0;
                for (auto connection : recordEventLocked(event, id))
                    messages.emplace_back(connection, nlohmann::json{{"eventId", id}}.dump());
            }
            changed.clear();
            this->changed.notify_all();
        }
        if (eventSocket)
            for (const auto& [connection, text] : messages)
                eventSocket->send(connection, text);
    }
}

void FakeCloud::State::forgetTreeLocked(const std::string& cloudPath)
{
    // "/a-b" sorts between "/a" and "/a/b": walk every path that starts with the text.
    auto forget = [&](auto& map) {
        for (auto it = map.lower_bound(cloudPath); it != map.end() && it->first.starts_with(cloudPath);)
            it = isInTree(it->first, cloudPath) ? map.erase(it) : std::next(it);
    };
    forget(index);
    forget(diskStamps);
}

// Adds the item on disk at the cloud path (a folder with everything in it) under new entry ids.
void FakeCloud::State::addFromDiskLocked(const std::string& cloudPath)
{
    std::error_code error;
    auto disk = diskPath(cloudPath);
    auto status = std::filesystem::symlink_status(disk, error);
    auto time = std::filesystem::last_write_time(disk, error);
    Item item;
    item.entryId = std::to_string(nextEntryId++);
    item.modified = std::chrono::duration_cast<std::chrono::seconds>(
                        std::chrono::file_clock::to_sys(time).time_since_epoch())
                        .count();
    if (std::filesystem::is_directory(status)) {
        item.isFolder = true;
        index[cloudPath] = item;
        watchFolderLocked(cloudPath);
        for (const auto& entry : std::filesystem::directory_iterator(disk, error))
            addFromDiskLocked(childPath(cloudPath, entry.path().filename().string()));
    } else if (std::filesystem::is_regular_file(status)) {
        item.size = std::filesystem::file_size(disk, error);
        index[cloudPath] = item;
        diskStamps[cloudPath] = DiskStamp{item.size, nanosecondsOf(time), item.entryId};
    }
}

void FakeCloud::State::applyDiskChangeLocked(const std::string& cloudPath, std::vector<nlohmann::json>& news)
{
    auto report = [&](const char* action) {
        news.push_back({{"action", action}, {"actionSource", "WEB"}, {"targetFilePath", cloudPath}});
    };
    if (cloudPath == "/") {
        // The watch lost track (its queue overflowed): compare every item.
        std::vector<std::string> known;
        for (const auto& [path, item] : index)
            if (path != "/")
                known.push_back(path);
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(options.root, error);
             it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            if (error)
                break;
            known.push_back("/" + std::filesystem::relative(it->path(), options.root).generic_string());
        }
        std::sort(known.begin(), known.end());
        known.erase(std::unique(known.begin(), known.end()), known.end());
        for (const auto& path : known)
            applyDiskChangeLocked(path, news);
        return;
    }
    std::error_code error;
    auto disk = diskPath(cloudPath);
    auto status = std::filesystem::symlink_status(disk, error);
    auto known = index.find(cloudPath);
    if (known == index.end() && !index.contains(cloudPath.substr(0, std::max<size_t>(1, cloudPath.rfind('/')))))
        return;  // its folder is gone or new: that folder's own change covers it
    if (!std::filesystem::exists(status)) {
        if (known == index.end())
            return;
        bool folder = known->second.isFolder;
        forgetTreeLocked(cloudPath);
        report(folder ? "DELETE_FOLDER" : "DELETE");
        return;
    }
    if (std::filesystem::is_directory(status)) {
        if (known != index.end() && known->second.isFolder) {
            watchFolderLocked(cloudPath);  // moved here by the fake: its watch follows
            return;
        }
        forgetTreeLocked(cloudPath);
        addFromDiskLocked(cloudPath);
        report("CREATE_FOLDER");
        return;
    }
    if (!std::filesystem::is_regular_file(status))
        return;
    auto time = std::filesystem::last_write_time(disk, error);
    auto size = std::filesystem::file_size(disk, error);
    if (error)
        return;
    DiskStamp now{size, nanosecondsOf(time), {}};
    if (known == index.end() || known->second.isFolder) {
        forgetTreeLocked(cloudPath);
        addFromDiskLocked(cloudPath);
        report("UPLOAD");
        return;
    }
    auto seen = diskStamps.find(cloudPath);
    if (seen != diskStamps.end() && seen->second.size == now.size &&
        seen->second.modifiedNanoseconds == now.modifiedNanoseconds) {
        seen->second.entryId = known->second.entryId;
        return;
    }
    // The fake wrote this file itself (an upload, a move) when the index already holds it as it is on disk
    // under an entry id the watch has not seen.
    bool ownWrite = known->second.size == now.size &&
                    (seen == diskStamps.end() || seen->second.entryId != known->second.entryId);
    if (!ownWrite) {
        known->second.entryId = std::to_string(nextEntryId++);
        known->second.size = now.size;
        known->second.modified = now.modifiedNanoseconds / 1'000'000'000;
        report("UPLOAD");
    }
    diskStamps[cloudPath] = DiskStamp{now.size, now.modifiedNanoseconds, known->second.entryId};
}

}  // namespace fakecloud
