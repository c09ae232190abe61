// Finds the event socket's endpoint through the service discovery, fetches it again when its validity
// ends (every 300 seconds while fetching fails) and builds a new socket when the endpoint's URL changes.
// It never connects or subscribes by itself: its delegate does.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "FileSystem/Events/OVREDSocketUpdatesObserver.h"
#include "FileSystem/Events/REDAccount.h"
#include "FileSystem/Events/REDEventServiceAPI.h"
#include "FileSystem/Events/REDSocket.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"

struct REDEndpoint {
    std::string url;
    std::chrono::duration<double> validityInterval{0};

    std::string description() const;
};

// Queue: the watcher's serial queue ("com.orvane.websokcet.serialqueue") for createSocket and every
// update; account() and setAccount() from any thread (m_mutex).
class REDSocketProvider : public std::enable_shared_from_this<REDSocketProvider> {
public:
    static constexpr std::chrono::seconds kDefaultValidity{43200};   // when discovery names none
    static constexpr std::chrono::seconds kRetryAfterFailure{300};  // after a failed discovery
    static constexpr const char* kSocketPath = "/event/1.0/watch/file_system";

    struct Options {
        // "wss" for the service; the tests' plain sockets use "ws".
        std::string scheme = "wss";
        std::filesystem::path additionalTrustedCertificates;  // tests
        std::chrono::milliseconds connectionTimeout = WebSocket::kDefaultConnectionTimeout;
    };
    struct Delegate {
        std::weak_ptr<OVREDSocketUpdatesObserver> observer;
        std::weak_ptr<OVWebSocketDelegate> socketDelegate;
    };

    // `api` must outlive the provider. `userAgent`: the "User-Agent" header's text.
    static std::shared_ptr<REDSocketProvider> create(REDEventServiceAPI& api, Delegate delegate, std::string userAgent,
                                                     REDAccount account, DispatchQueuePtr serialQueue,
                                                     Options options);
    ~REDSocketProvider();

    // On the serial queue: fetches the endpoint and builds a socket when there is none; else nothing.
    void createSocket();
    // On the serial queue: the endpoint update (also run by the timer).
    void updateSocket();
    // Ends the timer: no further endpoint update.
    void stop();

    REDAccount account() const;
    // Also the current socket's account, so its next subscription carries the new token.
    void setAccount(REDAccount account);
    std::shared_ptr<REDSocket> socket() const;
    std::optional<REDEndpoint> endpoint() const;
    // Delay of the next scheduled endpoint update (tests).
    std::optional<std::chrono::duration<double>> scheduledUpdateDelay() const;

    // The endpoint named by a discovery response; none when it names no usable URL.
    static std::optional<REDEndpoint> endpointFromDiscovery(const std::optional<nlohmann::json>& response,
                                                            const std::string& scheme);

private:
    REDSocketProvider(REDEventServiceAPI& api, Delegate delegate, std::string userAgent, REDAccount account,
                      DispatchQueuePtr serialQueue, Options options);
    std::optional<REDEndpoint> getEndpoint();
    void scheduleUpdate(std::chrono::duration<double> delay);

    // Set once in the constructor.
    REDEventServiceAPI& m_api;
    const Delegate m_delegate;
    const std::string m_userAgent;
    const DispatchQueuePtr m_serialQueue;
    const Options m_options;

    mutable Mutex m_mutex;
    // Guarded by m_mutex.
    REDAccount m_account GUARDED_BY(m_mutex);
    std::shared_ptr<REDSocket> m_socket GUARDED_BY(m_mutex);
    std::optional<REDEndpoint> m_endpoint GUARDED_BY(m_mutex);
    std::uint64_t m_timerGeneration GUARDED_BY(m_mutex) = 0;  // a scheduled update runs only while it is the latest
    std::optional<std::chrono::duration<double>> m_scheduledDelay GUARDED_BY(m_mutex);
    bool m_stopped GUARDED_BY(m_mutex) = false;
};
