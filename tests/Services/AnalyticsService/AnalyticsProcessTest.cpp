// Analytics across the real processes: the fake cloud over TLS, OrvaneConnect, and the OrvaneDriveFS it
// starts for a drive on a real FUSE mount. Reads of files the cloud no longer has become the daemon's
// file-missing events, reach the application over IPC and go out as one warehouse batch as soon as the
// drive's bucket holds 100 entries, the start-up event of a start with the drive configured among them;
// what a quit could not send is kept on disk and sent after the next start. With local read events on in
// the cloud configuration, reads through the mount go to the storage service as merged records, one per
// file and application, at the configuration's period and at quit.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "tests/EndToEnd/support/RealDaemonWorld.h"
#include "tests/support/ChildProcesses.h"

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

    // Sent by the limit, before any timer or quit: the full sub-bucket of 100 entries. A read the kernel
    // tries twice reports its file twice; a repeat that arrives once the first sub-bucket is full starts a
    // second one, sent by the same trigger in a request of its own (which may arrive first).
    std::optional<fakecloud::FakeCloud::AnalyticsBatch> full;
    ASSERT_TRUE(waitFor(
        [&] {
            for (const auto& sent : world.cloud().analyticsBatches())
                if (sent.endpoint == "events" && sent.body["events"].size() == static_cast<std::size_t>(kMissingFiles + 1))
                    full = sent;
            return full.has_value();
        },
        60s, 50ms))
        << analyticsLines(world.logs()) << requestsAbout(world.cloud(), "event");
    auto batch = *full;
    for (const auto& other : world.cloud().analyticsBatches()) {
        if (other.body == batch.body)
            continue;
        for (const auto& record : other.body["events"])
            EXPECT_EQ(record["event"], "requested_file_doesnt_exist") << "only repeats of missing files go apart: " << record;
    }
    const auto& records = batch.body["events"];
    std::set<std::string> files;
    std::size_t startups = 0;
    static const std::regex kWarehouseDate(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}$)");
    for (const auto& record : records) {
        EXPECT_EQ(record.size(), 4u) << record;
        EXPECT_TRUE(std::regex_match(record.value("event_datetime", ""), kWarehouseDate)) << record;
        const auto& properties = record["properties"];
        EXPECT_EQ(properties.value("os", ""), "Linux");
        for (const char* key : {"os_version", "client_version", "machine_name", "orvane_domain"})
            EXPECT_TRUE(properties.contains(key) && properties[key].is_string()) << key << " " << properties;
        EXPECT_EQ(properties.value("username", ""), "demo") << properties;
        if (record["event"] == "startup_time") {
            ++startups;
            // A general event carries the process-wide parameters only (the drive's user and domain come
            // from the sender).
            EXPECT_FALSE(properties.contains("connected_host")) << properties;
            EXPECT_TRUE(properties["app_startup_time_ms"].is_number()) << properties;
        } else if (record["event"] == "requested_file_doesnt_exist") {
            EXPECT_EQ(record.value("module", ""), "DownloadFileTask");
            // The domain the user typed has no scheme, so no URL host: "unspecified".
            EXPECT_TRUE(properties.contains("connected_host") && properties["connected_host"].is_string()) << properties;
            EXPECT_EQ(properties.value("connected_host_type", ""), "cloud") << properties;
            EXPECT_GE(properties.value("count", 0), 1) << properties;  // 2 when the kernel tried the read twice
            files.insert(properties.value("file_name", ""));
        }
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
    // What the processes logged last, for a daemon that outlives its application.
    auto logsEnd = [&world] {
        auto logs = world.logs();
        constexpr std::size_t kShown = 40000;
        return logs.size() > kShown ? logs.substr(logs.size() - kShown) : logs;
    };
    fs::create_directories(world.cloudFolder() / "Documents");
    ASSERT_TRUE(world.startCloud());
    ASSERT_TRUE(world.startApplication());
    ASSERT_TRUE(world.addDrive(kLabel));
    ASSERT_TRUE(world.waitForMountedDaemon(kLabel)) << "no daemon mounted the drive";
    ASSERT_TRUE(world.quitApplication());
    ASSERT_TRUE(world.everyDaemonEnded(kRealProcessTimeout)) << logsEnd();
    // What that first start sent is not looked at: on a busy machine its start-up event is routed after the
    // drive was added, to the drive's bucket, and goes out at its quit.
    world.cloud().clearAnalyticsBatches();

    // A start with the drive configured whose quit finds the service failing: the start-up event is kept.
    const fs::path events = world.supportFolder() / "data" / "events";
    world.cloud().addFault({.method = "POST", .path = "/rest/public/1.0/device/*", .status = 503});
    ASSERT_TRUE(world.startApplication());
    ASSERT_TRUE(world.waitForMountedDaemon(kLabel));
    ASSERT_TRUE(world.quitApplication());
    ASSERT_TRUE(world.everyDaemonEnded(kRealProcessTimeout)) << logsEnd();
    EXPECT_TRUE(world.cloud().analyticsBatches().empty()) << analyticsLines(world.logs());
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

TEST(AnalyticsProcess, TheStartupEventReachesEveryConfiguredDrivesWarehouseBatchByQuit)
{
    constexpr const char* kSecondLabel = "Second";
    constexpr const char* kSecondUser = "second";
    constexpr const char* kSecondPassword = "pw-Second-User-88";
    RealDaemonWorld world;
    ASSERT_TRUE(world.startCloud());
    world.cloud().addUser(kSecondUser, kSecondPassword, 8);
    ASSERT_TRUE(world.startApplication());
    ASSERT_TRUE(world.addDrive(kLabel));
    ASSERT_TRUE(world.waitForMountedDaemon(kLabel)) << "no daemon mounted the drive";
    auto added = world.runTool({"drives", "add", "--silent", "--username", kSecondUser, "--domain", world.domain(), "--password",
                                kSecondPassword, kSecondLabel});
    ASSERT_EQ(added.status, 0) << added.output;
    auto bothMounted = [&] {
        return waitFor([&] { return world.isMounted(kLabel) && world.isMounted(kSecondLabel) && world.runningDaemons().size() == 2; },
                       kRealProcessTimeout, 100ms);
    };
    ASSERT_TRUE(bothMounted()) << world.logs().substr(0, 20000);
    ASSERT_TRUE(world.quitApplication());
    ASSERT_TRUE(world.everyDaemonEnded(kRealProcessTimeout));

    // The next start has both drives configured: its start-up event goes to both drives' buckets and
    // the quit sends each through its own drive.
    world.cloud().clearAnalyticsBatches();
    ASSERT_TRUE(world.startApplication());
    ASSERT_TRUE(bothMounted()) << "the drives were not reconnected\n" << world.logs().substr(0, 20000);
    auto status = world.quitApplication();
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(world.everyDaemonEnded(kRealProcessTimeout));

    std::map<std::string, std::vector<std::string>> startupsByUser;  // user -> the device ids of its batches
    for (const auto& batch : world.cloud().analyticsBatches())
        if (batch.endpoint == "events")
            for (const auto& record : batch.body["events"])
                if (record["event"] == "startup_time")
                    startupsByUser[record["properties"].value("username", "")].push_back(batch.deviceId);
    // One record each, through the device each drive's sign-in registered.
    const auto devices = world.cloud().trackedDevices();
    EXPECT_EQ(devices.size(), 2u);
    for (const std::string user : {RealDaemonWorld::kUser, kSecondUser}) {
        ASSERT_EQ(startupsByUser[user].size(), 1u) << user << "\n" << analyticsLines(world.logs());
        EXPECT_TRUE(devices.contains(startupsByUser[user].front())) << startupsByUser[user].front();
    }
    EXPECT_NE(startupsByUser[RealDaemonWorld::kUser], startupsByUser[kSecondUser]);
    EXPECT_EQ(startupsByUser.size(), 2u);
}

// Local reads: the daemon reports the first read of a file in a read cycle (a reopen more than 10 s after
// the last close starts a new one), so the period is longer than that.
constexpr int kLocalReadPeriod = 20;  // seconds
constexpr const char* kLocalReadEndpoint = "/api/StorageService/2.0/logLocalDownloadEvents";

// This program's name as the daemon reports it: the last component of its executable's path.
std::string ownApplicationName()
{
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error).filename().string();
}

