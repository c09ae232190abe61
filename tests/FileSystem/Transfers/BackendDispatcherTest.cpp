// The backend dispatcher in front of a real backend to the fake cloud: one log line per request naming
// the cloud backend, the chain in registration order, failures reported as they are and never retried.
#include <future>

#include "Modules/Networking/APIClient/BackendService/Requests/FileSystemRequests.h"
#include "Common/Logger/LogRedaction.h"
#include "tests/FileSystem/Transfers/TransfersTestSupport.h"

using namespace transfers::test;

namespace {

// Sends requests through the dispatcher to a fake cloud over HTTP and judges them from three
// sides: the outcome given to the caller, the requests the cloud recorded, and the lines the
// logger wrote. The middleware here leaves a trace on both ends, a list the test can read and a
// header that travels with the request. The fixture's perform turns the callback interface into a
// blocking call, so each test reads as a plain sequence.
class CountingMiddleware final : public BackendDispatcherMiddleware {
public:
    void willPerformRequest(OVRequest& request, ConfiguredBackendService& backend) override
    {
        // Held from the push to the header, so the count written belongs to the entry just added
        // even if requests overlap.
        std::lock_guard lock(m_mutex);
        m_seen.push_back(request.endpoint() + " via " + backend.identifier());
        request.setHeader("X-Test-Count", std::to_string(m_seen.size()));
    }
    std::vector<std::string> seen()
    {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_seen;
};

// A status of 0 means the callback came without a response, and -1 means that no callback came
// within kWait.
struct Outcome {
    bool succeeded = false;
    int status = 0;
};

class BackendDispatcherTest : public DispatcherFixture {
protected:
    Outcome perform(RequestPtr request)
    {
        // Shared by both callbacks, so an answer that arrives after the wait has given up still
        // finds a live promise.
        auto done = std::make_shared<std::promise<Outcome>>();
        auto future = done->get_future();
        m_dispatcher->jsonMetadata(
            std::move(request),
            [done](nlohmann::json, ResponsePtr response) { done->set_value({true, response ? response->statusCode : 0}); },
            [done](BackendError, ResponsePtr response) { done->set_value({false, response ? response->statusCode : 0}); });
        if (future.wait_for(kWait) != std::future_status::ready)
            return {false, -1};
        return future.get();
    }
};

}  // namespace

TEST_F(BackendDispatcherTest, LogsEachRequestWithEndpointMethodAndCloudBackendOnly)
{
    auto outcome = perform(std::make_shared<FileMetadataRequest>("/Docs/a.txt", ItemType::file));
    EXPECT_TRUE(outcome.succeeded);
    // A request that no appliance may serve goes to the cloud as well.
    auto local = std::make_shared<LinkSettingsRequest>("/Docs/a.txt", false);
    ASSERT_FALSE(local->vortiqSupported());
    // The outcome is ignored on purpose: only the log line of this request matters here.
    perform(local);
    // Flushed before the records are read, so that lines still on their way to the backend are
    // counted.
    m_logger->flush();
    auto records = m_log->records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].message, "Performing request");
    EXPECT_EQ(records[0].level, 500);
    // The whole object is compared, so an added field, such as the file's path or a header, would
    // fail the test.
    EXPECT_EQ(records[0].params, (nlohmann::json{{"endpoint", "/rest/public/1.0/fsi"}, {"method", "POST"},
                                                 {"backend", m_cloud->baseURL()}}));
    EXPECT_EQ(records[1].params["backend"], m_cloud->baseURL());
    EXPECT_EQ(m_dispatcher->identifier(), "BackendDispatcher");
}

TEST_F(BackendDispatcherTest, RunsTheChainInOrderAndAMiddlewareAddedTwiceTwice)
{
    auto counting = std::make_shared<CountingMiddleware>();
    m_dispatcher->use(counting);
    m_dispatcher->use(counting);
    EXPECT_TRUE(perform(std::make_shared<FileMetadataRequest>("/Docs/a.txt", ItemType::file)).succeeded);
    EXPECT_EQ(counting->seen().size(), 2u);
    auto recorded = requestsTo("/rest/public/1.0/fsi");
    ASSERT_EQ(recorded.size(), 1u);
    // One request was sent but the middleware ran twice on it: the first run set the header to
    // "1", the second replaced it with "2".
    EXPECT_EQ(recorded[0].header("X-Test-Count"), "2");
}

TEST_F(BackendDispatcherTest, AFailureReachesTheCallerOnceAndIsNotRetriedElsewhere)
{
    // The fault has no times limit, so a retry would meet it again and show up as a second
    // recorded request.
    m_cloud->addFault({.method = "POST", .path = "/rest/public/1.0/fsi", .status = 500});
    auto outcome = perform(std::make_shared<FileMetadataRequest>("/Docs/a.txt", ItemType::file));
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.status, 500);
    EXPECT_EQ(requestsTo("/rest/public/1.0/fsi").size(), 1u);
}

TEST_F(BackendDispatcherTest, AnUploadLineNamesItsMethodAndNeverItsDataOrSecrets)
{
    // The contents and the lock token below both contain the word "secret", so one search of the
    // log text covers the two.
    auto local = writeLocalFile("u.txt", "secret contents");
    auto request = std::make_shared<FileUploadRequest>("/Docs/u.txt", local, "Mon, 01 Jan 2024 00:00:00 GMT", std::nullopt);
    request->setHeader("X-Orvane-Lock-Token", "lock-secret");
    auto done = std::make_shared<std::promise<bool>>();
    m_dispatcher->jsonUpload(
        request, nullptr, [done](nlohmann::json, ResponsePtr) { done->set_value(true); },
        [done](BackendError, ResponsePtr) { done->set_value(false); });
    // Only the arrival of an answer is required; whether the upload succeeded is not checked, as
    // the test is about the log.
    ASSERT_EQ(done->get_future().wait_for(kWait), std::future_status::ready);
    m_logger->flush();
    auto text = m_log->text();
    EXPECT_NE(text.find("\"method\":\"POST\""), std::string::npos) << text;
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    EXPECT_EQ(text.find(local.string()), std::string::npos) << text;
    // The lock token is one of the headers that are masked wherever requests are written out.
    for (const char* name : {"X-Orvane-Lock-Token", "x-orvane-lock-token", "Authorization", "Proxy-Authorization", "Cookie"})
        EXPECT_TRUE(LogRedaction::isSecretKey(name)) << name;
}
