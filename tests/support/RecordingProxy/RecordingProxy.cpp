/*
 * Accepts clients on a loopback port, reads one request head from each, records it and then either
 * opens a tunnel to a local origin or forwards the request rewritten. The constructor binds the
 * listener and starts the accept thread, which gives each client a thread running serve; that
 * thread answers refusals itself and otherwise leaves both sockets to pump. The request list,
 * client sockets and connection threads are shared under m_mutex. Shutdown depends on its order:
 * stop flag, accept thread, client sockets, then connection threads.
 */
#include "tests/support/RecordingProxy/RecordingProxy.h"

#include <algorithm>
#include <cstring>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::size_t kMaxHeadBytes = 64 * 1024;  // a request head larger than this is refused
constexpr int kPollMs = 200;                       // how often a pump looks whether the proxy stops

// Loops because send may take only part of the data; false means the peer can no longer be written
// to.
bool sendAll(int socket, const char* data, std::size_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; without it SIGPIPE
        // could end the whole test program.
        auto sent = ::send(socket, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool sendAll(int socket, const std::string& text) { return sendAll(socket, text.data(), text.size()); }

// Reads up to the end of the head ("\r\n\r\n"); what came after it stays in `rest`.
bool readHead(int socket, std::string& head, std::string& rest)
{
    std::string buffer;
    char chunk[4096];
    while (buffer.size() < kMaxHeadBytes) {
        // Searches the whole buffer again after each read, so a terminator split between two reads
        // is still found.
        auto end = buffer.find("\r\n\r\n");
        if (end != std::string::npos) {
            head = buffer.substr(0, end + 4);
            rest = buffer.substr(end + 4);
            return true;
        }
        auto got = ::recv(socket, chunk, sizeof chunk, 0);
        if (got <= 0)
            return false;
        buffer.append(chunk, static_cast<std::size_t>(got));
    }
    return false;
}

// Gives the value of the first header with this name, ignoring case, or an empty string when there
// is none. The search starts at the first line break, so the request line is never taken for a
// header.
std::string headerValue(const std::string& head, const std::string& name)
{
    std::size_t at = head.find("\r\n");
    while (at != std::string::npos && at + 2 < head.size()) {
        auto next = head.find("\r\n", at + 2);
        auto line = head.substr(at + 2, next - at - 2);
        auto colon = line.find(':');
        if (colon != std::string::npos) {
            auto key = line.substr(0, colon);
            // The sizes are compared first because std::equal reads as many characters of name as
            // key has.
            if (key.size() == name.size() && std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
                    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                })) {
                auto value = line.substr(colon + 1);
                value.erase(0, value.find_first_not_of(' '));
                return value;
            }
        }
        at = next;
    }
    return {};
}

// Connects to 127.0.0.1 or localhost only; -1 otherwise or on failure.
int connectLocal(const std::string& host, const std::string& port)
{
    if (host != "127.0.0.1" && host != "localhost")
        return -1;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // Both accepted names resolve to the IPv4 loopback literal, so no name lookup takes place.
    if (::getaddrinfo("127.0.0.1", port.c_str(), &hints, &found) != 0 || !found)
        return -1;
    int upstream = ::socket(AF_INET, SOCK_STREAM, 0);
    if (upstream >= 0 && ::connect(upstream, found->ai_addr, found->ai_addrlen) != 0) {
        ::close(upstream);
        upstream = -1;
    }
    ::freeaddrinfo(found);
    return upstream;
}

// "host:port" into its parts; the default port when none is given.
void splitAuthority(const std::string& authority, const std::string& defaultPort, std::string& host, std::string& port)
{
    auto colon = authority.rfind(':');
    host = colon == std::string::npos ? authority : authority.substr(0, colon);
    port = colon == std::string::npos ? defaultPort : authority.substr(colon + 1);
}

// Copies bytes both ways until either side closes or the proxy stops.
void pump(int a, int b, const std::atomic<bool>& stopping)
{
    char chunk[16384];
    pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    while (!stopping) {
        // The time-out makes the loop look at stopping again even when both sides are silent.
        int ready = ::poll(fds, 2, kPollMs);
        if (ready < 0)
            return;
        for (int side = 0; side < 2; ++side) {
            // Hang-ups and errors go to recv as well, whose result of zero or less then ends the
            // loop.
            if (!(fds[side].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            auto got = ::recv(fds[side].fd, chunk, sizeof chunk, 0);
            // 1 - side is the opposite socket: what arrives from a (0) goes to b (1), and the
            // reverse.
            if (got <= 0 || !sendAll(fds[1 - side].fd, chunk, static_cast<std::size_t>(got)))
                return;
        }
    }
}

}  // namespace

RecordingProxy::RecordingProxy()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose; getsockname then reads the chosen port back. m_port stays 0
    // when bind or listen fails.
    address.sin_port = 0;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(m_listener, 64) == 0) {
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    // Started last, once m_listener is set. Clients may connect as soon as the constructor
    // returns, as the socket is already listening.
    m_acceptor = std::thread([this] { acceptLoop(); });
}

