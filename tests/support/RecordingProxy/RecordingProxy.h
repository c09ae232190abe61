// A recording forward proxy on 127.0.0.1 with a port the system picks: plain requests in absolute form
// ("GET http://host:port/path") are passed on to their origin, CONNECT requests open a tunnel, and every
// request's method, target and Proxy-Authorization header is recorded. Grown from the networking tests'
// forward proxy, which spoke only plain HTTP. Targets other than 127.0.0.1 or localhost are refused (502):
// tests never reach beyond the machine.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Thread-safe: all methods. Each connection is served by its own thread; the destructor stops
// accepting, closes every connection and joins the threads.
class RecordingProxy {
public:
    struct Request {
        std::string method;              // "CONNECT", "GET", ...
        std::string target;              // "127.0.0.1:8443" for CONNECT, the absolute URL otherwise
        std::string proxyAuthorization;  // empty when the client sent none
    };

    RecordingProxy();
    ~RecordingProxy();
    RecordingProxy(const RecordingProxy&) = delete;
    RecordingProxy& operator=(const RecordingProxy&) = delete;

    int port() const { return m_port; }
    std::vector<Request> requests() const;

private:
    void acceptLoop();
    void serve(int client);
    void record(Request request);

    // Set once in the constructor.
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptor;
    // Guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
    std::vector<std::thread> m_connections;
    std::vector<int> m_sockets;
};
