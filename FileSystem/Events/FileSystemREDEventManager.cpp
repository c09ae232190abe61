/*
 * Turns two inputs into folder redraws. Observation signals from the volume change what the event
 * watcher observes and may schedule a redraw of the folder just entered. Ids from the socket pass
 * through the open-folder handler to the batching worker, which calls back into
 * refreshFileSystemForEvents(); the events fetched there are filtered down to observed parent
 * folders. Both ways end in the Finder updater, whose filters decide at the last moment whether
 * the redraw is still wanted. Work that runs later holds the manager weakly, and m_gate lets
 * stop() wait for filters already running.
 */
#include "FileSystem/Events/FileSystemREDEventManager.h"

#include "Common/CloudPath/CloudPath.h"
#include "Common/FileManager/PathPredicates.h"
#include "Common/Logger/DKLogger.h"

namespace {

// Replaces invalid UTF-8 by writing the text as JSON and reading it back. File names may hold
// arbitrary bytes, and a json value containing such bytes throws when dumped with the default
// strict handler.
std::string loggable(const std::string& text)
{
    return nlohmann::json::parse(nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))
        .get<std::string>();
}

// The receiver of the socket's messages: hands each batch back to the manager while it exists.
class ManagerRefresh {
public:
    // Held weakly because the manager owns the worker that owns this callback; a shared pointer
    // would keep both alive forever.
    explicit ManagerRefresh(std::weak_ptr<FileSystemREDEventManager> manager) : m_manager(std::move(manager)) {}
    bool operator()(const std::set<std::int64_t>& ids) const
    {
        // Keeps the manager alive for the batch. If this turns out to be the last reference, the
        // manager is destroyed here on the worker thread, the case FileSystemREDEvent::stop()
        // provides for.
        auto manager = m_manager.lock();
        return manager && manager->refreshFileSystemForEvents(ids);
    }

private:
    std::weak_ptr<FileSystemREDEventManager> m_manager;
};

}  // namespace

std::shared_ptr<FileSystemREDEventManager> FileSystemREDEventManager::create(Dependencies dependencies)
{
    // The parts are wired after construction because the batch callback needs a weak pointer to
    // the manager, which exists only once a shared pointer owns it.
    std::shared_ptr<FileSystemREDEventManager> manager(new FileSystemREDEventManager(std::move(dependencies)));
    auto& options = manager->m_dependencies;
    manager->m_fileSystemOpenFolderHandler = std::make_shared<OrvaneFileSystemOpenFolderHandler>();
    // The worker starts here, before m_eventWatcher is set. No batch can run yet, since ids come
    // through the handler, which the watcher receives below.
    manager->m_redEvent = std::make_shared<FileSystemREDEvent>(ManagerRefresh(manager), options.batchTiming);
    manager->m_fileSystemOpenFolderHandler->addEvent(manager->m_redEvent, kReceiverName);
    auto watcherOptions = options.watcherOptions;
    if (options.currentAccount) {
        watcherOptions.account = options.currentAccount();
        watcherOptions.currentAccount = [current = options.currentAccount]() -> std::optional<REDAccount> {
            return current();
        };
    }
    manager->m_eventWatcher = OVEventWatcher::create(manager->m_fileSystemOpenFolderHandler, options.finderUpdater,
                                                     *options.api, std::move(watcherOptions));
    // Look-ups don't extend an entry's life: it ends five seconds after the folder was last
    // listed, however often it is asked for.
    manager->m_refreshPathCache.setPolicy(DKCacheTimeBasedExpirationPolicy<std::string>::policyWithExpireTime(
        kRefreshPathLifetime, DKCacheTimeBasedExpirationPolicy<std::string>::ResetOnAccess::no, options.now));
    return manager;
}

FileSystemREDEventManager::FileSystemREDEventManager(Dependencies dependencies)
    : m_dependencies(std::move(dependencies))
{
}

FileSystemREDEventManager::~FileSystemREDEventManager() = default;

