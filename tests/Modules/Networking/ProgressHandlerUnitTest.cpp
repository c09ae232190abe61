// The delegate of a backend's transfer sessions, over tasks of a real session that are never started: each
// task's callbacks in order on the task's own queue, and a handler whose last owner is held by a task's own
// callback (a backend that owns the sessions and the handler) ends once the task's end is handled.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include "Modules/Networking/APIClient/BackendService/CertificateHandler.h"
#include "Modules/Networking/APIClient/Helpers/ProgressHandler.h"
#include "Modules/Networking/URLLoading/URLSession.h"

using namespace std::chrono_literals;

namespace {

URLSessionTaskPtr unstartedTask(URLSession& session)
{
    URLRequest request;
    request.url = "https://127.0.0.1:9/upload";
    request.httpMethod = "POST";
    return session.uploadTask(std::move(request), Bytes(std::string_view("body")));
}

// The handler's certificate handler, which only the handler holds: it goes when the handler goes. (A weak
// pointer to the handler would keep its memory, and a use of it after its end would go unseen.)
struct WatchedCertificates final : CertificateHandler {
    explicit WatchedCertificates(std::shared_ptr<std::promise<void>> gone)
        : CertificateHandler(nullptr, nullptr), gone(std::move(gone))
    {
    }
    ~WatchedCertificates() { gone->set_value(); }
    std::shared_ptr<std::promise<void>> gone;
};

}  // namespace

TEST(ProgressHandler, AnUploadsCallbacksComeInOrderAndItsEndForgetsThem)
{
    auto session = std::make_shared<URLSession>(URLSessionConfiguration::ephemeral(), nullptr);
    auto gone = std::make_shared<std::promise<void>>();
    auto handlerGone = gone->get_future();
    auto handler = std::make_shared<ProgressHandler>(std::make_shared<WatchedCertificates>(gone), nullptr);
    auto task = unstartedTask(*session);
    std::mutex mutex;
    std::vector<std::string> seen;
    std::promise<void> ended;
    handler->addUploadHandler(
        [&](TransferProgress) {
            std::lock_guard lock(mutex);
            seen.push_back("progress");
        },
        [&](std::optional<Bytes> data, std::optional<Error> error, std::shared_ptr<const URLResponse>) {
            {
                std::lock_guard lock(mutex);
                seen.push_back(std::string("end ") + (data ? std::string(data->begin(), data->end()) : "") +
                               (error ? " error" : ""));
            }
            ended.set_value();
        },
        task);
    handler->didSendBodyData(*task, 4, 4, 4);
    handler->didReceiveData(*task, Bytes(std::string_view("ok")));
    handler->didCompleteWithError(*task, std::nullopt);
    ASSERT_EQ(ended.get_future().wait_for(10s), std::future_status::ready);
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(seen, (std::vector<std::string>{"progress", "end ok"}));
    }
    // Forgotten at its end: later events of the task reach no callback.
    handler->didSendBodyData(*task, 4, 8, 8);
    handler.reset();
    ASSERT_EQ(handlerGone.wait_for(10s), std::future_status::ready);
    std::lock_guard lock(mutex);
    EXPECT_EQ(seen.size(), 2u);
}

// The handler's last owner held by the task's own callbacks: the end of the task drops them while the
// handler's queue is still at work on its records, which must keep the handler until that work is done.
TEST(ProgressHandler, AHandlerWhoseLastOwnerIsATasksCallbackEndsAfterTheTasksEnd)
{
    auto session = std::make_shared<URLSession>(URLSessionConfiguration::ephemeral(), nullptr);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto gone = std::make_shared<std::promise<void>>();
        auto handlerGone = gone->get_future();
        auto handler = std::make_shared<ProgressHandler>(std::make_shared<WatchedCertificates>(gone), nullptr);
        auto task = unstartedTask(*session);
        auto ended = std::make_shared<std::promise<void>>();
        handler->addUploadHandler([owner = handler](TransferProgress) {},
                                  [ended](std::optional<Bytes>, std::optional<Error>, std::shared_ptr<const URLResponse>) {
                                      ended->set_value();
                                  },
                                  task);
        ProgressHandler* raw = handler.get();
        handler.reset();  // the progress callback holds the only owner now
        raw->didCompleteWithError(*task, std::nullopt);
        ASSERT_EQ(ended->get_future().wait_for(10s), std::future_status::ready);
        ASSERT_EQ(handlerGone.wait_for(10s), std::future_status::ready);
    }
}