RecordingProxy::~RecordingProxy()
{
    m_stopping = true;
    ::shutdown(m_listener, SHUT_RDWR);
    // After this join nothing adds to m_connections or m_sockets, so the swap below takes every
    // connection thread.
    m_acceptor.join();
    ::close(m_listener);
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(m_mutex);
        // Wakes threads blocked in recv on their client; the descriptors stay open for serve to
        // close.
        for (int socket : m_sockets)
            ::shutdown(socket, SHUT_RDWR);
        connections.swap(m_connections);
    }
    // Joined without m_mutex held: serve locks it before it ends, so joining under the lock would
    // deadlock.
    for (auto& connection : connections)
        connection.join();
}

std::vector<RecordingProxy::Request> RecordingProxy::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void RecordingProxy::record(Request request)
{
    std::lock_guard lock(m_mutex);
    m_requests.push_back(std::move(request));
}

void RecordingProxy::acceptLoop()
{
    while (!m_stopping) {
        pollfd fd{m_listener, POLLIN, 0};
        // A time-out or an error leads back to the check of m_stopping.
        if (::poll(&fd, 1, kPollMs) <= 0)
            continue;
        int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            continue;
        // Held over both insertions, so the socket is listed before its thread can remove it in
        // serve.
        std::lock_guard lock(m_mutex);
        if (m_stopping) {
            ::close(client);
            return;
        }
        m_sockets.push_back(client);
        m_connections.emplace_back([this, client] { serve(client); });
    }
}

void RecordingProxy::serve(int client)
{
    std::string head;
    // Bytes the client sent right behind its head. They must go upstream before pump starts, since
    // pump only sees what is still unread in the sockets.
    std::string rest;
    int upstream = -1;
    if (readHead(client, head, rest)) {
        auto lineEnd = head.find("\r\n");
        auto requestLine = head.substr(0, lineEnd);
        auto firstSpace = requestLine.find(' ');
        auto secondSpace = requestLine.find(' ', firstSpace + 1);
        if (firstSpace != std::string::npos && secondSpace != std::string::npos) {
            Request request{requestLine.substr(0, firstSpace), requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1),
                            headerValue(head, "Proxy-Authorization")};
            const std::string version = requestLine.substr(secondSpace + 1);
            // Recorded before any connection or answer, so refused requests are listed too and a
            // client that has its answer finds its request in requests().
            record(request);
            std::string host;
            std::string port;
            if (request.method == "CONNECT") {
                splitAuthority(request.target, "443", host, port);
                upstream = connectLocal(host, port);
                if (upstream < 0) {
                    sendAll(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
                } else if (sendAll(client, "HTTP/1.1 200 Connection established\r\n\r\n") && (rest.empty() || sendAll(upstream, rest))) {
                    pump(client, upstream, m_stopping);
                }
            } else if (request.target.rfind("http://", 0) == 0) {
                auto pathStart = request.target.find('/', 7);
                auto authority = request.target.substr(7, pathStart == std::string::npos ? std::string::npos : pathStart - 7);
                auto path = pathStart == std::string::npos ? std::string("/") : request.target.substr(pathStart);
                splitAuthority(authority, "80", host, port);
                upstream = connectLocal(host, port);
                if (upstream < 0) {
                    sendAll(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
                } else {
                    // The origin sees an origin-form request without the proxy's own headers.
                    std::string forwarded = request.method + " " + path + " " + version + "\r\n";
                    std::size_t at = lineEnd + 2;
                    // Stops before the blank line that ends the head, which is added separately
                    // after the loop. A head without headers skips the loop.
                    while (at < head.size() - 2) {
                        auto next = head.find("\r\n", at);
                        auto line = head.substr(at, next - at);
                        auto lower = line.substr(0, line.find(':'));
                        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
                        // Only the lower-cased copy of the name is compared; the line itself is
                        // passed on unchanged.
                        if (lower != "proxy-authorization" && lower != "proxy-connection")
                            forwarded += line + "\r\n";
                        at = next + 2;
                    }
                    forwarded += "\r\n";
                    if (sendAll(upstream, forwarded) && (rest.empty() || sendAll(upstream, rest)))
                        pump(client, upstream, m_stopping);
                }
            } else {
                sendAll(client, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
            }
        }
    }
    // Upstream sockets are not in m_sockets, so the destructor does not shut them down; pump
    // leaves them when it sees m_stopping.
    if (upstream >= 0)
        ::close(upstream);
    std::lock_guard lock(m_mutex);
    // Removed and closed under one lock, so the destructor cannot shut down a descriptor number
    // that has been closed and reused.
    m_sockets.erase(std::remove(m_sockets.begin(), m_sockets.end(), client), m_sockets.end());
    ::close(client);
}
