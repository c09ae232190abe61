/*
 * Keeps a suite of settings in a property list file, with registered defaults behind the stored
 * values, and tells observers which keys changed. Reads first check whether the file was replaced
 * and reload it if so; writes go through modify(), which rereads, changes and rewrites the file
 * under a lock shared between processes. Writes, reloads that bring changes and new defaults all
 * queue notifyChanges(), which compares the effective values with those last announced. The cached
 * values, defaults and observers are guarded by m_mutex. The folder watcher starts with the first
 * observer, and the destructor stops it before the notify queue goes.
 */
#include "Platform/UserDefaults/UserDefaults.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/PropertyList/FileContents.h"
#include "Platform/Paths/HomeFolder.h"

namespace {

constexpr mode_t kFolderMode = 0700;
constexpr const char* kUnreadableSuffix = ".unreadable";

Error fileError(const Error& underlying)
{
    return Error::wrapping(UserDefaults::kErrorDomain, UserDefaults::kFileError, underlying.message, underlying);
}

// Creates the missing folders of `folder` with mode 0700; existing ones are left as they are.
Status createFolders(const std::filesystem::path& folder)
{
    std::error_code error;
    if (std::filesystem::is_directory(folder, error))
        return {};
    // Parents come first: with ~/.config missing, it is made before ~/.config/Orvane. The root is
    // its own parent, so the comparison ends the recursion there.
    if (folder.has_parent_path() && folder.parent_path() != folder)
        TRY(createFolders(folder.parent_path()));
    // EEXIST is no failure: another process may have made the folder since the check above.
    if (::mkdir(folder.c_str(), kFolderMode) != 0 && errno != EEXIST)
        return makeUnexpected(fileError(FileContents::posixError(errno, "create folder", folder)));
    return {};
}

// Holds the suite's advisory lock for one write.
class SuiteLock {
public:
    explicit SuiteLock(const std::filesystem::path& lockPath)
    {
        m_fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            m_error = errno;
            return;
        }
        while (::flock(m_fd, LOCK_EX) != 0) {
            // A signal can interrupt the wait for another holder; only other errors give up. The
            // descriptor is still closed by the destructor then.
            if (errno != EINTR) {
                m_error = errno;
                return;
            }
        }
    }
    ~SuiteLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);  // releases the lock
    }
    SuiteLock(const SuiteLock&) = delete;
    SuiteLock& operator=(const SuiteLock&) = delete;
    int error() const { return m_error; }

private:
    int m_fd = -1;
    int m_error = 0;
};

bool sameFile(const struct stat& a, const struct stat& b)
{
    // Device and inode are part of the comparison, so a file renamed into place counts as
    // different even with equal size and time.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// The dictionary in an open suite file; empty for a file that is not a dictionary property list.
Expected<nlohmann::json> readDictionary(int fd, const std::filesystem::path& path)
{
    auto bytes = FileContents::readDescriptor(fd, path);
    if (!bytes)
        return makeUnexpected(std::move(bytes).error());
    auto value = PropertyList::parse(*bytes);
    if (!value)
        return makeUnexpected(std::move(value).error());
    // A list or a single value at the top is an error just like unparsable bytes. refreshLocked()
    // treats either as an empty suite, while modify() moves the file aside.
    if (!value->is_object())
        return makeUnexpected(Error::make(PropertyList::kErrorDomain, PropertyList::kInvalidFormat,
                                          "user defaults file is not a dictionary"));
    return value;
}

}  // namespace

std::filesystem::path UserDefaults::defaultFolder()
{
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored like an unset one, since the folder would otherwise
    // depend on the working directory.
    if (configHome && configHome[0] == '/')
        return std::filesystem::path(configHome) / "Orvane";
    auto home = HomeFolder::path();
    return (home.empty() ? std::filesystem::path("/tmp") : home) / ".config" / "Orvane";
}

