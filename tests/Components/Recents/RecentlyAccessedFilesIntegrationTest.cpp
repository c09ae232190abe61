// The recently accessed files of a drive against the fake cloud over HTTP on 127.0.0.1: the cloud records
// the files read and written through it and answers them newest first under the drive's start folder;
// the provider shares one request among its callers, keeps the answer for its cache time and falls back
// to it when the drive cannot reach the service or the request fails.
#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include <httplib.h>

#include "Common/UserInfo/HttpHeader.h"
#include "Components/Recents/RecentlyAccessedFilesProvider.h"
#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"
#include "tests/Components/Recents/RecentsTestDrives.h"
#include "tests/support/FakeCloud/FakeCloud.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using namespace std::chrono_literals;
// Upper bound for each wait on another thread; a passing test does not normally come near it.
constexpr auto kWait = 30s;

class FakeCloudBackends : public OVBackendProvider {
public:
    FakeCloudBackends(std::string baseURL, std::string token) : m_baseURL(std::move(baseURL)), m_token(std::move(token)) {}
    // Ignores the drive: every request goes to the one fake cloud with the one token, and each
    // call builds a new backend.
    std::shared_ptr<OVBackendService> backendForDrive(const Drive&) override
    {
        auto configuration = std::make_shared<BackendConfiguration>(
            m_baseURL, HeaderMap{{"Authorization", HttpHeader::authHeaderWithToken(m_token)}}, BackendType::cloud);
        return BackendFactory::backend(configuration, {}, nullptr);
    }
    std::shared_ptr<OVBackendService> supportBackendForDrive(const Drive&, const SupportToken&) override { return nullptr; }

private:
    std::string m_baseURL;
    std::string m_token;
};

