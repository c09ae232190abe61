// A cancel of an upload whose server already has the whole request: the answer still comes for a
// request that awaits it (an upload's new entry is known, and can be deleted), within a bound when the
// server holds it, or within the request's own time-out for a cancel that acts on the answer (a removal
// that deletes the new entry) unless a plain cancel cuts it back; other requests, and one cancelled while
// its body is still being sent, end cancelled at once. Against an HTTP server on 127.0.0.1.
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "Modules/Networking/URLLoading/URLError.h"
#include "Modules/Networking/URLLoading/URLSession.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long the server holds an answer it was not told to give.
constexpr auto kHold = 30s;

class AnsweringServer {
public:
    AnsweringServer()
    {
        // Takes the whole body, says so, and answers 201 once released (or after the hold).
        m_server.Post("/made", [this](const httplib::Request& request, httplib::Response& response) {
            std::unique_lock lock(m_mutex);
            m_bodies.push_back(request.body);
            m_changed.notify_all();
            m_changed.wait_for(lock, kHold, [&] { return m_released; });
            response.status = 201;
            response.set_content(R"({"entry_id":"e1"})", "application/json");
        });
        // Reads the body slowly: the client is still sending it when it is cancelled.
        m_server.Post("/slow", [this](const httplib::Request&, httplib::Response& response,
                                      const httplib::ContentReader& reader) {
            {
                std::lock_guard lock(m_mutex);
                m_slowStarted = true;
                m_changed.notify_all();
            }
            reader([&](const char*, size_t) {
                std::this_thread::sleep_for(20ms);
                std::lock_guard lock(m_mutex);
                return !m_released;
            });
            response.status = 201;
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        for (int i = 0; i < 500 && !m_server.is_running(); ++i)
            std::this_thread::sleep_for(10ms);
    }
    ~AnsweringServer()
    {
        release();
        m_server.stop();
        m_thread.join();
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    bool waitForBody()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [&] { return !m_bodies.empty(); });
    }
    bool waitForSlowStart()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [&] { return m_slowStarted; });
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_bodies;
    bool m_slowStarted = false;
    bool m_released = false;
};

struct Outcome {
    std::optional<Error> error;
    int status = 0;
    std::string body;
};

class Recorder final : public URLSessionDelegate {
public:
    void didReceiveData(URLSessionTask&, Bytes data) override
    {
        std::lock_guard lock(m_mutex);
        m_body += std::string(data.begin(), data.end());
    }
    void didCompleteWithError(URLSessionTask& task, const std::optional<Error>& error) override
    {
        std::lock_guard lock(m_mutex);
        auto response = task.response();
        m_done.set_value({error, response ? response->statusCode : 0, m_body});
    }
    std::future<Outcome> outcome() { return m_done.get_future(); }

private:
    std::mutex m_mutex;
    std::string m_body;
    std::promise<Outcome> m_done;
};

URLRequest post(const std::string& url, bool awaitsAnswer)
{
    URLRequest request;
    request.url = url;
    request.httpMethod = "POST";
    request.timeoutInterval = 60s;
    request.awaitsAnswerOnceSent = awaitsAnswer;
    return request;
}

enum class Cancel {
    plain,            // cancel()
    awaitingAnswer,   // cancelAwaitingAnswer()
    awaitingThenCut,  // cancelAwaitingAnswer(), then cancel() at once (the end of the program)
};

// Past the bound a plain cancel gives the answer.
constexpr auto kPastTheBound = URLSessionTask::kAnswerAfterCancelTimeout + 2s;

struct Case {
    const char* name;
    bool awaitsAnswer;
    Cancel cancel;
    // When the server answers after the cancel; none: it holds the answer (for kHold).
    std::optional<std::chrono::milliseconds> releasedAfter;
    bool answered;  // the task completes with the server's answer; otherwise as cancelled
};

class CancelOnceSent : public ::testing::TestWithParam<Case> {};

TEST_P(CancelOnceSent, CompletesWithTheAnswerOnlyWhenTheRequestAwaitsItAndItComesInTime)
{
    const Case& c = GetParam();
    AnsweringServer server;
    auto recorder = std::make_shared<Recorder>();
    URLSession session(URLSessionConfiguration::ephemeral(), recorder);
    auto outcome = recorder->outcome();
    auto task = session.uploadTask(post(server.url("/made"), c.awaitsAnswer), Bytes(4096, 'x'));
    task->resume();
    ASSERT_TRUE(server.waitForBody());
    const auto cancelled = Clock::now();
    if (c.cancel == Cancel::plain) {
        task->cancel();
    } else {
        task->cancelAwaitingAnswer();
        if (c.cancel == Cancel::awaitingThenCut)
            task->cancel();
    }
    if (c.releasedAfter) {
        std::this_thread::sleep_for(*c.releasedAfter);  // the server's own delay
        server.release();
    }
    ASSERT_EQ(outcome.wait_for(kHold), std::future_status::ready);
    const auto took = Clock::now() - cancelled;
    const Outcome result = outcome.get();
    if (c.answered) {
        EXPECT_FALSE(result.error) << result.error->message;
        EXPECT_EQ(result.status, 201);
        EXPECT_EQ(result.body, R"({"entry_id":"e1"})");
    } else {
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->code, URLError::cancelled) << result.error->message;
    }
    // A held answer is awaited for its bound, never for the server's hold.
    EXPECT_LT(took, kHold / 2);
    server.release();
}

INSTANTIATE_TEST_SUITE_P(Cases, CancelOnceSent,
                         ::testing::Values(Case{"AwaitedAndAnswered", true, Cancel::plain, 200ms, true},
                                           Case{"AwaitedAndHeld", true, Cancel::plain, std::nullopt, false},
                                           Case{"AwaitedAndAnsweredPastTheBound", true, Cancel::plain, kPastTheBound, false},
                                           Case{"NotAwaited", false, Cancel::plain, 200ms, false},
                                           Case{"AwaitedForTheAnswerPastTheBound", true, Cancel::awaitingAnswer, kPastTheBound, true},
                                           Case{"AwaitedForTheAnswerThenCut", true, Cancel::awaitingThenCut, std::nullopt, false},
                                           Case{"AwaitedForTheAnswerNotAwaited", false, Cancel::awaitingAnswer, 200ms, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CancelOnceSentWhileSending, EndsCancelledAtOnce)
{
    AnsweringServer server;
    auto recorder = std::make_shared<Recorder>();
    URLSession session(URLSessionConfiguration::ephemeral(), recorder);
    auto outcome = recorder->outcome();
    // Far more than the connection's buffers hold: the client is still sending when it is cancelled.
    auto task = session.uploadTask(post(server.url("/slow"), true), Bytes(64 * 1024 * 1024, 'x'));
    task->resume();
    ASSERT_TRUE(server.waitForSlowStart());
    const auto cancelled = Clock::now();
    task->cancel();
    ASSERT_EQ(outcome.wait_for(kHold), std::future_status::ready);
    const Outcome result = outcome.get();
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, URLError::cancelled) << result.error->message;
    // Sooner than the bound a request that went whole is given.
    EXPECT_LT(Clock::now() - cancelled, URLSessionTask::kAnswerAfterCancelTimeout);
    server.release();
}

}  // namespace
