// Analytics across the real processes: the fake cloud over TLS, OrvaneConnect, and the OrvaneDriveFS it
// starts for a drive on a real FUSE mount. Reads of files the cloud no longer has become the daemon's
// file-missing events, reach the application over IPC and go out as one warehouse batch as soon as the
// drive's bucket holds 100 entries, the start-up event of a start with the drive configured among them;
// what a quit could not send is kept on disk and sent after the next start.
#include <fcntl.h>
#include <unistd.h>

#include <set>

#include <gtest/gtest.h>

#include "tests/EndToEnd/support/RealDaemonWorld.h"

using namespace orvane_test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr const char* kLabel = "Analytics";
constexpr int kMissingFiles = 99;  // with the start-up event: the bucket's 100 entries

bool writeFile(const fs::path& path, const std::string& contents)
{
    std::ofstream file(path, std::ios::binary);
    file << contents;
    return static_cast<bool>(file);
}

// Reading fails: the cloud answers 404 for the file's contents.
bool readFails(const fs::path& path)
{
    int descriptor = ::open(path.c_str(), O_RDONLY);
    if (descriptor < 0)
        return true;
    char buffer[64];
    auto count = ::read(descriptor, buffer, sizeof buffer);
    ::close(descriptor);
    return count < 0;
}

// The log lines about analytics, for a failure's report.
std::string analyticsLines(const std::string& logs)
{
    std::istringstream stream(logs);
    std::string line, found;
    while (std::getline(stream, line))
        if (line.find("]: Open ") == std::string::npos && line.find("]: Close ") == std::string::npos && line.find("Request failed") == std::string::npos && (line.find("nalytics") != std::string::npos || line.find("event") != std::string::npos || line.find("onfiguration") != std::string::npos || line.find("ocal") != std::string::npos))
            found += line.substr(0, 400) + "\n";
    return found.substr(0, 30000);
}

std::string requestsAbout(fakecloud::FakeCloud& cloud, const std::string& word)
{
    std::string found;
    for (const auto& request : cloud.requests())
        if (request.path.find(word) != std::string::npos)
            found += request.method + " " + request.target + "\n";
    return found;
}

TEST(AnalyticsProcess, FileMissingEventsOfTheDaemonSendOneWarehouseBatchAtTheLimit)
{
    RealDaemonWorld world;
    fs::create_directories(world.cloudFolder() / "Missing");
    for (int file = 0; file < kMissingFiles; ++file)
        ASSERT_TRUE(writeFile(world.cloudFolder() / "Missing" / ("gone" + std::to_string(file) + ".txt"), "x"));
    ASSERT_TRUE(world.startCloud());
    ASSERT_TRUE(world.startApplication());
    ASSERT_TRUE(world.addDrive(kLabel));
    ASSERT_TRUE(world.waitForMountedDaemon(kLabel)) << "no daemon mounted the drive";
    auto drive = world.listedDrive(kLabel);
    ASSERT_TRUE(world.quitApplication());
    ASSERT_TRUE(world.everyDaemonEnded(kRealProcessTimeout));

    // The next start has the drive configured: its start-up event goes to the drive's bucket.
    world.cloud().clearAnalyticsBatches();
    ASSERT_TRUE(world.startApplication());
    ASSERT_TRUE(world.waitForMountedDaemon(kLabel)) << "the drive was not reconnected\n" << world.logs().substr(0, 20000);
    world.cloud().addFault({.method = "GET", .path = "/api/v1/fs-content/Missing/*", .status = 404});
    for (int file = 0; file < kMissingFiles; ++file)
        EXPECT_TRUE(readFails(world.mountPoint(kLabel) / "Missing" / ("gone" + std::to_string(file) + ".txt")));

    // Sent by the limit, before any timer or quit.
    ASSERT_TRUE(world.cloud().waitForAnalyticsBatches(1, 60s)) << analyticsLines(world.logs()) << requestsAbout(world.cloud(), "event");
    auto batch = world.cloud().analyticsBatches().front();
    EXPECT_EQ(batch.endpoint, "events");
    const auto& records = batch.body["events"];
    std::set<std::string> files;
    std::size_t startups = 0;
    for (const auto& record : records) {
        const auto& properties = record["properties"];
        EXPECT_EQ(properties.value("os", ""), "Linux");
        EXPECT_EQ(properties.value("username", ""), "demo") << properties;
        if (record["event"] == "startup_time")
            ++startups;
        else if (record["event"] == "requested_file_doesnt_exist")
            files.insert(properties.value("file_name", ""));
    }
    EXPECT_EQ(startups, 1u) << "batches: " << world.cloud().analyticsBatches().size() << "\n" << analyticsLines(world.logs());
    EXPECT_EQ(files.size(), static_cast<std::size_t>(kMissingFiles));
    EXPECT_EQ(records.size(), static_cast<std::size_t>(kMissingFiles + 1));
    if (drive.is_object() && drive.contains("deviceID")) {
        EXPECT_EQ(batch.deviceId, drive["deviceID"].get<std::string>());
    }

    world.cloud().clearFaults();
    auto status = world.quitApplication();
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(world.everyDaemonEnded(kRealProcessTimeout));
    EXPECT_TRUE(mountPointsBelow(world.root()).empty());
}

TEST(AnalyticsProcess, EventsKeptAtAQuitWhileTheServiceFailsGoOutAfterTheNextStart)
{
    RealDaemonWorld world;
    fs::create_directories(world.cloudFolder() / "Documents");
    ASSERT_TRUE(world.startCloud());
    ASSERT_TRUE(world.startApplication());
    ASSERT_TRUE(world.addDrive(kLabel));
    ASSERT_TRUE(world.waitForMountedDaemon(kLabel)) << "no daemon mounted the drive";
    ASSERT_TRUE(world.quitApplication());
    ASSERT_TRUE(world.everyDaemonEnded(kRealProcessTimeout));

    // A start with the drive configured whose quit finds the service failing: the start-up event is kept.
    const fs::path events = world.supportFolder() / "data" / "events";
    world.cloud().addFault({.method = "POST", .path = "/rest/public/1.0/device/*", .status = 503});
    ASSERT_TRUE(world.startApplication());
    ASSERT_TRUE(world.waitForMountedDaemon(kLabel));
    ASSERT_TRUE(world.quitApplication());
    ASSERT_TRUE(world.everyDaemonEnded(kRealProcessTimeout));
    EXPECT_TRUE(world.cloud().analyticsBatches().empty());
    EXPECT_TRUE(fs::exists(events / "registry.archive")) << analyticsLines(world.logs());
    std::size_t archives = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(events / "buckets", error))
        archives += entry.path().extension() == ".archive";
    EXPECT_EQ(archives, 1u);

    // The next start with the service answering sends the kept event with its own at the quit.
    world.cloud().clearFaults();
    ASSERT_TRUE(world.startApplication());
    ASSERT_TRUE(world.waitForMountedDaemon(kLabel));
    EXPECT_FALSE(fs::exists(events / "registry.archive"));
    ASSERT_TRUE(world.quitApplication());
    std::size_t startups = 0;
    for (const auto& batch : world.cloud().analyticsBatches())
        for (const auto& record : batch.body["events"])
            startups += record["event"] == "startup_time";
    EXPECT_EQ(startups, 2u) << analyticsLines(world.logs());
    archives = 0;
    for (const auto& entry : fs::directory_iterator(events / "buckets", error))
        archives += entry.path().extension() == ".archive";
    EXPECT_EQ(archives, 0u);
    EXPECT_FALSE(fs::exists(events / "registry.archive"));
}

}  // namespace
