// The requests of one file-system call share one request time-out and stop after one went unanswered,
// and the calls on a folder right after a time-out about it send nothing, against the fake cloud holding or delaying its
// answers; without a call's scope each request has its own time-out, as before.
#include <chrono>

#include "tests/FileSystem/Metadata/Providers/ProvidersTestSupport.h"
#include "tests/support/WaitFor.h"

#include "FileSystem/Metadata/Providers/StorageCallDeadline.h"

namespace {

constexpr auto kTimeout = std::chrono::milliseconds(12000);
// Sanitizer builds on a busy machine answer slowly; a call that waited two time-outs (or a listing's delay
// of six tenths of one and then a whole time-out) is still seconds above one time-out and this.
constexpr auto kSlack = std::chrono::milliseconds(4000);
constexpr auto kListingDelay = kTimeout * 6 / 10;
static_assert(kTimeout + kSlack + std::chrono::seconds(3) < kListingDelay + kTimeout);
constexpr auto kHeldFor = std::chrono::seconds(30);
// A call that asks nothing: one that asked the held service would wait its whole time-out.
constexpr auto kAtOnce = kTimeout / 2;

class StorageCallDeadlineTest : public CloudFixture {
protected:
    void SetUp() override
    {
        CloudFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_timed = std::make_unique<CFSWebAPI>(m_backend, nullptr, kTimeout);
    }
    void TearDown() override
    {
        m_cloud->clearFaults();
        m_cloud->releaseHeldRequests();
        m_timed.reset();
        CloudFixture::TearDown();
    }
    // A listing of /Docs, then the folder's rights: what one look-up in it may ask.
    void listThenAskRights(bool& listed, bool& asked)
    {
        std::optional<std::string> eTag;
        std::optional<Error> error;
        listed = m_timed->listFolder("/Docs", eTag, error).has_value();
        bool exists = true;
        std::optional<Error> rightsError;
        asked = m_timed->checkIfAuthorized("owner", "/Docs", exists, rightsError).has_value() && !rightsError;
    }
    std::size_t rightsQueries() const { return m_cloud->requestsTo("/rest/public/FsMeta/1.0/Docs").size(); }

    std::unique_ptr<CFSWebAPI> m_timed;
};

}  // namespace

TEST_F(StorageCallDeadlineTest, ATimedOutRequestEndsTheCallsQueriesAndThoseOfTheCallsQueuedOnItsFolder)
{
    m_cloud->addFault({.method = "GET", .path = "/api/v1/fs/Docs", .holdFor = kHeldFor});
    bool listed = true, asked = true;
    auto elapsed = timed([&] {
        StorageCallDeadline call;
        listThenAskRights(listed, asked);
    });
    EXPECT_FALSE(listed);
    EXPECT_FALSE(asked);
    EXPECT_LT(elapsed, kTimeout + kSlack);
    EXPECT_EQ(rightsQueries(), 0u) << "asked the stalled service again in the same call";

    // The calls queued behind, on the folder, answer at once without asking for a while; a call about
    // another folder asks, and so does what runs in the background (outside any call).
    m_cloud->clearFaults();
    elapsed = timed([&] {
        StorageCallDeadline next;
        listThenAskRights(listed, asked);
    });
    EXPECT_FALSE(listed);
    EXPECT_FALSE(asked);
    EXPECT_LT(elapsed, kAtOnce);
    EXPECT_EQ(rightsQueries(), 0u);
    {
        StorageCallDeadline other;
        std::optional<std::string> eTag;
        std::optional<Error> error;
        EXPECT_TRUE(m_timed->listFolder("/Docs/Sub", eTag, error));
    }
    listThenAskRights(listed, asked);
    EXPECT_TRUE(listed);
    EXPECT_TRUE(asked);
}

TEST_F(StorageCallDeadlineTest, TheCallsRequestsShareOneTimeOut)
{
    // The listing answers late but within the time-out; the rights query then has only what is left.
    m_cloud->addFault({.method = "GET", .path = "/api/v1/fs/Docs", .delay = kListingDelay});
    m_cloud->addFault({.method = "GET", .path = "/rest/public/FsMeta/1.0/Docs", .holdFor = kHeldFor});
    bool listed = false, asked = true;
    auto elapsed = timed([&] {
        StorageCallDeadline call;
        StorageCallDeadline nested;  // a call made by the call shares its deadline
        listThenAskRights(listed, asked);
    });
    EXPECT_TRUE(listed);
    EXPECT_FALSE(asked);
    EXPECT_LT(elapsed, kTimeout + kSlack);
    EXPECT_EQ(rightsQueries(), 1u);
}

TEST_F(StorageCallDeadlineTest, WithoutACallEachRequestHasItsOwnTimeOut)
{
    m_cloud->addFault({.method = "GET", .path = "/api/v1/fs/Docs", .times = 1, .holdFor = kHeldFor});
    bool listed = true, asked = true;
    auto elapsed = timed([&] { listThenAskRights(listed, asked); });
    EXPECT_FALSE(listed);
    EXPECT_TRUE(asked);  // asked after the listing gave up
    EXPECT_GE(elapsed, kTimeout);
    EXPECT_EQ(rightsQueries(), 1u);
    // Background work that waited in vain holds no call back.
    StorageCallDeadline call;
    listThenAskRights(listed, asked);
    EXPECT_TRUE(listed);
    EXPECT_TRUE(asked);
}

TEST_F(StorageCallDeadlineTest, OnlyARequestWithARealShareOfTheTimeMarksItsFolderAndAnAnswerEndsTheMark)
{
    // The listing is answered after most of the call's time, the rights in less than a time-out but after
    // what the call has left: the service answered each, the folder is not marked.
    m_cloud->addFault({.method = "GET", .path = "/api/v1/fs/Docs", .delay = kTimeout * 4 / 5, .times = 1});
    m_cloud->addFault({.method = "GET", .path = "/rest/public/FsMeta/1.0/Docs", .delay = kTimeout * 2 / 5, .times = 1});
    bool listed = false, asked = true;
    {
        StorageCallDeadline call;
        listThenAskRights(listed, asked);
    }
    EXPECT_TRUE(listed);
    EXPECT_FALSE(asked);
    EXPECT_FALSE(m_timed->isStalledFolder("/Docs"));

    // A listing that had the whole time-out and went unanswered marks it; the service's next answer about
    // the folder (here a question in the background) ends the mark.
    m_cloud->addFault({.method = "GET", .path = "/api/v1/fs/Docs", .times = 1, .holdFor = kHeldFor});
    {
        StorageCallDeadline call;
        listThenAskRights(listed, asked);
    }
    EXPECT_FALSE(listed);
    EXPECT_TRUE(m_timed->isStalledFolder("/Docs"));
    bool exists = true;
    std::optional<Error> rightsError;
    EXPECT_TRUE(m_timed->checkIfAuthorized("owner", "/Docs", exists, rightsError).has_value());
    EXPECT_FALSE(m_timed->isStalledFolder("/Docs"));
}
