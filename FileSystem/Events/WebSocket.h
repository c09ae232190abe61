// A web-socket client connection (ws:// or wss://, certificates and host names verified) that reports to a
// delegate. Each object owns one network thread; the delegate is called on a serial callback queue. The
// only file of the daemon that includes the networking headers is WebSocket.cpp.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "FileSystem/Events/OVWebSocketDelegate.h"
#include "Platform/Dispatch/DispatchQueue.h"

// Thread-safe: all methods. Commands are handed to the network thread and return at once. Create with
// create(); the destructor closes the connection and joins the network thread (never call it from a
// delegate method of the same socket's network thread: the delegate runs on the callback queue instead).
class WebSocket : public std::enable_shared_from_this<WebSocket> {
public:
    static constexpr std::chrono::seconds kDefaultConnectionTimeout{10};
    static constexpr int kNormalCloseCode = 1000;

    struct Options {
        std::vector<std::string> protocols;
        // Serial queue for the delegate; none: a serial queue of the socket's own.
        DispatchQueuePtr callbackQueue;
        std::chrono::milliseconds connectionTimeout = kDefaultConnectionTimeout;
        // A PEM file trusted besides the system's certificates (tests); empty: the system's only.
        std::filesystem::path additionalTrustedCertificates;
    };

    static std::shared_ptr<WebSocket> create(std::string url, Options options);
    ~WebSocket();
    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;

    void setDelegate(std::weak_ptr<OVWebSocketDelegate> delegate);
    std::weak_ptr<OVWebSocketDelegate> delegate() const;
    // Adds a handshake header (before connect; sent in the order added).
    void addHeader(const std::string& value, const std::string& field);

    // Opens the connection unless it is open or opening; the outcome reaches the delegate.
    void connect();
    // Closes with code 1000; a connection being opened is abandoned. The delegate hears of the end.
    void disconnect();
    // Sends one text frame once connected; dropped when the socket is not connected.
    void writeString(std::string text);

    bool isConnected() const;
    const std::string& url() const { return m_url; }

    struct Impl;

private:
    WebSocket(std::string url, Options options);
    friend struct Impl;

    // Set once in the constructor.
    const std::string m_url;
    std::unique_ptr<Impl> m_impl;
};