// Drops the file's pages from the kernel's page cache, so that the next read reaches the daemon.
bool dropCachedPages(const fs::path& path)
{
    int descriptor = ::open(path.c_str(), O_RDONLY);
    if (descriptor < 0)
        return false;
    bool dropped = ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(descriptor);
    return dropped;
}

// Reads the file through the mount past the kernel's page cache.
bool readPastTheCache(const fs::path& path)
{
    if (!dropCachedPages(path))
        return false;
    int descriptor = ::open(path.c_str(), O_RDONLY);
    if (descriptor < 0)
        return false;
    char buffer[256];
    auto count = ::read(descriptor, buffer, sizeof buffer);
    ::close(descriptor);
    return count > 0;
}

// The same read by another application: dd.
bool readWithAnotherApplication(RealDaemonWorld& world, const fs::path& path)
{
    if (!dropCachedPages(path))
        return false;
    ChildProcess reader;
    if (!reader.start("/bin/dd", {"if=" + path.string(), "of=/dev/null", "bs=4096", "count=1"}, {"PATH=/usr/bin:/bin"},
                      world.root() / "dd.txt"))
        return false;
    auto status = reader.waitForExit(kRealProcessTimeout);
    return status && *status == 0;
}

// The local reads the application has filed (its debug records of new events), by file and application.
std::map<std::pair<std::string, std::string>, int> filedLocalReads(const RealDaemonWorld& world)
{
    std::map<std::pair<std::string, std::string>, int> filed;
    std::istringstream stream(world.logs());
    std::string line;
    static const std::string kMarker = "properties = ";
    while (std::getline(stream, line)) {
        if (line.find("New event created") == std::string::npos || line.find("LocalReadAnalyticsEvent") == std::string::npos)
            continue;
        auto start = line.find(kMarker);
        auto end = start == std::string::npos ? start : line.find(" | ", start);
        if (end == std::string::npos)
            continue;
        auto properties = nlohmann::json::parse(line.substr(start + kMarker.size(), end - start - kMarker.size()), nullptr, false);
        if (properties.is_object())
            ++filed[{properties.value("path", ""), properties.value("appName", "")}];
    }
    return filed;
}

