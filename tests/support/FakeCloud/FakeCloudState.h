// The fake cloud's internals, shared by its lifecycle code and its routes.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include <httplib.h>

#include "tests/support/FakeCloud/FakeCloud.h"
#include "tests/support/FakeCloud/FakeCloudEventSocket.h"

namespace fakecloud {

// The health-check ping of the cloud and of appliances: answered for HEAD (and GET) with no body.
inline constexpr const char* kPingPath = "/downloads/test/ov-client-check.txt";
// The pattern of the general routes: every path, line breaks too (names may hold them; "." of a route's
// pattern matches no line break).
inline constexpr const char* kAnyPath = R"([\s\S]*)";

struct Lock {
    std::string token;
    std::string owner;  // the user name of the holder ("user" without sign-in)
    std::string applications;
    std::optional<nlohmann::json> collaboration;  // the co-editing session's JSON form (FakeCloud::setLock)
};

struct Item {
    bool isFolder = false;
    std::string entryId;
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // seconds since the epoch
    // The modification time the upload named ("Last-Modified"), listed as the file's; none: `modified`.
    std::optional<std::int64_t> lastModified;
    std::optional<Lock> lock;
};

// The unnamed file a chunked upload is written into as its chunks arrive (closed with its last owner).
struct ChunkFile {
    explicit ChunkFile(int descriptor) : descriptor(descriptor) {}
    ~ChunkFile();
    ChunkFile(const ChunkFile&) = delete;
    ChunkFile& operator=(const ChunkFile&) = delete;
    const int descriptor;
};

// A chunked upload in progress. Every chunk but the last has chunk 1's size, so chunk n lands at
// (n - 1) times that size in the session's file, which the last chunk links in under the file's name: the
// whole file appears at once, and nothing of it is copied or held in memory.
struct ChunkSession {
    std::string path;
    std::shared_ptr<ChunkFile> file;
    std::uint64_t chunkSize = 0;                 // chunk 1's size
    std::map<std::int64_t, std::uint64_t> sizes;  // the chunks written so far, by number
};

struct FakeCloud::State {
    Options options;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    bool tls = false;

    // Guarded by mutex. Lock order: only this one.
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    bool stopping = false;
    std::map<std::string, Item> index;  // cloud path ("/", "/a", "/a/b.txt") -> item
    std::uint64_t nextEntryId = 1000;
    std::vector<Fault> faults;
    std::vector<RecordedRequest> requests;
    std::map<std::uint64_t, RecordedRequest> heldRequests;  // hold number -> request without its body
    std::uint64_t nextHold = 1;
    std::uint64_t releases = 0;  // counts releaseHeldRequests() calls
    std::set<std::uint64_t> releasedHolds;
    std::uint64_t changeRequests = 0;  // file-system requests other than GET and HEAD (changeRequestCount)  // hold numbers let go one by one (releaseHeldRequestsOutOfOrder)
    std::map<std::string, std::pair<std::string, long>> users;  // name -> (password, id)
    std::map<std::string, std::string> authCodes;               // code -> user
    std::map<std::string, std::string> accessTokens;            // token -> user
    nlohmann::json cloudConfiguration = nlohmann::json::object();
    std::map<std::string, nlohmann::json> devices;
    std::map<std::string, nlohmann::json> remoteActions;
    std::uint64_t nextSecret = 1;
    std::set<std::string> supportTokens;  // issued by the support-token endpoint
    std::uint64_t nextSupportLog = 1;
    std::map<std::string, ChunkSession> chunkSessions;  // upload id -> session
    std::uint64_t nextUploadId = 1;
    // Cloud events: every event posted (its "eventId" set), the subscription messages received, and the
    // folders each event-socket connection subscribed to (none: every folder).
    std::vector<std::pair<std::int64_t, nlohmann::json>> events;  // id, event
    std::int64_t nextEventId = 1;
    std::vector<nlohmann::json> eventSubscriptions;
    std::map<std::uint64_t, std::optional<std::set<std::string>>> subscribedConnections;
    std::size_t eventHandshakes = 0;
    bool eventSocketRefused = false;
    bool eventHandshakesHeld = false;  // setEventHandshakesHeld
    std::optional<double> eventRefreshInterval;
    std::map<std::string, std::string> folderPermissions;  // cloud path -> permission text (setFolderPermission)

