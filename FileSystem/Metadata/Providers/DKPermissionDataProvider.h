// Whether the user may read (1), write (2) or delete (4) in a cloud folder: the folder's permission text
// from the service, mapped to access bits and kept for a short time with its child folders' texts. An
// expired answer is used while a background refresh runs.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FileSystem/Metadata/Providers/StorageWebAPI.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods. Lock order: m_mutex only (never held while calling the service).
class DKPermissionDataProvider {
public:
    static constexpr const char* kErrorDomain = "com.orvane.permission.com";
    // What a check that could not reach the service says (its error's message, code -1009).
    static constexpr const char* kCouldNotConnectMessage = "Application could not connect to Server.";
    static constexpr std::chrono::seconds kFolderExpiry{10};
    // A folder whose rights query the service left unanswered (time-out, lost connection) is not asked
    // again for this long: the calls queued behind the one that waited (the kernel holds the folder's
    // lock meanwhile) answer at once from what is kept, instead of each waiting for the stalled service.
    static constexpr std::chrono::seconds kUnansweredRetryAfter{5};
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    // `permissionMapping`: permission text to access bits (a text not in it grants nothing).
    // `cacheExpirationTimeout`: how long the rights of child folders, learnt from their parent's answer,
    // are kept. `apiClient` must outlive the provider. DKPermissionDataProviderFactory gives the daemon's.
    DKPermissionDataProvider(std::map<std::string, int> permissionMapping, std::chrono::seconds cacheExpirationTimeout,
                             StorageWebAPI& apiClient, Now now = {});
    ~DKPermissionDataProvider();

    // True when every requested bit is granted. Unknown or empty texts, and a folder the service does not
    // know (404), deny; so does a folder with no kept answer whose query went unanswered less than
    // kUnansweredRetryAfter ago (nothing is asked then).
    bool hasPermission(int requested, const std::string& path, const std::string& user, std::optional<Error>& error);
    // What the kept answer for the folder says of the requested bits, fresh or expired, without asking the
    // service; none when no answer granting anything is kept.
    std::optional<bool> cachedPermission(int requested, const std::string& path);
    // Fetches and caches the folder's text (and its child folders'); false when it could not.
    bool permissionAtPath(const std::string& path, const std::string& user, std::optional<Error>& error);
    void childDirectoriesPermissionForPath(const std::string& path, const nlohmann::json& folders);
    // A folder the user has just made in `parentPath`: it takes the parent's kept text, for as long as a
    // child folder's text learnt from its parent's answer (then it is asked for as usual), so that the
    // calls right after its creation (the kernel's look-up of it, the files made in it) ask nothing.
    // Nothing is kept when the parent's text is not.
    void noteCreatedFolder(const std::string& path, const std::string& parentPath);
    // At most one refresh per folder waits or runs; at most kMaximumRefreshes run at once.
    void scheduleCacheRefreshForDirectory(const std::string& path, const std::string& user);
    // Waits until every scheduled background refresh has run (tests and shutdown).
    void waitForRefreshes();
    // Whether a failed check's error is the service's own refusal (its "Errors" answer, or an answer
    // without the right, a folder it does not know, a 401 or 403 status), as opposed to a check that
    // could not tell: no answer (a time-out, a connection that failed or was not made, a request not sent
    // for a stalled service), an answer that is none, or the service's failure (5xx).
    static bool isRefusal(const Error& error);

    static constexpr std::size_t kMaximumRefreshes = 5;

private:
    struct Record {
        std::string text;
        Clock::time_point made;
        std::chrono::seconds expiry;
    };
    struct Refresh {
        std::string path;
        std::string user;
        std::string key;
    };
    // A thread that runs waiting refreshes until none is left, then marks itself finished.
    struct Worker {
        std::thread thread;
        bool finished = false;
    };
    std::optional<Record> record(const std::string& path);
    void runRefreshes(std::list<Worker>::iterator self);
    void store(const std::string& path, std::string text, std::chrono::seconds expiry);
    // Whether the folder's last query went unanswered within kUnansweredRetryAfter.
    bool recentlyUnanswered(const std::string& path);
    int bitsFor(const std::string& text) const;

    // Set once in the constructor.
    const std::map<std::string, int> m_permissionMapping;
    const std::chrono::seconds m_cacheExpirationTimeout;
    StorageWebAPI& m_apiClient;
    const Now m_now;
    Mutex m_mutex;
    // Guarded by m_mutex: records by lower-cased folder path; scheduled refreshes (waiting or running);
    // those waiting; the threads that run them (finished ones are joined at the next scheduling).
    std::map<std::string, Record> m_permissionCache GUARDED_BY(m_mutex);
    std::set<std::string> m_scheduledRefreshes GUARDED_BY(m_mutex);
    std::deque<Refresh> m_waitingRefreshes GUARDED_BY(m_mutex);
    // Lower-cased folder paths whose last query went unanswered, with when they may be asked again.
    std::map<std::string, Clock::time_point> m_unanswered GUARDED_BY(m_mutex);
    std::list<Worker> m_workers GUARDED_BY(m_mutex);
};