Expected<std::shared_ptr<UserDefaults>> UserDefaults::create(std::string suiteName, std::filesystem::path folder)
{
    // The name becomes part of two file names: "app" gives app.plist and .app.plist.lock. A slash
    // would lead out of the folder, and a NUL would cut the path short in the system calls.
    if (suiteName.empty() || suiteName.front() == '.' || suiteName.find('/') != std::string::npos ||
        suiteName.find('\0') != std::string::npos)
        return makeUnexpected(Error::make(kErrorDomain, kInvalidSuiteName, "invalid suite name \"" + suiteName + "\""));
    TRY(createFolders(folder));
    std::shared_ptr<UserDefaults> defaults(new UserDefaults(std::move(suiteName), std::move(folder)));
    if (defaults->m_wakeFd < 0)
        return makeUnexpected(fileError(FileContents::posixError(errno, "eventfd for", defaults->m_path)));
    return defaults;
}

UserDefaults::UserDefaults(std::string suiteName, std::filesystem::path folder)
    : m_suiteName(std::move(suiteName)),
      m_folder(std::move(folder)),
      m_path(m_folder / (m_suiteName + ".plist")),
      m_lockPath(m_folder / ("." + m_suiteName + ".plist.lock")),
      m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      m_notifyQueue(DispatchQueue::createSerial("com.orvane.userdefaults." + m_suiteName))
{
    MutexLock lock(m_mutex);
    refreshLocked(true);
    // The values at load are the baseline for the first comparison, so they are not announced as
    // changes.
    m_lastNotified = effectiveValuesLocked();
}

UserDefaults::~UserDefaults()
{
    // The watcher can queue notifications, so it is woken through the eventfd and joined before
    // the queue is released. The descriptors come last because the thread polls them until it
    // ends.
    if (m_watcher.joinable()) {
        uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(m_wakeFd, &one, sizeof one);
        m_watcher.join();
    }
    // Let queued notifications finish while every member still exists.
    m_notifyQueue.reset();
    if (m_inotifyFd >= 0)
        ::close(m_inotifyFd);
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
    if (m_loadedFd >= 0)
        ::close(m_loadedFd);
}

// Brings m_stored in line with the file and tells whether the stored values differ from before.
// The caller holds m_mutex and schedules the notification itself. Without force, the file is
// parsed only when the path now leads to another file than the one held open.
bool UserDefaults::refreshLocked(bool force) const
{
    struct stat current {};
    bool exists = ::stat(m_path.c_str(), &current) == 0;
    if (!force) {
        struct stat loaded {};
        bool haveLoaded = m_loadedFd >= 0 && ::fstat(m_loadedFd, &loaded) == 0;
        // The loaded file stays open, so a replacement never reuses its inode number.
        if (!exists && !haveLoaded)
            return false;
        if (exists && haveLoaded && sameFile(current, loaded))
            return false;
    }
    if (m_loadedFd >= 0) {
        ::close(m_loadedFd);
        m_loadedFd = -1;
    }
    auto previous = std::move(m_stored);
    m_stored = nlohmann::json::object();
    if (exists) {
        m_loadedFd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_loadedFd >= 0) {
            // If the contents cannot be used, m_stored stays empty, but the descriptor is kept, so
            // later unforced checks do not parse the same file again.
            if (auto dictionary = readDictionary(m_loadedFd, m_path))
                m_stored = std::move(*dictionary);
        }
    }
    return m_stored != previous;
}

nlohmann::json UserDefaults::effectiveValuesLocked() const
{
    // Stored values win: defaults {"a":1,"b":2} with stored {"b":3} give {"a":1,"b":3}.
    auto values = m_registered;
    for (const auto& [key, value] : m_stored.items())
        values[key] = value;
    return values;
}