    // Started by FakeCloud::start; stopped before the HTTP server.
    std::unique_ptr<FakeCloudEventSocket> eventSocket;
    void startEventSocket();

    // Watching the folder on disk (Options::watchRoot); FakeCloudFolderWatch.cpp. What the watch last saw of
    // a file: its size, its modification time and the entry id the index had for it then.
    struct DiskStamp {
        std::uint64_t size = 0;
        std::int64_t modifiedNanoseconds = 0;
        std::string entryId;
    };
    int watchDescriptor = -1;  // inotify
    int watchWake = -1;        // eventfd: ends the watch's thread
    std::thread watchThread;
    std::map<int, std::string> watchedFolders;       // guarded by mutex: inotify watch -> cloud path
    std::map<std::string, DiskStamp> diskStamps;     // guarded by mutex: cloud path of a file -> last seen
    bool startFolderWatch();
    void stopFolderWatch();
    void watchLoop();
    bool readWatchEvents(std::set<std::string>& changed);
    void watchFolderLocked(const std::string& cloudPath);
    void forgetTreeLocked(const std::string& cloudPath);
    void addFromDiskLocked(const std::string& cloudPath);
    void applyDiskChangeLocked(const std::string& cloudPath, std::vector<nlohmann::json>& news);

    // FakeCloudEvents.cpp: keeps the event under the next id (set as its "eventId" when it is an object
    // without one) and answers the event-socket connections to tell.
    std::vector<std::uint64_t> recordEventLocked(nlohmann::json& event, std::int64_t& id);

    // FakeCloud.cpp
    void rescanLocked();
    // Names in one folder are one item without regard to letter case and Unicode composition, as the
    // service has them: the path of the item that `path` names under any spelling of its components (the
    // item's own spelling), or, for a name no item has, that name under its folder's spelling. Paths
    // are "/"-separated cloud paths from the root.
    std::string resolvedLocked(const std::string& path) const;
    std::optional<Fault> takeFaultLocked(const std::string& method, const std::string& path,
                                         const httplib::Request& request);
    bool sleepUnlessStopping(std::chrono::milliseconds delay);
    // Holds the request until the next release (or until `limit` has passed, when not 0); false when the
    // server stops meanwhile.
    bool holdUntilReleased(RecordedRequest request, std::chrono::milliseconds limit = std::chrono::milliseconds(0));
    std::string newSecretLocked(const std::string& prefix);
    std::filesystem::path diskPath(const std::string& cloudPath) const;

    std::vector<FakeCloud::AnalyticsBatch> analyticsBatches;  // guarded by mutex

    // Locks; FakeCloudRoutesLocking.cpp. The names the lock answers give each user (setUserProfile).
    std::map<std::string, FakeCloud::UserProfile> userProfiles;  // guarded by mutex
    std::uint64_t nextLockToken = 1;                             // guarded by mutex
    // The owner record of the lock answers: {"firstName", "lastName", "email" (when known), "id"}.
    nlohmann::json lockOwnerLocked(const std::string& username) const;
    // {"isLocked": false}, or {"isLocked": true, "owner": record, "collaboration": base64 when co-edited}.
    nlohmann::json lockForFileLocked(const Item& item) const;
    // {"locks": [{"fileName", "lockOwner", "collaboration"}]} of the locked files directly in the folder.
    nlohmann::json locksInFolderLocked(const std::string& folder) const;
    // The "lock" and "unlock" actions of POST /api/v1/fs{path} on an existing item; false for another action.
    bool handleLockActionLocked(const std::string& action, const nlohmann::json& body, const std::string& cloudPath,
                                Item& item, const std::string& user, const httplib::Request& request,
                                httplib::Response& response);
    // The files read or written through this cloud, for the recently-accessed-files endpoint;
    // FakeCloudRoutesInsights.cpp. Guarded by mutex.
    struct Access {
        std::string entryId;
        std::int64_t milliseconds = 0;  // since 1970
    };
    std::map<std::string, Access> accesses;  // cloud path -> last access
    std::int64_t lastAccessMilliseconds = 0;
    void recordAccessLocked(const std::string& cloudPath);
    // GET /rest/public/1.0/userinsights/files; false when the path is not that endpoint's.
    bool handleInsightsRoutes(const std::string& method, const std::string& path, const httplib::Request& request,
                              httplib::Response& response);

