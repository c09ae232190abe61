// A TCP relay on 127.0.0.1 in front of a server (the fake cloud), that stops as a stopped server
// (SIGSTOP) does: the kernel still completes new connections, which wait in the listening socket's backlog
// and are never accepted (a TLS handshake over them never ends), and the open connections carry no byte
// either way. Resumed, it accepts and relays again. Clients connect to port() instead of the server's.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Thread-safe: all methods. Its threads end in the destructor.
class StoppableRelay {
public:
    // None when no socket could be bound.
    static std::unique_ptr<StoppableRelay> start(int serverPort)
    {
        // Non-blocking: a connection taken away by dropHeldConnections() between the acceptor's poll and
        // its accept leaves it with EAGAIN instead of blocked for good (and the destructor behind it).
        // Accepted connections block as usual (accept4 does not pass the flag on).
        int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (listener < 0)
            return nullptr;
        sockaddr_in address = loopback(0);
        socklen_t length = sizeof address;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 128) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ::close(listener);
            return nullptr;
        }
        return std::unique_ptr<StoppableRelay>(new StoppableRelay(listener, ntohs(address.sin_port), serverPort));
    }
    ~StoppableRelay()
    {
        {
            std::lock_guard lock(m_mutex);
            m_ending = true;
            // Unblocks a relay thread in a write to a peer that reads no more.
            for (int descriptor : m_descriptors)
                ::shutdown(descriptor, SHUT_RDWR);
        }
        m_changed.notify_all();
        m_acceptor.join();
        for (auto& thread : m_relays)
            thread.join();
        for (int descriptor : m_descriptors)
            ::close(descriptor);
        ::close(m_listener);
    }
    StoppableRelay(const StoppableRelay&) = delete;
    StoppableRelay& operator=(const StoppableRelay&) = delete;

    int port() const { return m_port; }
    // The server stops: nothing is accepted and no byte goes either way until resume().
    void stop() { setStopped(true); }
    void resume() { setStopped(false); }
    // While stopped: what the server held unanswered is lost, as when it ends or the network goes away
    // under it. The open connections end without another byte relayed, the waiting ones are refused.
    void dropHeldConnections()
    {
        std::lock_guard lock(m_mutex);
        ++m_generation;
        for (int descriptor : m_descriptors)
            ::shutdown(descriptor, SHUT_RDWR);
        pollfd entry{m_listener, POLLIN, 0};
        while (::poll(&entry, 1, 0) > 0) {
            int waiting = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (waiting < 0)
                break;
            ::close(waiting);
        }
    }

private:
    StoppableRelay(int listener, int port, int serverPort) : m_listener(listener), m_port(port), m_serverPort(serverPort)
    {
        m_acceptor = std::thread([this] { accepting(); });
    }

    static sockaddr_in loopback(int port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }
    void setStopped(bool stopped)
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopped = stopped;
        }
        m_changed.notify_all();
    }
    // Waits while the relay is stopped; false once it ends.
    bool waitWhileStopped()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_stopped || m_ending; });
        return !m_ending;
    }
    // Whether the descriptor has something to read within a short wait (the wait lets a stop be seen).
    static bool readable(int descriptor)
    {
        pollfd entry{descriptor, POLLIN, 0};
        constexpr int kPollMilliseconds = 20;
        return ::poll(&entry, 1, kPollMilliseconds) > 0;
    }

    void accepting()
    {
        while (waitWhileStopped()) {
            if (!readable(m_listener))
                continue;
            if (!waitWhileStopped())  // stopped meanwhile: the connection stays in the backlog
                return;
            int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address = loopback(m_serverPort);
            if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                ::close(client);
                if (server >= 0)
                    ::close(server);
                continue;
            }
            std::lock_guard lock(m_mutex);
            m_descriptors.push_back(client);
            m_descriptors.push_back(server);
            const auto generation = m_generation;
            m_relays.emplace_back([this, client, server, generation] { relay(client, server, generation); });
            m_relays.emplace_back([this, client, server, generation] { relay(server, client, generation); });
        }
    }
    bool dropped(std::uint64_t generation)
    {
        std::lock_guard lock(m_mutex);
        return generation != m_generation;
    }
    // Copies what `from` sends to `to` until `from` ends or the connection is dropped, then ends `to`'s side
    // of the connection.
    void relay(int from, int to, std::uint64_t generation)
    {
        char buffer[64 * 1024];
        while (waitWhileStopped()) {
            if (!readable(from))
                continue;
            if (!waitWhileStopped())
                return;
            if (dropped(generation))
                break;
            const auto count = ::read(from, buffer, sizeof buffer);
            if (count <= 0)
                break;
            for (ssize_t written = 0; written < count;) {
                const auto sent = ::send(to, buffer + written, static_cast<size_t>(count - written), MSG_NOSIGNAL);
                if (sent <= 0) {
                    ::shutdown(from, SHUT_RD);
                    return;
                }
                written += sent;
            }
        }
        ::shutdown(to, SHUT_WR);
    }

    // Set once in the constructor.
    const int m_listener;
    const int m_port;
    const int m_serverPort;
    std::thread m_acceptor;
    // Guarded by m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopped = false;
    bool m_ending = false;
    std::uint64_t m_generation = 0;  // raised when the held connections are dropped
    std::vector<int> m_descriptors;  // closed in the destructor, after the threads that use them
    std::vector<std::thread> m_relays;
};