// The one path by which the suite file is written. The change gets the dictionary just read from
// disk, not m_stored, so keys saved by other processes survive. It runs with m_mutex and the suite
// lock held, so it must not call back into this object.
Status UserDefaults::modify(const std::function<void(nlohmann::json&)>& change)
{
    {
        MutexLock lock(m_mutex);
        SuiteLock suiteLock(m_lockPath);
        if (suiteLock.error() != 0)
            return makeUnexpected(fileError(FileContents::posixError(suiteLock.error(), "lock", m_lockPath)));
        // Start from what is on disk now: another process may have written since our last read.
        auto dictionary = nlohmann::json::object();
        int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            auto current = readDictionary(fd, m_path);
            ::close(fd);
            if (current) {
                dictionary = std::move(*current);
            } else {
                // Keep the unreadable file beside the suite rather than overwriting what it may hold.
                auto aside = m_path;
                // Appended without a separator: app.plist becomes app.plist.unreadable. The change
                // then starts from an empty dictionary.
                aside += kUnreadableSuffix;
                if (::rename(m_path.c_str(), aside.c_str()) != 0)
                    return makeUnexpected(fileError(FileContents::posixError(errno, "move aside", m_path)));
            }
        } else if (errno != ENOENT) {
            return makeUnexpected(fileError(FileContents::posixError(errno, "open", m_path)));
        }
        change(dictionary);
        auto bytes = PropertyList::serialize(dictionary, PropertyList::Format::binary);
        if (!bytes)
            return makeUnexpected(Error::wrapping(kErrorDomain, kUnsupportedValue, bytes.error().message, bytes.error()));
        if (auto written = FileContents::write(m_path, *bytes); !written)
            return makeUnexpected(fileError(written.error()));
        // Still under the suite lock: the file on disk is the one just written.
        refreshLocked(true);
    }
    // Scheduled even if the values came out the same, since notifyChanges() finds no difference
    // then and calls nobody.
    scheduleNotify();
    return {};
}

Status UserDefaults::setObject(const std::string& key, const nlohmann::json& value)
{
    // Null stands for "no value", so setting it removes the stored entry and reads fall back to
    // the registered default.
    if (value.is_null())
        return removeObject(key);
    // Refuse a value without property-list form before touching the file.
    if (auto node = PropertyList::toNode(value); !node)
        return makeUnexpected(Error::wrapping(kErrorDomain, kUnsupportedValue, node.error().message, node.error()));
    return modify([&](nlohmann::json& dictionary) { dictionary[key] = value; });
}

Status UserDefaults::removeObject(const std::string& key)
{
    return modify([&](nlohmann::json& dictionary) { dictionary.erase(key); });
}

void UserDefaults::registerDefaults(const nlohmann::json& defaults)
{
    if (!defaults.is_object())
        return;
    {
        // Defaults live in memory only and are merged key by key, a later one replacing an earlier
        // one. Observers hear of one only where no stored value hides it.
        MutexLock lock(m_mutex);
        for (const auto& [key, value] : defaults.items())
            m_registered[key] = value;
    }
    scheduleNotify();
}

void UserDefaults::synchronize()
{
    bool changed = false;
    {
        MutexLock lock(m_mutex);
        // Forced, so the file is read again even if the quick check would find nothing new.
        changed = refreshLocked(true);
    }
    if (changed)
        scheduleNotify();
}

// The typed getters build on this. It checks the file on each call, so a file replaced by another
// process is noticed even without a watcher. A key with neither a stored value nor a default gives
// null.
nlohmann::json UserDefaults::objectForKey(const std::string& key) const
{
    bool changed = false;
    nlohmann::json value;
    {
        MutexLock lock(m_mutex);
        changed = refreshLocked(false);
        if (auto it = m_stored.find(key); it != m_stored.end())
            value = *it;
        else if (auto registered = m_registered.find(key); registered != m_registered.end())
            value = *registered;
    }
    // Done after the lock is released; the comparison itself runs later on the notify queue.
    if (changed)
        scheduleNotify();
    return value;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const
{
    auto value = objectForKey(key);
    if (value.is_string())
        return value.get<std::string>();
    // Numbers are given as their JSON text, such as 5 as "5" and 1.5 as "1.5"; booleans and
    // containers give nullopt.
    if (value.is_number())
        return value.dump();
    return std::nullopt;
}

bool UserDefaults::boolForKey(const std::string& key) const
{
    auto value = objectForKey(key);
    if (value.is_boolean())
        return value.get<bool>();
    // Any number other than zero is true, 0.5 included. Texts must match exactly, so "yes" and
    // "True" are false.
    if (value.is_number())
        return value.get<double>() != 0;
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        return text == "YES" || text == "true" || text == "1";
    }
    return false;
}

