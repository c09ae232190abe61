// Transfers run on the caller's thread (the ranged reads of the file system): they report before they
// return, reuse one kept-alive connection, and still end on a server error, a cancel from another thread
// and a session that is gone. Against an HTTP server on 127.0.0.1 that remembers each request's client port.
#include <gtest/gtest.h>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "Modules/Networking/URLLoading/URLError.h"
#include "Modules/Networking/URLLoading/URLSession.h"
#include "Modules/Networking/URLLoading/URLSessionEngine.h"

namespace {

using namespace std::chrono_literals;

// How long the server holds a request to "/stalls" unless released.
constexpr auto kStallsFor = 20s;

class PortRecordingServer {
public:
    PortRecordingServer()
    {
        m_server.set_keep_alive_max_count(1000);
        m_server.Get("/bytes", [this](const httplib::Request& request, httplib::Response& response) {
            record(request);
            response.set_content("0123456789", "application/octet-stream");
        });
        m_server.Get("/fails", [this](const httplib::Request& request, httplib::Response& response) {
            record(request);
            response.status = 500;
            response.set_content("broken", "text/plain");
        });
        // Answers only once released (or after a bound), so a client can be cancelled while it waits.
        m_server.Get("/stalls", [this](const httplib::Request& request, httplib::Response& response) {
            record(request);
            std::unique_lock lock(m_mutex);
            m_changed.wait_for(lock, kStallsFor, [&] { return m_released; });
            response.set_content("late", "text/plain");
        });
        // Answers with the request's method and remembers what arrived.
        auto echo = [this](const httplib::Request& request, httplib::Response& response) {
            record(request);
            {
                std::lock_guard lock(m_mutex);
                m_received.push_back({request.method, {request.headers.begin(), request.headers.end()}, request.body});
            }
            response.set_content(request.method == "GET" ? "0123456789" : request.method, "text/plain");
        };
        m_server.Get("/echo", echo);
        m_server.Post("/echo", echo);
        m_server.Put("/echo", echo);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        for (int i = 0; i < 500 && !m_server.is_running(); ++i)
            std::this_thread::sleep_for(10ms);
    }
    ~PortRecordingServer()
    {
        release();
        m_server.stop();
        if (m_thread.joinable())
            m_thread.join();
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    struct Received {
        std::string method;
        std::multimap<std::string, std::string> headers;
        std::string body;
        bool has(const std::string& name) const
        {
            for (const auto& [key, value] : headers)
                if (HTTPHeaders::namesEqual(key, name))
                    return true;
            return false;
        }
    };
    std::vector<Received> received()
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    std::set<int> clientPorts()
    {
        std::lock_guard lock(m_mutex);
        return m_ports;
    }
    bool waitForRequests(size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 20s, [&] { return m_requests >= count; });
    }
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
    }

private:
    void record(const httplib::Request& request)
    {
        {
            std::lock_guard lock(m_mutex);
            m_ports.insert(request.remote_port);
            ++m_requests;
        }
        m_changed.notify_all();
    }

    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::set<int> m_ports;
    std::vector<Received> m_received;
    size_t m_requests = 0;
    bool m_released = false;
};

struct Outcome {
    bool reported = false;
    std::thread::id thread;
    std::optional<Bytes> body;
    int status = 0;
    std::optional<Error> error;
};

// Runs one request on this thread; the outcome is whatever the completion saw before the call returned.
Outcome runHere(URLSession& session, const URLRequest& request)
{
    Outcome outcome;
    auto task = session.dataTask(request, [&](std::optional<Bytes> body, std::shared_ptr<const URLResponse> response,
                                              std::optional<Error> error) {
        outcome.reported = true;
        outcome.thread = std::this_thread::get_id();
        outcome.body = std::move(body);
        outcome.status = response ? response->statusCode : 0;
        outcome.error = std::move(error);
    });
    task->resumeOnCallingThread();
    EXPECT_EQ(task->state(), URLSessionTask::State::completed);
    return outcome;
}