// The records of a local-read batch by file and application, with their counts; every record is checked
// for the fields the storage service reads.
std::map<std::pair<std::string, std::string>, std::int64_t> countsOf(const nlohmann::json& records, const std::string& deviceId)
{
    std::map<std::pair<std::string, std::string>, std::int64_t> counts;
    for (const auto& record : records) {
        EXPECT_EQ(record.size(), 13u) << record;
        EXPECT_EQ(record.value("source", ""), "OVD");
        EXPECT_EQ(record.value("fullRangeDownload", false), true);
        EXPECT_EQ(record.value("clientId", ""), deviceId);
        EXPECT_TRUE(record.value("username", "").starts_with("demo@")) << record;
        EXPECT_TRUE(record["entryId"].is_string()) << record;
        auto key = std::make_pair(record.value("filePath", ""), record.value("systemProcessName", ""));
        EXPECT_FALSE(counts.contains(key)) << "two records of one file and application: " << record;
        counts[key] = record.value("count", std::int64_t{0});
    }
    return counts;
}

std::vector<nlohmann::json> localReadBatches(fakecloud::FakeCloud& cloud)
{
    std::vector<nlohmann::json> batches;
    for (const auto& batch : cloud.analyticsBatches())
        if (batch.endpoint == "logLocalDownloadEvents")
            batches.push_back(batch.body);
    return batches;
}