    // The on-premises appliance over this cloud's tree and tokens; FakeCloudAppliance.cpp.
    struct Appliance;
    std::shared_ptr<Appliance> appliance;  // created on first use; its data guarded by mutex
    // The cloud's side of appliances: the health-check ping and the discovery of appliances; false when
    // the path is neither.
    bool handleApplianceRoutes(const std::string& path, const httplib::Request& request, httplib::Response& response);
    void stopAppliance();

    // FakeCloudRoutesLogin.cpp: two-factor and single-sign-on sign-in ahead of the password sign-in; false
    // when the request is none of theirs. Guarded by mutex: the users and the codes that passed the form.
    bool handleLoginRoutes(const std::string& method, const std::string& path, const httplib::Request& request,
                           httplib::Response& response);
    std::set<std::string> twoFactorUsers;
    std::set<std::string> verifiedAuthCodes;
    std::string singleSignOnUser;

    // FakeCloudRoutes.cpp
    void installRoutes();
    // FakeCloudRoutesAnalytics.cpp: the two analytics endpoints, ahead of the general handler.
    void installAnalyticsRoutes();
    // FakeCloudRoutesUpdates.cpp: the update feed, ahead of the general handler.
    void installUpdateFeedRoutes();
    std::string updateFeed;  // guarded by mutex
    // FakeCloudRoutesCrashReports.cpp: the crash reporter's store endpoint, ahead of the general handler.
    void installCrashReportRoutes();
    std::vector<FakeCloud::CrashReport> crashReports;  // guarded by mutex
    // FakeCloudRoutesLinks.cpp: the links endpoint and the pages of view and share, ahead of the general
    // handler.
    void installLinkRoutes();
    // FakeCloudRoutesThumbnails.cpp: the thumbnail renditions, ahead of the general handler.
    void installThumbnailRoutes();
    // Records the request and applies its fault (both the cloud's own), then serves it.
    void handle(const httplib::Request& request, httplib::Response& response);
    // Applies the fault taken for the request, then answers it from the tree (path: decoded, without "/v5").
    void serve(const std::string& path, const httplib::Request& request, httplib::Response& response,
               const std::optional<Fault>& fault);
    // POST /api/v1/fs-content-chunked{path}; false when the path is not that endpoint's.
    bool handleChunkedUpload(const std::string& path, const httplib::Request& request, httplib::Response& response);
    // FakeCloudRoutesManagement.cpp: configuration, device actions and their confirmations; false when the
    // path is none of those.
    bool handleManagement(const std::string& method, const std::string& path, const httplib::Request& request,
                          httplib::Response& response);
    // FakeCloudRoutesSearch.cpp: GET /rest/public/1.0/search; false when the path is not that endpoint.
    bool handleSearch(const std::string& path, const httplib::Request& request, httplib::Response& response);
    // FakeCloudRoutesIntegrations.cpp: the partner integrations' definitions and invocations; false when
    // the path is neither. Guarded by mutex: the definitions by user id, the invocations, the listing
    // permissions by folder.
    bool handleIntegrationRoutes(const std::string& method, const std::string& path, const httplib::Request& request,
                                 httplib::Response& response);
    void addListingPermissionLocked(const std::string& cloudPath, const httplib::Request& request, nlohmann::json& listing) const;
    std::map<std::string, nlohmann::json> partnerIntegrations;
    std::vector<nlohmann::json> partnerInvocations;
    std::map<std::string, std::string> listingPermissions;
    std::map<std::string, std::string> uploaders;  // guarded by mutex: case-folded cloud path -> user name
    std::size_t searchPageSize = 20;               // guarded by mutex
};

}  // namespace fakecloud
