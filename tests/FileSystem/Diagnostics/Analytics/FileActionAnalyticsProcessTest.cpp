// File-action analytics through a real mount of the real daemon: once the cloud configuration enables
// local read events, a file read through the mount reaches the application as one "analytics_fireEvent"
// of kind "LocalReadAnalyticsEvent" per read cycle.
#include <gtest/gtest.h>

#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"

namespace {

using namespace daemonprocess;

class FileActionAnalyticsProcessTest : public DaemonProcessFixture {
protected:
    // The local-read events the application received, as their data.
    std::vector<nlohmann::json> localReads() const { return analyticsEventsOf("LocalReadAnalyticsEvent"); }
    std::size_t readsOf(const std::string& path) const
    {
        auto reads = localReads();
        return std::count_if(reads.begin(), reads.end(), [&](const auto& read) { return read["path"] == path; });
    }
};

TEST_F(FileActionAnalyticsProcessTest, AFileReadThroughTheMountIsReportedOncePerReadCycle)
{
    m_application->setReply("cloud_configurations_load_configurations",
                            nlohmann::json{{m_cloud->baseURL(), {{"7", {{"localReadEventsEnabled", true}}}}}});
    startAndWaitForMount();
    if (HasFatalFailure())
        return;
    // The configuration arrives after the mount: read until the first read is reported.
    ASSERT_TRUE(eventually([&] {
        EXPECT_EQ(readFile(mountPath() / "Docs" / "a.txt"), "hello world");
        return readsOf("/Docs/a.txt") > 0;
    })) << lastLines(allLogs(), 40);
    // Reopened at once: the same cycle. Another file's first read follows it in order.
    EXPECT_EQ(readFile(mountPath() / "Docs" / "a.txt"), "hello world");
    EXPECT_EQ(readFile(mountPath() / "Docs" / "b.txt"), "second");
    ASSERT_TRUE(eventually([&] { return readsOf("/Docs/b.txt") == 1; })) << lastLines(allLogs(), 40);
    EXPECT_EQ(readsOf("/Docs/a.txt"), 1u);

    auto reads = localReads();
    const auto& first = reads.front();
    EXPECT_EQ(first["driveId"], kDriveId);
    EXPECT_EQ(first["count"], 1);
    EXPECT_FALSE(first["appName"].get<std::string>().empty());
    EXPECT_EQ(first["startDate"], first["endDate"]);
    EXPECT_TRUE(first.contains("entryId")) << first.dump();
}

}  // namespace