std::int64_t UserDefaults::integerForKey(const std::string& key) const
{
    auto value = objectForKey(key);
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_float()) {
        double number = value.get<double>();
        // The bounds lie just inside the int64 range, as casting a double beyond it is undefined.
        // Fractions are cut towards zero (2.9 gives 2, -2.9 gives -2); NaN fails both comparisons
        // and ends as 0.
        if (number >= -9.2e18 && number <= 9.2e18)
            return static_cast<std::int64_t>(number);
    }
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    return 0;
}

double UserDefaults::doubleForKey(const std::string& key) const
{
    auto value = objectForKey(key);
    if (value.is_number())
        return value.get<double>();
    // Booleans count as 1 and 0. Texts are not parsed and give 0, as a missing key does.
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    return 0;
}

std::optional<nlohmann::json> UserDefaults::dictionaryForKey(const std::string& key) const
{
    auto value = objectForKey(key);
    return value.is_object() ? std::optional(std::move(value)) : std::nullopt;
}

std::optional<nlohmann::json> UserDefaults::arrayForKey(const std::string& key) const
{
    auto value = objectForKey(key);
    return value.is_array() ? std::optional(std::move(value)) : std::nullopt;
}

std::optional<PropertyList::Date> UserDefaults::dateForKey(const std::string& key) const
{
    return PropertyList::dateValue(objectForKey(key));
}

std::optional<PropertyList::Bytes> UserDefaults::dataForKey(const std::string& key) const
{
    return PropertyList::dataValue(objectForKey(key));
}

nlohmann::json UserDefaults::dictionaryRepresentation() const
{
    bool changed = false;
    nlohmann::json values;
    {
        MutexLock lock(m_mutex);
        // Refresh and merge share one lock, so the result shows a single state of the file.
        changed = refreshLocked(false);
        values = effectiveValuesLocked();
    }
    if (changed)
        scheduleNotify();
    return values;
}

// An empty key observes the whole suite. The initial values are read on the calling thread and
// delivered on the observer's queue: one call per key for the whole suite, so none if it is empty,
// or a single call for a named key, with null if it has no value.
UserDefaults::ObserverToken UserDefaults::addObserver(std::string key, DispatchQueuePtr queue, Observer observer,
                                                      Delivery delivery)
{
    ObserverToken token = 0;
    {
        MutexLock lock(m_mutex);
        token = m_nextToken++;
        m_observers.emplace(token, ObserverEntry{key, queue, observer});
    }
    // Registered and watching before the initial read, so a change that comes after that read is
    // still reported.
    startWatcherIfNeeded();
    if (delivery == Delivery::initialAndNewValues) {
        if (key.empty()) {
            auto values = dictionaryRepresentation();
            queue->async([observer, values] {
                for (const auto& [name, value] : values.items())
                    observer(name, value);
            });
        } else {
            queue->async([observer, key, value = objectForKey(key)] { observer(key, value); });
        }
    }
    return token;
}

void UserDefaults::removeObserver(ObserverToken token)
{
    MutexLock lock(m_mutex);
    // Calls already handed to the observer's queue are not taken back and may still arrive.
    m_observers.erase(token);
}

void UserDefaults::scheduleNotify() const
{
    m_notifyQueue->async([this] { notifyChanges(); });
}

