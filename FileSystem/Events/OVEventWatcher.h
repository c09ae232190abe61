// Keeps the drive's event socket in step with three conditions: the drive is online, event delivery is
// enabled by the cloud configuration, and the user has folders of the drive open. It holds the observed
// folders, subscribes the socket to them after every connection and every change of the list, reconnects
// a dropped connection a bounded number of times with growing delays, hands every event message to the
// open-folder handler's receivers and redraws the open folders after each change of connectivity.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "FileSystem/Events/FinderUpdater.h"
#include "FileSystem/Events/OrvaneFileSystemOpenFolderHandler.h"
#include "FileSystem/Events/REDSocketProvider.h"
#include "Platform/Dispatch/Mutex.h"

// Queue: "com.orvane.websokcet.serialqueue" for socket creation, connection, subscription and
// reconnection; the public methods may be called from any thread. Lock order: the handler's pathsMutex,
// then m_mutex (which guards the socket, the subscribed paths and the reconnection count).
class OVEventWatcher final : public OVREDSocketUpdatesObserver,
                             public OVWebSocketDelegate,
                             public std::enable_shared_from_this<OVEventWatcher> {
public:
    static constexpr std::chrono::seconds kFinderRefreshDelay{2};  // after a change of connectivity

    struct ReconnectPolicy {
        int maxAttempts = 5;                            // tries after a drop, until a connection succeeds
        std::chrono::milliseconds firstDelay{1000};     // doubled for each further try
        std::chrono::milliseconds maxDelay{30000};
    };
    struct Options {
        bool isConnected = true;  // internet and cloud reachable at creation
        std::string userAgent;
        REDAccount account;
        // The account to use after the service called the user unauthorized (the current token).
        std::function<std::optional<REDAccount>()> currentAccount;
        REDSocketProvider::Options socketOptions;
        ReconnectPolicy reconnect;
        std::chrono::milliseconds finderRefreshDelay = kFinderRefreshDelay;
    };

    // `api` must outlive the watcher. Creation neither fetches an endpoint nor opens a socket.
    static std::shared_ptr<OVEventWatcher> create(std::shared_ptr<OrvaneFileSystemOpenFolderHandler> handler,
                                                  std::shared_ptr<FinderUpdater> finderUpdater,
                                                  REDEventServiceAPI& api, Options options);
    // Disconnects a connected socket.
    ~OVEventWatcher() override;

    // The observed list ("/" is never observed).
    void startObservingPath(const std::string& path);
    void stopObservingPath(const std::string& path);
    // Removes the path and every observed path under it.
    void stopObservingPaths(const std::string& path);
    bool isPathObserved(const std::string& path) const;
    std::optional<std::vector<std::string>> pathsArray() const;
    static bool isValidPath(const std::string& path) { return path != "/"; }

    void updateSocket();
    void createSocket();
    void subscribeToSocketEvents();
    void finderRefreshNotification();
    static bool isUserUnauthorized(const std::string& text);

    // The connection monitor's report: internet and cloud both reachable, or not.
    void connectivityChanged(bool connected);
    // The drive's offline (subscribed) paths, from the event bus.
    void setSubscribedPaths(std::vector<std::string> subscribedPaths);
    // Event delivery as the cloud configuration allows it.
    void setRedEnabled(bool redEnabled);
    void setAccount(REDAccount account);
    // Ends the endpoint updates and the connection for good (shutdown). Once it returns, no socket event
    // reaches the handler or the account source any more.
    void stop();

    bool isConnected() const { return m_isConnected; }
    // Tries made since the last successful connection, and whether one is scheduled (tests).
    int reconnectAttempts() const;
    bool hasPendingReconnect() const;
    bool redEnabled() const { return m_redEnabled; }
    std::shared_ptr<REDSocket> socket() const;
    REDSocketProvider& socketProvider() { return *m_socketProvider; }
    // Waits for the work queued on the serial queue so far (tests).
    void flush();

    // OVREDSocketUpdatesObserver
    void didUpdateWithSocket(std::shared_ptr<REDSocket> socket) override;
    // OVWebSocketDelegate
    void websocketDidConnect(WebSocket& socket) override;
    void websocketDidDisconnect(WebSocket& socket, const std::optional<Error>& error) override;
    void websocketDidReceiveMessage(WebSocket& socket, const std::string& text) override;
    void websocketDidReceiveData(WebSocket& socket, const std::string& bytes) override;

private:
    OVEventWatcher(std::shared_ptr<OrvaneFileSystemOpenFolderHandler> handler,
                   std::shared_ptr<FinderUpdater> finderUpdater, Options options);
    bool isCurrentLocked(const WebSocket& socket) const REQUIRES(m_mutex);

    // Set once in create().
    const std::shared_ptr<OrvaneFileSystemOpenFolderHandler> m_fileSystemOpenFolderHandler;
    const std::shared_ptr<FinderUpdater> m_finderUpdater;
    const Options m_options;
    const DispatchQueuePtr m_serialQueue;
    std::shared_ptr<REDSocketProvider> m_socketProvider;

    std::atomic<bool> m_redEnabled{true};
    std::atomic<bool> m_isConnected{false};
    std::atomic<bool> m_stopped{false};
    // Held shared by every socket event while it runs; stop() takes it exclusively to wait them out.
    SharedMutex m_callbackGate ACQUIRED_BEFORE(m_mutex);

    mutable Mutex m_mutex;
    // Guarded by m_mutex.
    std::shared_ptr<REDSocket> m_socket GUARDED_BY(m_mutex);
    std::vector<std::string> m_subscribedPaths GUARDED_BY(m_mutex);
    int m_reconnectAttempts GUARDED_BY(m_mutex) = 0;
    bool m_pendingReconnect GUARDED_BY(m_mutex) = false;
};