// Runs one GET on this thread.
Outcome runHere(URLSession& session, const std::string& url)
{
    URLRequest request;
    request.url = url;
    return runHere(session, request);
}

}  // namespace

TEST(CallingThreadTransfers, ReportBeforeReturningOnTheCallersThreadOverOneKeptConnection)
{
    PortRecordingServer server;
    URLSession session(URLSessionConfiguration::defaultConfiguration(), nullptr);
    for (int i = 0; i < 5; ++i) {
        auto outcome = runHere(session, server.url("/bytes"));
        ASSERT_TRUE(outcome.reported);
        EXPECT_EQ(outcome.thread, std::this_thread::get_id());
        EXPECT_FALSE(outcome.error);
        EXPECT_EQ(outcome.status, 200);
        EXPECT_EQ(outcome.body, "0123456789");
    }
    EXPECT_EQ(server.clientPorts().size(), 1u);

    // Transfers on the session's own thread still work beside them.
    std::promise<std::optional<Bytes>> done;
    URLRequest request;
    request.url = server.url("/bytes");
    session.dataTask(request, [&](std::optional<Bytes> body, auto, auto) { done.set_value(std::move(body)); })->resume();
    auto future = done.get_future();
    ASSERT_EQ(future.wait_for(20s), std::future_status::ready);
    EXPECT_EQ(future.get(), "0123456789");
}

TEST(CallingThreadTransfers, AReusedHandleSendsOnlyTheCurrentRequestsMethodHeadersRangeAndBody)
{
    PortRecordingServer server;
    URLSession session(URLSessionConfiguration::defaultConfiguration(), nullptr);
    struct Step {
        std::string method;
        std::vector<std::pair<std::string, std::string>> headers;
        std::optional<Bytes> body;
        std::string expectedAnswer;
    };
    // Plain GETs (whose handle keeps its options) in turn with uploads (whose handle is reset).
    const std::vector<Step> steps = {
        {"GET", {{"X-First", "one"}, {"Range", "bytes=2-5"}}, std::nullopt, "2345"},
        {"GET", {{"X-Second", "two"}}, std::nullopt, "0123456789"},
        {"POST", {{"X-Third", "three"}}, Bytes("payload"), "POST"},
        {"GET", {}, std::nullopt, "0123456789"},
        {"PUT", {{"Range", "bytes=0-1"}}, Bytes("put body"), "PU"},  // the server applies the range to its answer too
        {"GET", {{"Range", "bytes=8-9"}}, std::nullopt, "89"},
        {"GET", {}, std::nullopt, "0123456789"},
    };
    for (const auto& step : steps) {
        URLRequest request;
        request.url = server.url("/echo");
        request.httpMethod = step.method;
        for (const auto& [name, value] : step.headers)
            request.setValue(value, name);
        request.httpBody = step.body;
        auto outcome = runHere(session, request);
        ASSERT_TRUE(outcome.reported);
        EXPECT_FALSE(outcome.error);
        EXPECT_EQ(outcome.body, step.expectedAnswer) << step.method;
    }

    auto received = server.received();
    ASSERT_EQ(received.size(), steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("request " + std::to_string(i));
        EXPECT_EQ(received[i].method, steps[i].method);
        EXPECT_EQ(received[i].body, steps[i].body.value_or(""));
        for (const std::string name : {"X-First", "X-Second", "X-Third", "Range"}) {
            bool sent = std::any_of(steps[i].headers.begin(), steps[i].headers.end(),
                                    [&](const auto& header) { return header.first == name; });
            EXPECT_EQ(received[i].has(name), sent) << name;
        }
        if (steps[i].method == "GET") {
            EXPECT_FALSE(received[i].has("Content-Length"));
        }
    }
}

