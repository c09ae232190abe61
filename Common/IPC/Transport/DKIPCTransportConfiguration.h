// The endpoint pair that configures a transport, and the transport's limits. A server binds both
// endpoints; a client connects to both.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// Value type.
struct DKIPCTransportConfiguration {
    enum EndpointType : uint64_t { client = 0, server = 1 };

    // Replies bigger than this never come from our server; frames above it are refused by the library
    // (the peer is disconnected), so a hostile or broken peer cannot make us allocate without limit.
    static constexpr int64_t kDefaultMaxMessageSize = 64ll * 1024 * 1024;
    // A client waits this long for a reply before it gives up and re-creates its request socket.
    static constexpr std::chrono::milliseconds kDefaultReceiveTimeout = std::chrono::seconds(30);
    // Publisher and subscriber queue bounds, in frames. At the library's default (1000) a burst of
    // notifications is silently dropped; a lost "drives_tokenChanged" strands a daemon on an old token.
    // The bound is high enough for any burst the application sends, yet keeps a frozen subscriber from
    // growing the application without limit.
    static constexpr int kDefaultNotificationHighWaterMark = 200'000;

    static DKIPCTransportConfiguration configuration(std::string apiEndpoint, std::string notifyEndpoint,
                                                     uint64_t endpointType)
    {
        DKIPCTransportConfiguration configuration;
        configuration.apiEndpoint = std::move(apiEndpoint);
        configuration.notifyEndpoint = std::move(notifyEndpoint);
        configuration.endpointType = endpointType;
        return configuration;
    }

    std::string apiEndpoint;     // requests and replies
    std::string notifyEndpoint;  // notifications
    uint64_t endpointType = client;
    std::chrono::milliseconds receiveTimeout = kDefaultReceiveTimeout;  // client only; a setting
    int64_t maxMessageSize = kDefaultMaxMessageSize;
    int notificationHighWaterMark = kDefaultNotificationHighWaterMark;
};