class FixedConnectionMonitor final : public OVConnectionMonitorProtocol {
public:
    // Atomic, so the test can flip it while another thread reads it.
    std::atomic<bool> online{true};
    bool hasInternetConnection() const override { return online; }
    bool isOnline() const override { return online; }
    std::vector<std::string> offlineDrivesIds() const override { return {}; }
    bool isInterfaceEnabled() const override { return true; }
    bool isSyncEnabled() const override { return true; }
    bool isAnyConnectionUnstable() const override { return false; }
    bool isConnectionUnstableForDriveId(const std::string&) const override { return false; }
    bool hasConnectionForDriveId(const std::string&) const override { return online; }
    bool hasAnyConnectionForDriveId(const std::string&) const override { return online; }
    bool hasLimitedConnectionForDriveId(const std::string&) const override { return false; }
    // The observers below drop their callback and return no token, so a change of online is seen
    // only by code that asks for it.
    ConnectionObservationTokenPtr observe(Callback, ConnectionObservationOptions) override { return nullptr; }
    ConnectionObservationTokenPtr observeAll(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeSyncAvailability(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeConnectionQuality(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeInterfaceAvailability(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeDomainConnections(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeInternetConnection(Callback) override { return nullptr; }
};

class RecentlyAccessedFiles : public testing::Test {
protected:
    // The order matters: the folders and files exist before the cloud serves them, and the
    // provider needs the token and address that the running cloud gives. A failed ASSERT here
    // keeps the test body from running.
    void SetUp() override
    {
        std::filesystem::create_directories(m_folder.path() / "cloud" / "Team" / "docs");
        std::filesystem::create_directories(m_folder.path() / "cloud" / "Other");
        // One file inside the drive's start folder "/Team" and one outside it, to tell the two
        // apart in the answers.
        for (const char* name : {"Team/docs/read.txt", "Other/elsewhere.txt"})
            std::ofstream(m_folder.path() / "cloud" / name) << "contents of " << name;
        auto cloud = fakecloud::FakeCloud::start({.root = m_folder.path() / "cloud", .requireAuthorization = true});
        ASSERT_TRUE(cloud) << cloud.error();
        m_cloud = std::move(*cloud);
        m_cloud->addUser("ann", "secret");
        m_token = m_cloud->issueAccessToken("ann");
        m_drive = recentsTestDrive("drive-1", m_cloud->baseURL(), "/Team");
        // Answers are cached for 30 seconds, measured on m_now instead of the real clock, so tests
        // move time without sleeping. The clock callback refers to the fixture.
        m_provider = RecentlyAccessedFilesProvider::create(std::make_shared<FakeCloudBackends>(m_cloud->baseURL(), m_token), 30s,
                                                           m_monitor, [this] { return m_now.load(); });
    }

    // Talks to the cloud directly, past the provider: these calls create accesses on the cloud
    // without touching the provider's cache.
    httplib::Client client()
    {
        httplib::Client client(m_cloud->baseURL());
        client.set_default_headers({{"Authorization", HttpHeader::authHeaderWithToken(m_token)}});
        return client;
    }
    // An ASSERT in a helper leaves only the helper, so the test goes on after a failed read; the
    // same holds for write.
    void read(const std::string& path)
    {
        auto reply = client().Get("/api/v1/fs-content" + path);
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->status, 200) << path;
    }
    void write(const std::string& path, const std::string& body)
    {
        auto reply = client().Post("/api/v1/fs-content" + path, body, "application/octet-stream");
        ASSERT_TRUE(reply);
        ASSERT_LT(reply->status, 300) << path;
    }
    std::pair<std::vector<RecentFile>, std::optional<Error>> recents()
    {
        // Shared with the callback, so the promise lives until the callback is done with it, on
        // whatever thread that runs.
        auto promise = std::make_shared<std::promise<std::pair<std::vector<RecentFile>, std::optional<Error>>>>();
        auto answer = promise->get_future();
        m_provider->recents(*m_drive, [promise](auto files, auto error) { promise->set_value({std::move(files), error}); });
        EXPECT_EQ(answer.wait_for(kWait), std::future_status::ready);
        return answer.get();
    }
    // The cloud also logs the file reads and writes of the tests, so only the path of the recents
    // query is counted.
    std::size_t insightRequests() const
    {
        std::size_t count = 0;
        for (const auto& request : m_cloud->requests())
            if (request.path == "/rest/public/1.0/userinsights/files")
                ++count;
        return count;
    }
    static std::vector<std::string> paths(const std::vector<RecentFile>& files)
    {
        std::vector<std::string> out;
        for (const auto& file : files)
            out.push_back(file.path);
        return out;
    }

    TemporaryFolder m_folder;
    std::unique_ptr<fakecloud::FakeCloud> m_cloud;
    std::string m_token;
    std::shared_ptr<const Drive> m_drive;
    std::shared_ptr<FixedConnectionMonitor> m_monitor = std::make_shared<FixedConnectionMonitor>();
    // Atomic because the provider's clock callback may read it on another thread. Only the test
    // changes it, so a separate load and store are enough.
    std::atomic<std::chrono::system_clock::time_point> m_now{std::chrono::system_clock::now()};
    // Declared last and so destroyed first, while the clock, monitor and cloud it depends on still
    // exist.
    std::shared_ptr<RecentlyAccessedFilesProvider> m_provider;
};

TEST_F(RecentlyAccessedFiles, ReadAndWrittenFilesUnderTheStartFolderNewestFirst)
{
    read("/Team/docs/read.txt");
    write("/Team/written.txt", "new file");
    read("/Other/elsewhere.txt");
    auto [files, error] = recents();
    ASSERT_FALSE(error) << error->description();
    // The read of elsewhere.txt is the newest access of all, but it lies outside "/Team" and must
    // be missing. Of the other two, the write came after the read and so leads.
    EXPECT_EQ(paths(files), (std::vector<std::string>{"/Team/written.txt", "/Team/docs/read.txt"}));
    EXPECT_FALSE(files[0].entryId.empty());
    EXPECT_GT(files[0].lastAccessedTimestamp, files[1].lastAccessedTimestamp);
    auto requests = m_cloud->requests();
    auto sent = std::find_if(requests.begin(), requests.end(),
                             [](const auto& r) { return r.path == "/rest/public/1.0/userinsights/files"; });
    ASSERT_NE(sent, requests.end());
    EXPECT_EQ(sent->method, "GET");
    EXPECT_EQ(sent->query.find("folder_path")->second, "/Team");
}

TEST_F(RecentlyAccessedFiles, CallersShareOneRequestAndTheCacheLastsItsTime)
{
    read("/Team/docs/read.txt");
    // Holding the answer keeps the first request open while the second caller arrives. Without it
    // the second could be served from the cache, and a count of 1 would say nothing about sharing.
    m_cloud->addFault({.method = "GET", .path = "/rest/public/1.0/userinsights/files", .times = 1, .hold = true});
    auto first = std::make_shared<std::promise<std::vector<std::string>>>();
    auto second = std::make_shared<std::promise<std::vector<std::string>>>();
    m_provider->recents(*m_drive, [first](auto files, auto) { first->set_value(paths(files)); });
    m_provider->recents(*m_drive, [second](auto files, auto) { second->set_value(paths(files)); });
    // Releasing before the request has reached the cloud would find nothing to release, so wait
    // for it first.
    ASSERT_TRUE(m_cloud->waitForHeldRequests(1, kWait));
    m_cloud->releaseHeldRequests();
    // Taking the future after the value may have been set is fine, since the promise keeps the
    // value.
    auto firstFiles = first->get_future();
    auto secondFiles = second->get_future();
    ASSERT_EQ(firstFiles.wait_for(kWait), std::future_status::ready);
    ASSERT_EQ(secondFiles.wait_for(kWait), std::future_status::ready);
    EXPECT_EQ(firstFiles.get(), (std::vector<std::string>{"/Team/docs/read.txt"}));
    EXPECT_EQ(secondFiles.get(), (std::vector<std::string>{"/Team/docs/read.txt"}));
    EXPECT_EQ(insightRequests(), 1u);

    write("/Team/later.txt", "x");
    // 29 seconds is within the 30 of the cache, so later.txt must not appear yet. Two more make
    // 31, and the next call asks the cloud again.
    m_now = m_now.load() + 29s;
    EXPECT_EQ(paths(recents().first), (std::vector<std::string>{"/Team/docs/read.txt"}));
    EXPECT_EQ(insightRequests(), 1u);
    m_now = m_now.load() + 2s;
    EXPECT_EQ(paths(recents().first), (std::vector<std::string>{"/Team/later.txt", "/Team/docs/read.txt"}));
    EXPECT_EQ(insightRequests(), 2u);
}

TEST_F(RecentlyAccessedFiles, OfflineAndFailedRequestsFallBackToTheLastAnswer)
{
    read("/Team/docs/read.txt");
    ASSERT_EQ(recents().first.size(), 1u);
    // Ten minutes is far past the cache time, so the answer below is the fallback for being
    // offline and not a cache entry that is still valid.
    m_now = m_now.load() + 10min;
    m_monitor->online = false;
    auto [offline, offlineError] = recents();
    EXPECT_EQ(paths(offline), (std::vector<std::string>{"/Team/docs/read.txt"}));
    EXPECT_FALSE(offlineError);
    // Still the request from the start of the test: being offline sends none and, as checked
    // above, reports no error.
    EXPECT_EQ(insightRequests(), 1u);

    m_monitor->online = true;
    // Unlike the offline case, a failed request hands over both the old files and the error.
    m_cloud->addFault({.method = "GET", .path = "/rest/public/1.0/userinsights/files", .status = 500});
    auto [failed, failure] = recents();
    EXPECT_EQ(paths(failed), (std::vector<std::string>{"/Team/docs/read.txt"}));
    EXPECT_TRUE(failure);

    m_cloud->clearFaults();
    // With the stored answer gone, being offline leaves nothing to fall back to, which shows where
    // the earlier files came from. The faults are cleared first so that they play no part.
    m_provider->clearCache(*m_drive);
    m_monitor->online = false;
    EXPECT_TRUE(recents().first.empty());
}

}  // namespace