TEST(AnalyticsProcess, LocalReadsThroughTheMountGoOutMergedAtTheConfiguredPeriodAndAtQuit)
{
    RealDaemonWorld world;
    fs::create_directories(world.cloudFolder());
    ASSERT_TRUE(writeFile(world.cloudFolder() / "a.txt", "first file"));
    ASSERT_TRUE(writeFile(world.cloudFolder() / "b.txt", "second file"));
    ASSERT_TRUE(world.startCloud());
    auto configuration = fakecloud::FakeCloud::demoCloudConfiguration();
    configuration["localReadEventsEnabled"] = true;
    configuration["localReadEventPeriod"] = kLocalReadPeriod;
    world.cloud().setCloudConfiguration(configuration);
    ASSERT_TRUE(world.startApplication());
    // Debug records tell the test which reads the application has filed.
    ASSERT_EQ(world.runTool({"logs", "set", "debug"}).status, 0);
    ASSERT_TRUE(world.addDrive(kLabel));
    ASSERT_TRUE(world.waitForMountedDaemon(kLabel)) << "no daemon mounted the drive";
    // The device the drive's sign-in registered (the records' "clientId"): the mounted drive's tracking
    // reports it on its own schedule, after the mount.
    std::map<std::string, nlohmann::json> devices;
    ASSERT_TRUE(waitFor([&] { return !(devices = world.cloud().trackedDevices()).empty(); }, kRealProcessTimeout, 100ms))
        << requestsAbout(world.cloud(), "device");
    ASSERT_EQ(devices.size(), 1u);
    const std::string deviceId = devices.begin()->first;
    const auto a = world.mountPoint(kLabel) / "a.txt";
    const auto b = world.mountPoint(kLabel) / "b.txt";
    const std::string self = ownApplicationName();
    const std::string other = "dd";
    auto filedReads = [&](const fs::path& file, const std::string& application) {
        return filedLocalReads(world)[{"/" + file.filename().string(), application}];
    };
    auto waitForFiled = [&](const fs::path& file, const std::string& application, int count) {
        return waitFor([&] { return filedReads(file, application) >= count; }, kRealProcessTimeout, 100ms);
    };

    // The configuration reaches the daemon after the mount: read until the first read is filed.
    ASSERT_TRUE(waitFor(
        [&] {
            EXPECT_TRUE(readPastTheCache(a));
            return filedReads(a, self) > 0;
        },
        kRealProcessTimeout, 500ms))
        << analyticsLines(world.logs());
    ASSERT_TRUE(readWithAnotherApplication(world, b));
    ASSERT_TRUE(waitForFiled(b, other, 1)) << analyticsLines(world.logs());

    // Sent by the configuration's period (the default one is 600 s).
    ASSERT_TRUE(waitFor([&] { return !localReadBatches(world.cloud()).empty(); }, std::chrono::seconds(kLocalReadPeriod) + kRealProcessTimeout, 100ms))
        << analyticsLines(world.logs()) << requestsAbout(world.cloud(), "ocal");
    auto first = localReadBatches(world.cloud());
    ASSERT_EQ(first.size(), 1u);
    using Counts = std::map<std::pair<std::string, std::string>, std::int64_t>;
    EXPECT_EQ(countsOf(first[0], deviceId), (Counts{{{"/a.txt", self}, 1}, {{"/b.txt", other}, 1}}));

    // While the service answers 503 the records stay, and the next read cycles merge into them.
    world.cloud().addFault({.method = "POST", .path = kLocalReadEndpoint, .status = 503});
    auto attempts = world.cloud().requestsTo(kLocalReadEndpoint, "POST").size();
    ASSERT_TRUE(readWithAnotherApplication(world, a));
    EXPECT_TRUE(readPastTheCache(b));
    ASSERT_TRUE(waitForFiled(a, other, 1));
    ASSERT_TRUE(waitForFiled(b, self, 1));
    ASSERT_TRUE(waitFor([&] { return world.cloud().requestsTo(kLocalReadEndpoint, "POST").size() > attempts; },
                        std::chrono::seconds(kLocalReadPeriod) + kRealProcessTimeout, 100ms))
        << analyticsLines(world.logs());
    ASSERT_TRUE(readWithAnotherApplication(world, a));
    ASSERT_TRUE(readWithAnotherApplication(world, b));
    ASSERT_TRUE(waitForFiled(a, other, 2)) << analyticsLines(world.logs());
    ASSERT_TRUE(waitForFiled(b, other, 2)) << analyticsLines(world.logs());
    EXPECT_EQ(localReadBatches(world.cloud()).size(), 1u);

    // The quit sends what is held: one record per file and application, counting its reads.
    world.cloud().clearFaults();
    auto status = world.quitApplication();
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
    auto batches = localReadBatches(world.cloud());
    ASSERT_EQ(batches.size(), 2u) << analyticsLines(world.logs());
    EXPECT_EQ(countsOf(batches[1], deviceId), (Counts{{{"/a.txt", other}, 2}, {{"/b.txt", self}, 1}, {{"/b.txt", other}, 1}}));
    EXPECT_TRUE(world.everyDaemonEnded(kRealProcessTimeout));
}

}  // namespace
