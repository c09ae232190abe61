/*
 * Answers permission checks from texts kept by lower-cased folder path, and asks the service when
 * no kept text grants anything. A check without a usable record calls the service on the caller's
 * own thread; one with an expired record answers from it and queues a refresh for a small set of
 * worker threads. Both ways lead to permissionAtPath, which stores the folder's text and those of
 * its child folders. The maps, the queue and the worker list share one mutex, which is released
 * before the service is called or a thread is joined.
 */
#include "FileSystem/Metadata/Providers/DKPermissionDataProvider.h"

#include "Common/CloudPath/CloudPath.h"
#include "Common/Logger/DKLogger.h"
#include "Common/Unicode/Unicode.h"
#include "Modules/Networking/APIClient/BackendService/BackendError.h"

namespace {

// Whether the request's failure came with the service's status: it answered.
bool cameWithStatus(const Error& error)
{
    // In the backend's domain a code of 503 counts as an answer, while -1009 does not.
    return error.domain == OVBackendError::domain && error.code >= 100 && error.code < 600;
}

}  // namespace

DKPermissionDataProvider::DKPermissionDataProvider(std::map<std::string, int> permissionMapping,
                                                   std::chrono::seconds cacheExpirationTimeout, StorageWebAPI& apiClient,
                                                   Now now)
    : m_permissionMapping(std::move(permissionMapping)),
      m_cacheExpirationTimeout(cacheExpirationTimeout),
      m_apiClient(apiClient),
      m_now(now ? std::move(now) : Now([] { return Clock::now(); }))
{
}

DKPermissionDataProvider::~DKPermissionDataProvider()
{
    // The workers use this object's members, and destroying a std::thread that is still joinable
    // ends the process, so all of them are joined first.
    waitForRefreshes();
}

int DKPermissionDataProvider::bitsFor(const std::string& text) const
{
    auto found = m_permissionMapping.find(text);
    return found == m_permissionMapping.end() ? 0 : found->second;
}

std::optional<DKPermissionDataProvider::Record> DKPermissionDataProvider::record(const std::string& path)
{
    MutexLock lock(m_mutex);
    auto found = m_permissionCache.find(Unicode::lowercased(path));
    if (found == m_permissionCache.end())
        return std::nullopt;
    // Returned as a copy, so the caller can go on using it after the lock is released, even if a
    // worker replaces the entry.
    return found->second;
}

void DKPermissionDataProvider::store(const std::string& path, std::string text, std::chrono::seconds expiry)
{
    MutexLock lock(m_mutex);
    m_permissionCache.insert_or_assign(Unicode::lowercased(path), Record{std::move(text), m_now(), expiry});
}

bool DKPermissionDataProvider::recentlyUnanswered(const std::string& path)
{
    MutexLock lock(m_mutex);
    auto found = m_unanswered.find(Unicode::lowercased(path));
    if (found == m_unanswered.end())
        return false;
    // A query that went unanswered at 100 s holds the folder back until 105 s; the first check at
    // or after that drops the entry and may ask again.
    if (m_now() < found->second)
        return true;
    m_unanswered.erase(found);
    return false;
}

bool DKPermissionDataProvider::hasPermission(int requested, const std::string& path, const std::string& user,
                                             std::optional<Error>& error)
{
    auto found = record(path);
    // A kept text that maps to no bits is treated like a missing one, so a denial is asked again
    // instead of lasting until its record expires.
    if (!found || bitsFor(found->text) == 0) {
        if (recentlyUnanswered(path)) {
            error = Error::make(kErrorDomain, -1009, kCouldNotConnectMessage);
            return false;
        }
        if (!permissionAtPath(path, user, error))
            return false;
        // Success above means only that a text was stored, not that it grants anything, so the
        // record is read and mapped again.
        found = record(path);
        // Still nothing known, or a text that grants nothing: deny rather than allow.
        if (!found || bitsFor(found->text) == 0)
            return false;
    } else if (m_now() - found->made >= found->expiry) {
        scheduleCacheRefreshForDirectory(path, user);
    }
    const int granted = bitsFor(found->text);
    // Every requested bit must be there: with 3 granted and 5 requested, 3 & 5 is 1, which is not
    // 5, so the check fails.
    return (granted & requested) == requested;
}

std::optional<bool> DKPermissionDataProvider::cachedPermission(int requested, const std::string& path)
{
    auto found = record(path);
    const int bits = found ? bitsFor(found->text) : 0;
    if (bits == 0)
        return std::nullopt;
    return (bits & requested) == requested;
}