void FileSystemREDEventManager::stop()
{
    // The worker goes first, so no batch is using the watcher when that stops. Taking the gate
    // exclusively then waits for filters in progress, and later ones see m_stopped and refuse.
    m_redEvent->stop();
    m_eventWatcher->stop();
    WriterMutexLock gate(m_gate);
    m_stopped = true;
}

bool FileSystemREDEventManager::handleREDEvent(const std::string& path)
{
    const auto name = CloudPath::lastComponent(path);
    using Operation = void (FileSystemREDEventManager::*)(const std::string&);
    // "#end-observing-all-" before "#end-observing-", which is its prefix.
    const std::pair<const char*, Operation> signals[] = {
        {kStartObservingPrefix, &FileSystemREDEventManager::startObservingPath},
        {kEndObservingAllPrefix, &FileSystemREDEventManager::stopObservingAllPaths},
        {kEndObservingPrefix, &FileSystemREDEventManager::stopObservingPath},
    };
    for (const auto& [prefix, operation] : signals) {
        if (!name.starts_with(prefix))
            continue;
        // The signal names a sibling: "/Docs/#start-observing-Work" becomes the folder
        // "/Docs/Work".
        auto folder = CloudPath::join(CloudPath::parent(path), name.substr(std::string_view(prefix).size()));
        (this->*operation)(folder);
        return true;
    }
    return false;
}

void FileSystemREDEventManager::startObservingPath(const std::string& path)
{
    DKLogInfo("User entered folder.", (nlohmann::json{{"path", loggable(path)}}));
    if (m_dependencies.pathDeleteContainer && m_dependencies.pathDeleteContainer->isPathMarkedDeleted(path, std::nullopt))
        return;
    // Comes before the checks below, which only decide about the redraw: a folder listed a moment
    // ago is observed all the same.
    m_eventWatcher->startObservingPath(path);
    const auto& startPath = m_dependencies.finderUpdater->cloudStartPath();
    // True for a folder above the drive's start path, such as "/Team" with the start path
    // "/Team/Docs". Like the root, it gets no redraw, and only its recent-listing entry is
    // dropped.
    const bool startPathUnder = !startPath.empty() && startPath != "/" && hasPrefixPath(startPath, path);
    if (path != "/" && !startPathUnder) {
        // Listed within the last seconds, so what the user sees is recent enough.
        if (m_refreshPathCache.containsObjectForKey(path))
            return;
        std::weak_ptr<FileSystemREDEventManager> weakSelf = weak_from_this();
        m_dependencies.finderUpdater->updateFinderAtPath(path, m_dependencies.refreshAfterEntering, [weakSelf, path] {
            auto self = weakSelf.lock();
            if (!self)
                return false;
            ReaderMutexLock gate(self->m_gate);
            // Asked again when the delay is over: if entering the folder made the file system list
            // it meanwhile, the redraw is superfluous.
            return !self->m_stopped && !self->m_refreshPathCache.containsObjectForKey(path);
        });
        return;
    }
    m_refreshPathCache.removeObjectForKey(path);
}

void FileSystemREDEventManager::stopObservingPath(const std::string& path)
{
    DKLogInfo("User exited folder.", (nlohmann::json{{"path", loggable(path)}}));
    m_eventWatcher->stopObservingPath(path);
}

void FileSystemREDEventManager::stopObservingAllPaths(const std::string& path)
{
    DKLogInfo("User exited parent folder.", (nlohmann::json{{"path", loggable(path)}}));
    m_eventWatcher->stopObservingPaths(path);
}

void FileSystemREDEventManager::willRefreshDirectoryAtPath(const std::string& path)
{
    // Only the key is looked up later; the value is there because the cache stores objects.
    m_refreshPathCache.setObject(std::make_shared<std::string>(path), path);
}