// Runs on the serial notify queue, so two comparisons never overlap. Several quick changes may be
// covered by the first run, and the later runs then find nothing.
void UserDefaults::notifyChanges() const
{
    nlohmann::json current;
    std::vector<ObserverEntry> observers;
    {
        MutexLock lock(m_mutex);
        if (m_observers.empty()) {
            // The baseline moves on even with nobody listening, so an observer added later is not
            // told of these older changes.
            m_lastNotified = effectiveValuesLocked();
            return;
        }
        current = effectiveValuesLocked();
        for (const auto& [token, entry] : m_observers)
            observers.push_back(entry);
    }
    std::vector<std::string> changedKeys;
    // Example: from {"a":1,"b":2} to {"a":1,"c":3}, this loop finds c as new and the next finds b
    // as gone. Observers get c with 3, then b with null.
    for (const auto& [key, value] : current.items()) {
        auto previous = m_lastNotified.find(key);
        if (previous == m_lastNotified.end() || *previous != value)
            changedKeys.push_back(key);
    }
    for (const auto& [key, value] : m_lastNotified.items())
        if (!current.contains(key))
            changedKeys.push_back(key);
    // Used without the lock here: after the constructor, only this method touches m_lastNotified,
    // on its serial queue.
    m_lastNotified = current;
    for (const auto& key : changedKeys) {
        nlohmann::json value = current.contains(key) ? current[key] : nlohmann::json();
        for (const auto& entry : observers) {
            if (!entry.key.empty() && entry.key != key)
                continue;
            entry.queue->async([observer = entry.observer, key, value] { observer(key, value); });
        }
    }
}

void UserDefaults::startWatcherIfNeeded()
{
    MutexLock lock(m_mutex);
    if (m_watcherStarted)
        return;
    // Set before the attempt, so a failed set-up is not tried again. Changes by other processes
    // are then found by reads and synchronize().
    m_watcherStarted = true;
    m_inotifyFd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (m_inotifyFd < 0)
        return;
    // The folder is watched rather than the file, because a watch on a file stays with its inode
    // and would miss the replacement, and the file may not exist yet.
    if (::inotify_add_watch(m_inotifyFd, m_folder.c_str(),
                            IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE) < 0) {
        ::close(m_inotifyFd);
        m_inotifyFd = -1;
        return;
    }
    m_watcher = std::thread([this] { watch(); });
}

void UserDefaults::watch()
{
    const std::string fileName = m_path.filename().string();
    // Events are read in place through a cast, so the buffer needs their alignment.
    alignas(struct inotify_event) char buffer[16 * 1024];
    for (;;) {
        struct pollfd fds[2] = {{m_inotifyFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Checked before the inotify events, so the destructor does not wait for them to be
        // handled.
        if (fds[1].revents != 0)
            return;
        bool ours = false;
        // The descriptor is non-blocking: reading goes on until nothing is left, and a burst of
        // events leads to one refresh.
        for (;;) {
            ssize_t length = ::read(m_inotifyFd, buffer, sizeof buffer);
            if (length <= 0)
                break;
            for (char* cursor = buffer; cursor < buffer + length;) {
                auto event = reinterpret_cast<struct inotify_event*>(cursor);
                // The folder also reports the lock file and other suites, which the name check
                // leaves out. After a queue overflow events are lost, so the suite counts as
                // touched.
                if ((event->mask & IN_Q_OVERFLOW) || (event->len > 0 && fileName == event->name))
                    ours = true;
                // Events vary in length, as len covers the name with its padding: "app.plist" is
                // padded to 16 bytes, so with the 16-byte header the next event starts 32 bytes
                // on.
                cursor += sizeof(struct inotify_event) + event->len;
            }
        }
        if (!ours)
            continue;
        bool changed = false;
        {
            MutexLock lock(m_mutex);
            // This process's own writes arrive here too. modify() has already loaded that file, so
            // the check finds nothing new and no second notification follows.
            changed = refreshLocked(false);
        }
        if (changed)
            scheduleNotify();
    }
}