bool DKPermissionDataProvider::permissionAtPath(const std::string& path, const std::string& user,
                                                std::optional<Error>& error)
{
    bool exists = true;
    std::optional<Error> callError;
    auto body = m_apiClient.checkIfAuthorized(user, path, exists, callError);
    // Tested before callError, so an unknown folder is reported as 404 even when the call also
    // gave an error.
    if (!exists) {
        // The service does not know the folder: nothing is granted and nothing cached.
        error = Error::make(kErrorDomain, 404, "No permission for a folder the service does not know: " + path);
        return false;
    }
    if (callError) {
        DKLogError("Failed to determine permissions on file", (nlohmann::json{{"path", path}, {"error", callError->message}}));
        // Only a request the service left unanswered: a refusal (401, 403) or a failure it answered at
        // once is asked again at the next check.
        if (!cameWithStatus(*callError)) {
            // Only hasPermission looks at this mark; a background refresh calls the service
            // regardless of it.
            MutexLock lock(m_mutex);
            m_unanswered.insert_or_assign(Unicode::lowercased(path), m_now() + kUnansweredRetryAfter);
        }
        error = callError;
        return false;
    }
    if (body && body->is_object()) {
        // Looked at before "permission", so a body with both is a refusal. Its code -1 is one that
        // isRefusal recognises.
        if (body->contains("Errors")) {
            const auto& errors = (*body)["Errors"];
            std::string message = errors.is_object() && errors.contains("description") && errors["description"].is_string()
                                      ? errors["description"].get<std::string>()
                                      : "You don't have access to path " + path;
            error = Error::make(kErrorDomain, -1, message);
            DKLogError("Permission Error for path", (nlohmann::json{{"path", path}, {"error", message}}));
            return false;
        }
        if (body->contains("permission") && (*body)["permission"].is_string()) {
            {
                // An answer ends the hold on the folder. The inner scope releases the mutex before
                // store locks it again.
                MutexLock lock(m_mutex);
                m_unanswered.erase(Unicode::lowercased(path));
            }
            store(path, (*body)["permission"].get<std::string>(), kFolderExpiry);
            if (body->contains("folders"))
                childDirectoriesPermissionForPath(path, (*body)["folders"]);
            return true;
        }
        error = Error::make(kErrorDomain, -1, "Failed to determine users permissions for path " + path);
        DKLogError("Permission Error for file. Response did not include permission part.", (nlohmann::json{{"path", path}}));
        return false;
    }
    DKLogError("Failed to determine permissions on file", (nlohmann::json{{"path", path}}));
    // No body, or one that is not an object, tells nothing about rights; -1009 keeps isRefusal
    // from taking it for a refusal.
    error = Error::make(kErrorDomain, -1009, kCouldNotConnectMessage);
    return false;
}

bool DKPermissionDataProvider::isRefusal(const Error& error)
{
    if (error.domain == kErrorDomain)
        return error.code == -1 || error.code == 404;
    return cameWithStatus(error) && (error.code == 401 || error.code == 403);
}

void DKPermissionDataProvider::childDirectoriesPermissionForPath(const std::string& path, const nlohmann::json& folders)
{
    if (!folders.is_array())
        return;
    // Avoids a doubled slash: "/" and "Docs" give "/Docs", "/a" and "Docs" give "/a/Docs".
    const std::string prefix = path.ends_with('/') ? path : path + "/";
    for (const auto& folder : folders) {
        if (!folder.is_object() || !folder.contains("name") || !folder.contains("permission") ||
            !folder["name"].is_string() || !folder["permission"].is_string())
            continue;
        const auto name = folder["name"].get<std::string>();
        // A name is one plain component; anything else names no child folder.
        if (!CloudPath::isPlainComponent(name))
            continue;
        store(prefix + name, folder["permission"].get<std::string>(), m_cacheExpirationTimeout);
    }
}

void DKPermissionDataProvider::noteCreatedFolder(const std::string& path, const std::string& parentPath)
{
    auto parent = record(parentPath);
    if (!parent || bitsFor(parent->text) == 0)
        return;
    // Only the text is taken over. The new record's age starts now, even if the parent's own
    // record has already expired.
    store(path, parent->text, m_cacheExpirationTimeout);
}

void DKPermissionDataProvider::scheduleCacheRefreshForDirectory(const std::string& path, const std::string& user)
{
    // Declared outside the locked block so that the joins happen without the mutex. Splicing moves
    // the list node itself, so the iterator its thread holds stays valid.
    std::list<Worker> finished;
    {
        MutexLock lock(m_mutex);
        // Threads that ran out of work are joined here, so that a long-running daemon keeps none of them.
        for (auto it = m_workers.begin(); it != m_workers.end();) {
            auto next = std::next(it);
            if (it->finished)
                finished.splice(finished.end(), m_workers, it);
            it = next;
        }
        const std::string key = Unicode::lowercased(path);
        // The insert fails when the folder is already waiting or running, and the call then adds
        // nothing.
        if (m_scheduledRefreshes.insert(key).second) {
            m_waitingRefreshes.push_back({path, user, key});
            // Finished workers were removed above, so each one counted here will look at the queue
            // again before it ends. With five of them, a sixth folder just waits its turn.
            if (m_workers.size() < kMaximumRefreshes) {
                // The list entry comes first because the thread needs its iterator. The thread
                // then blocks on the mutex until this block ends, by which time its handle is
                // assigned.
                auto worker = m_workers.emplace(m_workers.end());
                worker->thread = std::thread([this, worker] { runRefreshes(worker); });
            }
        }
    }
    for (auto& worker : finished)
        worker.thread.join();
}

void DKPermissionDataProvider::runRefreshes(std::list<Worker>::iterator self)
{
    for (;;) {
        Refresh refresh;
        {
            MutexLock lock(m_mutex);
            // Finding the queue empty and marking the worker finished happen under one lock;
            // otherwise a refresh queued in between could be left with no thread to run it.
            if (m_waitingRefreshes.empty()) {
                self->finished = true;
                return;
            }
            refresh = std::move(m_waitingRefreshes.front());
            m_waitingRefreshes.pop_front();
        }
        // A failed refresh leaves the old record in place; the next check after it schedules another.
        std::optional<Error> ignored;
        (void)permissionAtPath(refresh.path, refresh.user, ignored);
        MutexLock lock(m_mutex);
        // Erased only after the call, so requests for the same folder made while it runs are
        // dropped.
        m_scheduledRefreshes.erase(refresh.key);
    }
}

void DKPermissionDataProvider::waitForRefreshes()
{
    for (;;) {
        std::list<Worker> workers;
        {
            MutexLock lock(m_mutex);
            if (m_workers.empty())
                return;
            // Taking the list out lets the joins run without the mutex, which the workers need in
            // order to finish. Their iterators survive the swap.
            workers.swap(m_workers);
        }
        // Each thread runs what waits before it finishes; one scheduled meanwhile starts a new thread.
        for (auto& worker : workers)
            worker.thread.join();
    }
}
