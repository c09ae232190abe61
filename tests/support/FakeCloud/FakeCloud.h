// A fake of the cloud service for tests and end-to-end runs: a real HTTP server (optionally TLS) on
// 127.0.0.1 with a port the system picks, serving the file-system, sign-in, device and configuration
// endpoints from a folder on disk with an in-memory index. Faults can be injected per path (a request can
// also be held until the test lets it go, to act while a transfer is in flight, or for a set time, as a
// stalled service answers; held ones can be let go out of order, and answers sent late) and every request
// is recorded for the tests to read.
//
// Served (paths below the base URL; "/v5" before any path is accepted too, for the configuration host):
//   GET    /api/v1/fs{path}                 listing of a folder (or the item of a file); ETag/If-None-Match
//   POST   /api/v1/fs{path}                 JSON {"action": "move"|"lock"|"unlock", ...}
//   DELETE /api/v1/fs{path}                 delete a file or a folder tree
//   GET    /api/v1/fs-content{path}         download; one byte range per request (206 exact, 416 invalid)
//   POST   /api/v1/fs-content{path}         upload: the body (Content-Length or chunked) is the file
//   POST   /api/v1/fs-content-chunked{path} one chunk ("X-Orvane-Chunk-Num", "X-Orvane-Upload-Id",
//                                            "X-Orvane-Last-Chunk"); answers the chunk's SHA-512 (hex) and
//                                            the session id in headers; the last chunk writes the file
//   POST   /rest/public/1.0/fsi             JSON {"_method": "GET", "path", "type"}: metadata and lock
//   POST   /rest/public/1.0/fsi/contents    JSON {"parentPath", "name"}: create a folder (201, 409)
//   GET    /rest/public/FsMeta/1.0{path}    the user's rights: {"permission": text, "folders": [{"name",
//                                            "permission"} of each folder directly in it]} (404 unknown);
//                                            every folder is "RWD" unless set otherwise
//   GET    /rest/public/v1/fsc/locks?path=  locks
//   GET    /rest/public/1.0/userinsights/files  the files read or written here, newest first ("folder_path")
//   GET    /rest/public/1.0/links/settings{path};  POST /rest/public/navigate/services/{share,folder,preview}
//   POST   /orvaneoauth/1.0/authenticate    Basic user:password -> {"auth_code"}
//   POST   /orvaneoauth/1.0/token           form auth_code -> {"access_token", "refresh_token", ...}
//   sign-in helpers (/userDomainsList.do, /rest/public/1.0/users/{name}/domaininfo, /samlrequest/outlook,
//   /tslv, /rest/public/2.0/tfa/preAuth, /resetpassword/generateForgotPasswordEmail), token revocation
//   (DELETE /rest/public/1.0/devices/user/{user}/device/{device}), /rest/public/v1/userinfo,
//   /rest/public/1.0/env-pub, devices and remote actions, events, service discovery, /settings-zd and
//   the partner integrations.
//   Appliances: HEAD /downloads/test/ov-client-check.txt (the health-check ping, public), GET
//   /rest/public/1.0/desktopAppDiscovery (the appliances of startAppliance or setDiscoveredDevices).
//   Events: the service discovery names the event socket ("events": {"url": "127.0.0.1:<port>"}), a web
//   socket (TLS when the server has it) at /event/1.0/watch/file_system that takes subscription messages
//   and sends {"eventId": id} for each posted event of a subscribed folder, and the events request answers
//   the posted events of its id range in "payload".
//   Support logs: GET /rest/public/1.0/authservice/SupportTokenForLogUpload/{device} issues a support token
//   whose "domain" is this server; POST /uploadClientLog (body: the archive) answers {"logFilePath",
//   "logFileLink"}; POST /rest/public/1.0/ClientSupportIssue/sendMailToSupport takes the JSON e-mail. Both
//   need "Authorization: OAUTH oauth_token=<support token>,oauth_version=2.0" (else 401).
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fakecloud {

// The permission text of every folder whose text was not set.
inline constexpr const char* kDefaultFolderPermission = "RWD";

struct Options {
    std::filesystem::path root;  // the folder served as the cloud's "/" (created when missing)
    int port = 0;                // 0: the system picks one
    // TLS when both are set (PEM files).
    std::filesystem::path certificateFile;
    std::filesystem::path privateKeyFile;
    // When true, every file-system, device and account call needs "Authorization: OAUTH
    // oauth_token=<token>,oauth_version=2.0" with a token the token endpoint issued (else 401).
    bool requireAuthorization = false;
    // How long an idle keep-alive connection is held; stopping the server waits for it.
    std::chrono::seconds keepAliveTimeout{30};
    // When set, a line is appended to this file for every answered request (benchmarks read it):
    //   METHOD <tab> decoded path <tab> Range header or "-" <tab> request body bytes <tab> status
    //   <tab> response body bytes ("-" when streamed without a length)
    std::filesystem::path requestLogFile;
    // False: requests are not kept for requests() (a long-running server nobody reads them from, which
    // would otherwise hold every uploaded byte in memory).
    bool recordRequests = true;
    // True: answers are sent without waiting to fill a packet (TCP_NODELAY). Off, every small request
    // waits for the peer's delayed acknowledgement (tens of milliseconds) between the answer's header
    // and body writes.
    bool tcpNoDelay = false;
    // True: changes made directly in `root` while the server runs (a file put in, changed or removed, a
    // folder made or removed) show as the service would show them: under a new entry id, so the folder's
    // listing answers a new ETag, and as an event on the event socket ("UPLOAD", "CREATE_FOLDER",
    // "DELETE", "DELETE_FOLDER"; "actionSource" "WEB"). The fake's own writes are not reported.
    bool watchRoot = false;
    // Permission texts of folders (cloud path as "/a/b" -> text, e.g. "READ", "READWRITE", "RWD") from the start;
    // setFolderPermission() overrides them.
    std::map<std::string, std::string> folderPermissions;
    // The workgroup id the sign-in and the account's environment answer for every user (a second fake
    // cloud may answer the same one as another, or its own).
    std::string workgroupId = "wg-1";
};

// One injected fault. Matches requests whose method equals `method` (empty: any), whose decoded path
// equals `path` (or starts with it when it ends in "*") and that carry every header of `requestHeaders`
// with exactly that value (names in any letter case).
struct Fault {
    std::string method;
    std::string path;
    int status = 0;                       // answer with this status (and `body`, `headers`) instead
    std::chrono::milliseconds delay{0};   // wait before answering (or before the other fault)
    bool dropConnection = false;          // send headers promising a body, then close the connection
    bool ignoreRange = false;             // downloads: answer 200 with the whole file (chunked)
    int times = -1;                       // how many requests it hits; -1: all
    std::string body;
    std::map<std::string, std::string> headers;
    std::map<std::string, std::string> requestHeaders;
    // Hold the request (received whole, recorded) until releaseHeldRequests() or the server stops, then
    // apply the rest of the fault; with nothing else set, the request is then served as usual.
    bool hold = false;
    // A stalled service: hold the request as `hold` does, but let it go on by itself once this time has
    // passed (releaseHeldRequests() lets it go sooner). The client may have given up by then; the request
    // is carried out all the same, as a service that answers late does. 0: no such hold.
    std::chrono::milliseconds holdFor{0};
    // Downloads: send the body up to this many bytes of the file, then hold the request as `hold` does
    // (among the held requests) until releaseHeldRequests() or the server stops, then send the rest.
    // 0: no such hold.
    std::uint64_t holdAfterBytes = 0;
    // Carry the request out as usual (an upload is stored), then hold its answer as `hold` does (among
    // the held requests) until releaseHeldRequests() or the server stops: a client that ends meanwhile
    // never learns that the service has it.
    bool holdAnswer = false;
    // A slow answer: carry the request out as usual, then wait this long before sending the answer (or
    // before holding it, with `holdAnswer`). 0: none.
    std::chrono::milliseconds answerDelay{0};
};

struct RecordedRequest {
    std::string method;
    std::string path;    // decoded path, without query
    std::string target;  // as sent: path and query, percent-encoding untouched
    std::multimap<std::string, std::string> query;  // decoded query items
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string tlsCipher;  // the TLS suite the request came over ("" over plain HTTP)

    std::optional<std::string> header(const std::string& name) const;  // case ignored
};

// Thread-safe: all methods. Stopped and joined by the destructor.
class FakeCloud {
public:
    static std::expected<std::unique_ptr<FakeCloud>, std::string> start(Options options);
    ~FakeCloud();
    FakeCloud(const FakeCloud&) = delete;
    FakeCloud& operator=(const FakeCloud&) = delete;

    // "http://127.0.0.1:<port>" (https when TLS).
    std::string baseURL() const;
    int port() const;
    const std::filesystem::path& root() const;

    void addFault(Fault fault);
    void clearFaults();

    std::vector<RecordedRequest> requests() const;
    // The requests to the decoded path (and with the method, when one is given), in arrival order.
    std::vector<RecordedRequest> requestsTo(const std::string& path, const std::string& method = {}) const;
    void clearRequests();

    // Requests a fault holds now, recorded without their bodies, in arrival order.
    std::vector<RecordedRequest> heldRequests() const;
    // Waits until at least `count` requests are held; false on time-out.
    bool waitForHeldRequests(size_t count, std::chrono::milliseconds timeout) const;
    // Lets every request held now go on (later ones are held again while their fault lasts).
    void releaseHeldRequests();
    // Lets the requests held now go on one at a time, in an order shuffled by `seed`, `gap` apart (the
    // caller waits meanwhile): a service whose answers overtake each other. Returns them in the order
    // they were let go.
    std::vector<RecordedRequest> releaseHeldRequestsOutOfOrder(std::uint64_t seed, std::chrono::milliseconds gap);
    // How many requests other than GET and HEAD the file-system and account routes received so far, also
    // after clearRequests() and when requests are not recorded: a client at rest sends none.
    std::uint64_t changeRequestCount() const;
    // Waits until at least `count` requests were recorded; false on time-out.
    bool waitForRequestCount(size_t count, std::chrono::milliseconds timeout) const;

    // Sign-in: a user whose password the authenticate endpoint accepts.
    void addUser(const std::string& username, const std::string& password, long userId = 1);
    // Issues a token directly (as if a sign-in had happened) and returns it.
    std::string issueAccessToken(const std::string& username);
    // Sign-in with two factors (FakeCloudRoutesLogin.cpp): the token endpoint answers "TFA_REQUIRED" for
    // the user's authorization code until the "/tslv" page's form was sent with kTwoFactorCode.
    static constexpr const char* kTwoFactorCode = "246810";
    void addTwoFactorUser(const std::string& username, const std::string& password, long userId = 1);
    // Sign-in by single sign-on: the user's domain has a sign-on page, and the start page
    // ("/samlrequest/outlook") redirects to "orvane://sso/oauth/success" with a new authorization code of
    // the last user added this way and the request's transaction.
    void addSingleSignOnUser(const std::string& username, long userId = 1);
    bool isAccessTokenValid(const std::string& token) const;
    // The access tokens the service accepts, each with its user.
    std::map<std::string, std::string> acceptedAccessTokens() const;
    // Accepts a token an earlier run of the service issued to the user (a service keeps its sign-ins).
    void acceptAccessToken(const std::string& token, const std::string& username);
    // The body of /settings-zd.
    void setCloudConfiguration(nlohmann::json configuration);
    // Devices registered through the track-device request, by id.
    std::map<std::string, nlohmann::json> trackedDevices() const;
    // Remote actions handed out for a device by the remote-actions request: an array is served as
    // {"payload": actions}, any other value as the whole reply. kAnyDevice's actions go to every device that
    // has none of its own, each entry's deviceAction.deviceId set to the asking device.
    static constexpr const char* kAnyDevice = "*";
    void setRemoteActions(const std::string& deviceId, nlohmann::json actions);
    // Analytics batches accepted by the two analytics endpoints (FakeCloudRoutesAnalytics.cpp), in order.
    struct AnalyticsBatch {
        std::string endpoint;  // "events" (the warehouse, per device) or "logLocalDownloadEvents"
        std::string deviceId;  // the path's device id; the records' "clientId" for local reads
        nlohmann::json body;
    };
    std::vector<AnalyticsBatch> analyticsBatches() const;
    bool waitForAnalyticsBatches(std::size_t count, std::chrono::milliseconds timeout) const;
    void clearAnalyticsBatches();
    // Crash reports accepted by the crash reporter's endpoint (FakeCloudRoutesCrashReports.cpp), in order.
    struct CrashReport {
        std::string project;  // the destination's project number
        std::string key;      // the destination's project key
        nlohmann::json event;
    };
    // The destination ("CrashReportEndpoint" setting) that sends a client's crash reports here.
    std::string crashReportEndpoint(const std::string& key = "fakecloudkey", const std::string& project = "1") const;
    std::vector<CrashReport> crashReports() const;
    // Waits (bounded) until a kept report matches.
    bool waitForCrashReport(const std::function<bool(const CrashReport&)>& matches, std::chrono::milliseconds timeout) const;
    // The update feed served at kUpdateFeedPath (FakeCloudRoutesUpdates.cpp); empty (the default): 404.
    static constexpr const char* kUpdateFeedPath = "/desktop/linux/appcast.xml";
    void setUpdateFeed(std::string document);
    // A configuration with the eight keys every reply carries and cloud events on.
    static nlohmann::json demoCloudConfiguration();
    // Re-reads the folder on disk into the index (after a test changed files directly).
    void rescan();
    // The same, but the items still at the given cloud paths keep their entry ids: a service that changes a
    // file's bytes in place, so that only its size or modification date tells the new version.
    void rescanKeepingEntryIds(const std::set<std::string>& paths);
    // The entry id the service gives the item at the cloud path ("/a/b.png"), if it holds one
    // (FakeCloudRoutesThumbnails.cpp).
    std::optional<std::string> entryIdOf(const std::string& path) const;
    // The permission text the service answers for the folder at the cloud path (and lists for it in its
    // parent's answer) from now on.
    void setFolderPermission(const std::string& path, const std::string& permission);
    // Partner integrations (FakeCloudRoutesIntegrations.cpp): the definitions answered for the user id,
    // the invocations received ({"appId", "body"}, in order), and the "permission" a folder's listing
    // names when asked with permissions (none unless set).
    void setPartnerIntegrations(const std::string& userId, nlohmann::json definitions);
    std::vector<nlohmann::json> partnerInvocations() const;
    void setListingPermission(const std::string& path, const std::string& permission);
    // Search (FakeCloudRoutesSearch.cpp): the user who uploaded the item at the path (default "owner"),
    // and how many results one page holds (default 20).
    void setUploader(const std::string& path, const std::string& username);
    void setSearchPageSize(std::size_t size);

    // Cloud events. A change as the event service reports it; the members left empty are left out.
    struct CloudEvent {
        std::string action;          // e.g. "UPLOAD", "DELETE_FOLDER"
        std::string actionSource;    // e.g. "OVD" for the product's own clients
        std::string syncClientId;    // the device that made the change
        std::string targetFilePath;  // cloud path of the changed item
        std::optional<long> userId = 1;
    };
    // Re-reads the folder on disk (the change is there already), keeps the event under the next id and
    // sends {"eventId": id} to every event-socket client subscribed to the item's folder. Returns the id.
    std::int64_t postEvent(const CloudEvent& event);
    // The same with any JSON value as the event (events the client must skip); "eventId" is not added.
    std::int64_t postRawEvent(nlohmann::json event);
    // Every event kept so far (posted or seen in the folder on disk), in id order.
    std::vector<nlohmann::json> postedEvents() const;
    // Sends one text frame as it is to every open event-socket connection (malformed frames).
    void sendEventFrame(const std::string& text);
    // Closes every open event-socket connection abruptly.
    void dropEventConnections();
    // While true, event-socket handshakes are answered 503.
    void setEventSocketRefused(bool refused);
    // While true, each event-socket handshake is recorded, then held (as heldRequests() shows) until
    // releaseHeldRequests(), the server stops or 60 s pass, and answered after that: a connection that
    // is being made while the test acts.
    void setEventHandshakesHeld(bool held);
    // "refreshInterval" of the service discovery (none: left out).
    void setEventRefreshInterval(std::optional<double> seconds);
    int eventSocketPort() const;
    std::size_t openEventConnections() const;
    // Event-socket handshakes received (also refused ones); each is recorded as a request too.
    std::size_t eventHandshakeCount() const;
    bool waitForEventHandshakes(std::size_t count, std::chrono::milliseconds timeout) const;
    // The subscription messages received, parsed (a text that is not JSON is kept as a JSON string).
    std::vector<nlohmann::json> eventSubscriptions() const;
    bool waitForEventSubscriptions(std::size_t count, std::chrono::milliseconds timeout) const;

    // The on-premises appliance: a second listener (TLS when the cloud has it, with the cloud's
    // certificate) on 127.0.0.1 with its own port, serving the cloud's tree with the cloud's tokens, its own
    // request record and its own faults. It answers the health-check ping
    // (HEAD /downloads/test/ov-client-check.txt) with "X-Vortiq-Mode" set to its mode (left out when
    // empty), and the listings of its synced folders (and of folders under them) with
    // "X-Vortiq-Content-Source": "synced". The cloud's discovery
    // (GET /rest/public/1.0/desktopAppDiscovery) lists it once it was started, also while it is stopped.
    struct ApplianceOptions {
        std::string deviceId = "vortiq-fake-1";
        std::string version = "2.0.0";
        std::string deviceName = "Fake Vortiq";
        std::string mode = "online";  // "online", "offline", "out_of_order", or "" for no header
        std::vector<std::string> syncedFolders;  // cloud paths, "/a/b"
    };
    // Starts it (none: with the options it had, the defaults the first time); after stopAppliance() it
    // starts again on the port it had, so its URL stays the same.
    std::expected<void, std::string> startAppliance(std::optional<ApplianceOptions> options = std::nullopt);
    void stopAppliance();
    bool isApplianceRunning() const;
    int appliancePort() const;  // 0 before the first start
    // "https://localhost:<port>" (http without TLS).
    std::string applianceURL() const;
    // The device as the discovery lists it: "deviceId", "version", "deviceName", "hostname"
    // ("localhost:<port>"), "ipAddress" ("127.0.0.1").
    nlohmann::json applianceDevice() const;
    void setApplianceMode(std::string mode);
    void setApplianceSyncedFolders(std::vector<std::string> folders);
    // The discovery's answer from now on (any JSON value), instead of the appliance; none: the appliance.
    void setDiscoveredDevices(std::optional<nlohmann::json> devices);
    void addApplianceFault(Fault fault);
    void clearApplianceFaults();
    std::vector<RecordedRequest> applianceRequests() const;
    std::vector<RecordedRequest> applianceRequestsTo(const std::string& path, const std::string& method = {}) const;
    void clearApplianceRequests();

    // Locks (FakeCloudRoutesLocking.cpp). A lock request with an empty "lock_token" on an unlocked file
    // grants a new token: {"lock_token", "timeout"} (the requested seconds); the holder's token renews it.
    // Any other lock request on a locked file is answered 423 {"lock_owner": owner record}. Unlock needs the
    // holder's token in "X-Orvane-Lock-Token", or no token from the holder's own user (else 423). The
    // lock information (POST /rest/public/1.0/fsi) carries {"lock": {"isLocked", "owner", "collaboration"}}
    // and the folder's locks {"locks": [{"fileName", "lockOwner", "collaboration"}]}; an owner record is
    // {"firstName", "lastName", "email" (when known), "id" (number)}, a collaboration base64 of its JSON.
    struct UserProfile {
        std::string firstName;
        std::string lastName;
        std::optional<std::string> email;
    };
    // The names the lock answers give the user; without a profile: first name = user name, last name "".
    void setUserProfile(const std::string& username, UserProfile profile);
    struct LockInfo {
        std::string owner;         // the holder's user name ("user" without sign-in)
        std::string applications;  // "X-Orvane-Client-App-Name" of the lock request
        std::string token;
        std::optional<nlohmann::json> collaboration;
    };
    // Locks the file for the user, as if another client had (collaboration: its JSON form, served as base64);
    // false when there is no such item.
    bool setLock(const std::string& path, const std::string& username, std::string applications = {},
                 std::optional<nlohmann::json> collaboration = std::nullopt);
    void clearLock(const std::string& path);
    std::optional<LockInfo> lockOf(const std::string& path) const;

    struct State;

private:
    explicit FakeCloud(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

}  // namespace fakecloud
