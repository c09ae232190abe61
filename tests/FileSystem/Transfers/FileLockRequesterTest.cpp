// The metadata requester against the fake cloud: transient failures retried up to six attempts with
// growing delays, final answers passed on after the first attempt.
#include <future>

#include "FileSystem/Transfers/OVFileLockRequester.h"
#include "tests/FileSystem/Transfers/TransfersTestSupport.h"

using namespace transfers::test;

namespace {

// The fixture turns the requester's asynchronous answer into a return value, so each test can set
// faults on the fake cloud, call request() and compare the final status with the number of
// requests the cloud counted. The attempt count the requester reports is kept beside it in
// m_attempts.
class FileLockRequesterTest : public DispatcherFixture {
protected:
    OVResponseObject request(const std::string& path)
    {
        auto requester = OVFileLockRequester::create(m_dispatcher, std::chrono::milliseconds(5));
        // The callback shares ownership of the promise, so an answer that comes after the wait has
        // timed out still finds it alive.
        auto done = std::make_shared<std::promise<OVResponseObject>>();
        auto future = done->get_future();
        requester->requestMetadata(path, [done](const OVResponseObject& response) { done->set_value(response); });
        // A timeout gives status -1, which matches none of the statuses the tests expect, and
        // leaves m_attempts at its former value.
        if (future.wait_for(kWait) != std::future_status::ready)
            return {"", -1, {}, std::nullopt};
        m_attempts = requester->retryNumber();
        return future.get();
    }

    unsigned m_attempts = 0;
};

}  // namespace

TEST_F(FileLockRequesterTest, AServerErrorIsTriedSixTimesThenPassedOn)
{
    // Without a times value the fault keeps applying, so all six attempts get the 500.
    m_cloud->addFault({.method = "POST", .path = "/rest/public/1.0/fsi", .status = 500});
    auto response = request("/Docs/a.txt");
    EXPECT_EQ(response.statusCode, 500);
    EXPECT_TRUE(response.error);
    EXPECT_TRUE(response.data.empty());
    EXPECT_EQ(requestsTo("/rest/public/1.0/fsi").size(), 6u);
    EXPECT_EQ(m_attempts, 6u);
}

TEST_F(FileLockRequesterTest, FinalAnswersArePassedOnAfterOneAttempt)
{
    for (int status : {404, 423, 403}) {
        // Both the recorded requests and the previous fault are dropped in each round; otherwise
        // the count of 1 would include earlier rounds.
        m_cloud->clearRequests();
        m_cloud->clearFaults();
        m_cloud->addFault({.method = "POST", .path = "/rest/public/1.0/fsi", .status = status});
        EXPECT_EQ(request("/Docs/a.txt").statusCode, status);
        EXPECT_EQ(requestsTo("/rest/public/1.0/fsi").size(), 1u) << status;
    }
    m_cloud->clearFaults();
    m_cloud->clearRequests();
    // The fault is used up after two requests: attempts one and two get 500, the third gets 200,
    // which makes three requests in all.
    m_cloud->addFault({.method = "POST", .path = "/rest/public/1.0/fsi", .status = 500, .times = 2});
    auto response = request("/Docs/a.txt");
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_FALSE(response.error);
    EXPECT_NE(std::string(response.data.begin(), response.data.end()).find("a.txt"), std::string::npos);
    EXPECT_EQ(requestsTo("/rest/public/1.0/fsi").size(), 3u);
}
