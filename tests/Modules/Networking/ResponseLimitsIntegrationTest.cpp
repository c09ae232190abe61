// Replies that a server controls never size an allocation and never grow without bound: a huge
// Content-Length, a body longer than the in-memory limit (with and without a length) and a normal body,
// from a plain TCP server on 127.0.0.1 that sends each reply byte for byte.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>

#include "Modules/Networking/URLLoading/URLError.h"
#include "Modules/Networking/URLLoading/URLSession.h"

namespace {

using namespace std::chrono_literals;

// Answers every connection with the same bytes, then closes it.
class CannedServer {
public:
    // Port 0 asks the kernel for a free port, and getsockname then reads back which one it chose.
    // The socket is already listening before the thread starts, so a client that connects early
    // waits in the backlog instead of being refused. If any step fails, no thread starts and the
    // port stays 0.
    explicit CannedServer(std::string reply) : m_reply(std::move(reply))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listener, 4) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~CannedServer()
    {
        // The order matters. The flag is set first, then the shutdown wakes a thread blocked in
        // accept4, which returns an error and ends serve(). The listener is closed only after the
        // join, so its descriptor number cannot be reused while the thread may still pass it to
        // accept4. A connection already accepted is finished first.
        m_stopping = true;
        ::shutdown(m_listener, SHUT_RDWR);
        // Not joinable when the constructor gave up before starting the thread.
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/file"; }

private:
    // Handles one connection at a time on the server's thread.
    void serve()
    {
        while (!m_stopping) {
            int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                return;
            std::string request;
            char buffer[4096];
            // Reads up to the blank line that ends the request headers. The search covers all
            // bytes so far, because the four-byte mark may be split between two reads. Closing a
            // socket with unread input can reset the connection and cost the client the reply.
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<size_t>(n));
            }
            for (size_t sent = 0; sent < m_reply.size();) {
                // A client that stops at its limit may close while bytes are still being sent.
                // Without MSG_NOSIGNAL that would raise SIGPIPE and end the test process; with it,
                // send fails and the loop stops. A short send simply continues from the new
                // offset.
                ssize_t n = ::send(connection, m_reply.data() + sent, m_reply.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<size_t>(n);
            }
            ::close(connection);
        }
    }

    std::string m_reply;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    // The thread reads m_reply and m_listener without a lock, which holds because neither changes
    // between its start and the join.
    std::thread m_thread;
};

// What the completion handler received; a successful fetch has a body and no error.
struct Outcome {
    std::optional<Bytes> body;
    std::optional<Error> error;
};

// Turns the asynchronous data task into a blocking call, with a session of its own so that each
// limit applies to one request only.
Outcome fetch(const std::string& url, std::size_t limit)
{
    auto configuration = URLSessionConfiguration::ephemeral();
    configuration.maximumInMemoryBodySize = limit;
    URLSession session(configuration, nullptr);
    std::promise<Outcome> done;
    URLRequest request;
    request.url = url;
    // Shorter than the 30 s wait below, so a stalled transfer has time to report its own error
    // first.
    request.timeoutInterval = 10s;
    auto task = session.dataTask(request, [&](std::optional<Bytes> body, std::shared_ptr<const URLResponse>,
                                              std::optional<Error> error) { done.set_value({std::move(body), error}); });
    task->resume();
    // Taking the future after the start is fine: a result set earlier is kept in the promise's
    // shared state.
    auto future = done.get_future();
    if (future.wait_for(30s) != std::future_status::ready)
        return {std::nullopt, Error::make("test", -1, "no completion")};
    return future.get();
}

TEST(ResponseLimits, ServerRepliesNeverSizeAnAllocationOrGrowPastTheLimit)
{
    const std::string body2k(2048, 'b');
    // No expectedBody means the fetch must fail; no expectedCode then means that any error will
    // do.
    struct Case {
        const char* name;
        std::string reply;
        std::size_t limit;
        std::optional<std::string> expectedBody;
        std::optional<int> expectedCode;
    };
    // The first case announces far more than it sends and than the limit allows, so only failure
    // is required, not a particular code. The next two send 2048 bytes against a limit of 1024,
    // once announced and once ended by the close. In the last one body and limit are both 2048,
    // which shows that the limit itself is still allowed.
    std::vector<Case> cases{
        {"huge Content-Length, few bytes", "HTTP/1.1 200 OK\r\nContent-Length: 999999999999999999\r\n\r\nabc", 1024,
         std::nullopt, std::nullopt},
        {"longer than the limit, with length",
         "HTTP/1.1 200 OK\r\nContent-Length: 2048\r\nConnection: close\r\n\r\n" + body2k, 1024, std::nullopt,
         URLError::dataLengthExceedsMaximum},
        {"longer than the limit, without length", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body2k, 1024,
         std::nullopt, URLError::dataLengthExceedsMaximum},
        {"within the limit", "HTTP/1.1 200 OK\r\nContent-Length: 2048\r\nConnection: close\r\n\r\n" + body2k, 2048,
         body2k, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CannedServer server(c.reply);
        auto outcome = fetch(server.url(), c.limit);
        if (c.expectedBody) {
            // Fatal checks, because the lines after them dereference the optionals.
            ASSERT_FALSE(outcome.error.has_value()) << outcome.error->message;
            ASSERT_TRUE(outcome.body.has_value());
            EXPECT_EQ(std::string(outcome.body->begin(), outcome.body->end()), *c.expectedBody);
            continue;
        }
        ASSERT_TRUE(outcome.error.has_value());  // a failure, never a crash or a huge allocation
        EXPECT_FALSE(outcome.body.has_value());
        if (c.expectedCode) {
            EXPECT_EQ(outcome.error->code, *c.expectedCode) << outcome.error->message;
        }
    }
}

}  // namespace