TEST(CallingThreadTransfers, ErrorsAndCancellationEndTheTransferAndTheNextOneStillWorks)
{
    PortRecordingServer server;
    URLSession session(URLSessionConfiguration::defaultConfiguration(), nullptr);

    // A server error is an answer: status and body reach the completion, the connection stays usable.
    auto failed = runHere(session, server.url("/fails"));
    ASSERT_TRUE(failed.reported);
    EXPECT_FALSE(failed.error);
    EXPECT_EQ(failed.status, 500);
    EXPECT_EQ(failed.body, "broken");

    // Nobody listening: a transport error, reported on this thread.
    auto refused = runHere(session, "http://127.0.0.1:1/bytes");
    ASSERT_TRUE(refused.reported);
    ASSERT_TRUE(refused.error);
    EXPECT_FALSE(refused.body);

    // A cancel from another thread ends a transfer whose server does not answer.
    URLRequest request;
    request.url = server.url("/stalls");
    std::optional<Error> cancelledError;
    bool reported = false;
    auto task = session.dataTask(request, [&](std::optional<Bytes>, auto, std::optional<Error> error) {
        reported = true;
        cancelledError = std::move(error);
    });
    std::thread canceller([&] {
        if (server.waitForRequests(2))
            task->cancel();
    });
    auto start = std::chrono::steady_clock::now();
    task->resumeOnCallingThread();
    canceller.join();
    // Not cancelled, it would wait for the server's answer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, kStallsFor / 2);
    ASSERT_TRUE(reported);
    ASSERT_TRUE(cancelledError);
    EXPECT_EQ(cancelledError->code, URLError::cancelled);
    server.release();

    auto after = runHere(session, server.url("/bytes"));
    EXPECT_FALSE(after.error);
    EXPECT_EQ(after.body, "0123456789");

}

TEST(CallingThreadTransfers, ATaskWhoseSessionIsGoneIsReportedAsCancelled)
{
    PortRecordingServer server;
    auto session = std::make_unique<URLSession>(URLSessionConfiguration::defaultConfiguration(), nullptr);
    URLRequest request;
    request.url = server.url("/bytes");
    Outcome outcome;
    auto task = session->dataTask(request, [&](std::optional<Bytes> body, auto, std::optional<Error> error) {
        outcome.reported = true;
        outcome.body = std::move(body);
        outcome.error = std::move(error);
    });
    session.reset();
    task->resumeOnCallingThread();
    ASSERT_TRUE(outcome.reported);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, URLError::cancelled);
    EXPECT_FALSE(outcome.body);
}

// A ranged read of the file system runs on its request thread; the session it came from may be let go
// meanwhile (the drive's services end at an unmount), and its engine's thread then ends. The end of the
// volume cancels every read of the process, this one too: before, it waited for the stalled service,
// and the volume's session waited for it.
TEST(CallingThreadTransfers, AReadWhoseSessionWasLetGoIsCancelledWithTheProcesssReads)
{
    PortRecordingServer server;
    const int threadsBefore = URLSessionEngine::runningThreadsForTesting();
    auto session = std::make_unique<URLSession>(URLSessionConfiguration::defaultConfiguration(), nullptr);
    URLRequest request;
    request.url = server.url("/stalls");
    std::optional<Error> error;
    bool reported = false;
    auto task = session->dataTask(request, [&](std::optional<Bytes>, auto, std::optional<Error> got) {
        reported = true;
        error = std::move(got);
    });
    std::thread canceller([&] {
        if (!server.waitForRequests(1))
            return;
        session.reset();
        // The let-go engine's thread is gone before the cancel: only the transfer on this thread is left.
        for (int i = 0; i < 500 && URLSessionEngine::runningThreadsForTesting() > threadsBefore; ++i)
            std::this_thread::sleep_for(10ms);
        EXPECT_EQ(URLSessionEngine::runningThreadsForTesting(), threadsBefore);
        URLSession::cancelReadsInProcess();
    });
    const auto start = std::chrono::steady_clock::now();
    task->resumeOnCallingThread();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    canceller.join();
    EXPECT_LT(elapsed, kStallsFor / 2) << "the read waited for the server";
    ASSERT_TRUE(reported);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, URLError::cancelled);
}