bool FileSystemREDEventManager::refreshFileSystemForEvents(const std::set<std::int64_t>& eventIds)
{
    // Guards the dereferences of begin() and rbegin() below, which are undefined on an empty set.
    if (eventIds.empty())
        return true;
    auto account = m_dependencies.currentAccount ? m_dependencies.currentAccount() : REDAccount{};
    // Asks for a range, not for single ids: {41, 44} also covers 42 and 43, even if no message
    // named them.
    auto response = m_dependencies.api->requestEventInfo(*eventIds.begin(), *eventIds.rbegin(), account.workgroupId);
    if (!response) {
        DKLogWarning("RED event request failed", (nlohmann::json{{"error", loggable(response.error().description())}}));
        // Makes the worker keep the ids and wait for the longer period.
        return false;
    }
    // A reply without a payload array still counts as fetched, so its ids aren't asked for again.
    auto payload = response->find("payload");
    if (payload != response->end() && payload->is_array())
        refreshFileSystemForREDEvents(*payload);
    return true;
}

void FileSystemREDEventManager::refreshFileSystemForREDEvents(const nlohmann::json& events)
{
    auto account = m_dependencies.currentAccount ? m_dependencies.currentAccount() : REDAccount{};
    for (const auto& object : events) {
        auto decoded = RedEvent::decodeFrom(object);
        if (!decoded) {
            DKLogError("RED event had incomplete information",
                       (nlohmann::json{{"error", decoded.error().description()},
                                       {"event", object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)}}));
            // One unreadable event doesn't hold up the others of its batch.
            continue;
        }
        const auto& event = *decoded;
        // All three must match for the event to be dropped as this client's own. A change by the
        // same user on another device has a different client id and still leads to a redraw.
        if (event.userId == account.userId && event.actionSource == RedEvent::kOwnActionSource &&
            event.syncClientId == account.deviceId)
            continue;
        if (!event.targetFilePath || event.targetFilePath->empty())
            continue;
        auto parent = CloudPath::parent(*event.targetFilePath);
        // Ends the observation of the deleted folder and of those below it. The parent is handled
        // separately next, since it has to lose the entry if it is open.
        if (event.action == RedEvent::kDeleteFolderAction)
            m_eventWatcher->stopObservingPaths(*event.targetFilePath);
        // A change to "/Docs/a.txt" matters only while "/Docs" is observed.
        if (!parent.empty() && m_eventWatcher->isPathObserved(parent))
            refreshFinderAfterRedEvent(parent);
    }
}

void FileSystemREDEventManager::refreshFinderAfterRedEvent(const std::string& folder)
{
    {
        MutexLock lock(m_pendingMutex);
        // A redraw is already scheduled and will cover this event too, so a burst of events in one
        // folder gives one redraw. The set ignores case: "/Docs" and "/docs" share an entry.
        if (m_pendingRefreshes.containsObject(folder))
            return;
        m_pendingRefreshes.addObject(folder);
    }
    std::weak_ptr<FileSystemREDEventManager> weakSelf = weak_from_this();
    m_dependencies.finderUpdater->updateFinderAtPath(folder, m_dependencies.refreshAfterEvent, [weakSelf, folder] {
        auto self = weakSelf.lock();
        if (!self)
            return false;
        // Held until the filter returns, so stop() can't finish while the cache is being cleared.
        ReaderMutexLock gate(self->m_gate);
        if (self->m_stopped)
            return false;
        {
            MutexLock lock(self->m_pendingMutex);
            // Removed before the cache is cleared: an event arriving from here on schedules its
            // own redraw instead of relying on this one, which may already have dropped the
            // listing.
            self->m_pendingRefreshes.removeObject(folder);
        }
        // Must happen before true is returned, because the updater then invalidates the volume
        // path, and a listing read after that would otherwise come from the old cache.
        if (self->m_dependencies.clearCacheForPath)
            self->m_dependencies.clearCacheForPath(folder);
        DKLogInfo("Refreshing folder after cloud events", (nlohmann::json{{"path", loggable(folder)}}));
        return true;
    });
}
