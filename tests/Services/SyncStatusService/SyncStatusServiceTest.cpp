// The sync-status service over a real store file, a real IPC server (what the daemons hear) and a real
// connection monitor: how the skipped statuses move when failures are reported again (a table of moves),
// what counts as skipped, that statuses survive an unmount and a restart, the user's marks and retries,
// and the timer's, the network's and the cloud configuration's retries.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "Common/IPC/Transport/JSONRPC/DKIPCTransportGenericNotification.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionMonitor.h"
#include "Services/CloudConfigurationService/CloudConfigurationUpdatedEvent.h"
#include "Services/DrivesService/DrivesServiceEvents.h"
#include "Services/SyncStatusService/DKSyncStatusService.h"
#include "Services/SyncStatusService/DKSyncStatusServiceEvents.h"
#include "Services/UploadService/DKUploadReasonCodes.h"
#include "Services/UploadService/DKUploadServiceEvents.h"
#include "tests/Services/DrivesService/DrivesIPCTestSupport.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

using namespace std::chrono_literals;

namespace {

using Clock = DKUploadResult::Clock;
const Clock::time_point kT0 = Clock::time_point(std::chrono::seconds(1'700'000'000));

DKUploadResult failure(const std::string& path, int64_t reason, Clock::time_point original, Clock::time_point last,
                       uint64_t origin = DKUploadResult::kOriginOnline)
{
    auto first = DKUploadResult::failureWithPath(path, original, std::nullopt, origin, std::nullopt, reason);
    return last == original ? first : first.changingTimestamp(last);
}

class RetryRecorder final : public OrvaneDriveClientDelegate {
public:
    void orvaneDriveClientDidReceiveNotification(OrvaneDriveClient&,
                                                 const std::shared_ptr<DKIPCTransportNotificationProtocol>& notification) override
    {
        std::lock_guard lock(m_mutex);
        auto name = notification->name().value_or("");
        if (name == "upload_retryUpload")
            m_retries.push_back(notification->params());
        m_probed = m_probed || name == kProbe;
    }
    bool probed() const
    {
        std::lock_guard lock(m_mutex);
        return m_probed;
    }
    static constexpr const char* kProbe = "test_probe";
    std::vector<nlohmann::json> retries() const
    {
        std::lock_guard lock(m_mutex);
        return m_retries;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<nlohmann::json> m_retries;
    bool m_probed = false;
};

class SyncStatusServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_ipc.start());
        m_daemon = m_ipc.connectClient();
        ASSERT_TRUE(m_daemon);
        m_daemon->setDelegate(m_recorder);
        // A subscription takes effect a little after the connect: notifications go out once one arrives.
        ASSERT_TRUE(waitFor([&] {
            (void)m_ipc.server->publishNotification(DKIPCTransportGenericNotification(RetryRecorder::kProbe, nlohmann::json::object()));
            return m_recorder->probed();
        }, 10s, 50ms));
        m_service = makeService();
    }
    void TearDown() override
    {
        m_service.reset();
        if (m_daemon)
            m_daemon->close();
    }
    std::shared_ptr<DKSyncStatusService> makeService()
    {
        DKSyncStatusService::Collaborators parts;
        parts.server = m_ipc.server;
        parts.dataStorage = DKDataStorage::storageWithStoragePath(m_folder.path() / "SyncStatus.plist", KeyedArchiveClasses{});
        parts.syncStatusNotifier = m_notifier;
        parts.connectionMonitor = m_monitor;
        parts.timerQueue = m_timerQueue;
        parts.retryInterval = std::chrono::hours(1);  // the tests call the timer's action themselves
        parts.fireFileSkippedEvent = [this](std::shared_ptr<FileSkippedAnalyticsEvent> event) {
            std::lock_guard lock(m_analyticsMutex);
            m_analytics.push_back(std::move(event));
        };
        return DKSyncStatusService::create(parts);
    }
    std::shared_ptr<Drive> drive(const std::string& id, const std::string& domain = "acme.example.com", uint64_t user = 7)
    {
        return Drive::make("Work " + id, id, "/m/" + id, "/o/" + id, "jo", domain, domain, "device", "", user);
    }
    void mount(const std::shared_ptr<Drive>& mounted)
    {
        m_service->listenersDispatcherDidFireEvent(std::make_shared<DrivesServiceMountedDriveEvent>(mounted, nullptr));
    }
    void unmount(const std::shared_ptr<Drive>& unmounted)
    {
        m_service->listenersDispatcherDidFireEvent(std::make_shared<DrivesServiceUnmountedDriveEvent>(unmounted, nullptr));
    }
    int64_t statusOf(const std::string& driveId, const std::string& path)
    {
        auto statuses = m_service->skippedStatusesForDrive(driveId);
        return statuses.contains(path) ? statuses[path] : -1;  // -1: no entry
    }
    // Waits for the retries the daemons heard (a publish takes its way through the socket).
    std::vector<nlohmann::json> retriesAfter(size_t count)
    {
        (void)waitFor([&] { return m_recorder->retries().size() >= count; }, 10s);
        return m_recorder->retries();
    }

    TemporaryFolder m_folder{"sync-status"};
    TestIPCServer m_ipc{m_folder.path()};
    std::shared_ptr<OrvaneDriveClient> m_daemon;
    std::shared_ptr<RetryRecorder> m_recorder = std::make_shared<RetryRecorder>();
    std::shared_ptr<SyncStatusNotifier> m_notifier = SyncStatusNotifier::create();
    std::shared_ptr<ConnectionMonitor> m_monitor = ConnectionMonitor::create(DispatchQueue::createSerial("test.sync-status.monitor"));
    DispatchQueuePtr m_timerQueue = DispatchQueue::createSerial("test.sync-status.timer");
    std::mutex m_analyticsMutex;
    std::vector<std::shared_ptr<FileSkippedAnalyticsEvent>> m_analytics;  // guarded by m_analyticsMutex
    // "<drive> <file> <skip code> <source>" of each analytics event so far.
    std::vector<std::string> analytics()
    {
        std::lock_guard lock(m_analyticsMutex);
        std::vector<std::string> found;
        for (const auto& event : m_analytics)
            found.push_back(event->driveID + " " + event->eventProperties.fileName + " " +
                            std::to_string(event->eventProperties.skipReason) + " " + event->eventProperties.source);
        return found;
    }
    std::shared_ptr<DKSyncStatusService> m_service;
};

}  // namespace

TEST_F(SyncStatusServiceTest, AFailureReportedAgainMovesItsStatusByItsTimesReasonAndOrigin)
{
    using S = DKSyncStatusService;
    constexpr auto kOnline = DKUploadResult::kOriginOnline;
    constexpr auto kOffline = DKUploadResult::kOriginOffline;
    struct Case {
        const char* name;
        int64_t before;  // -1: no entry
        uint64_t origin;
        int64_t reasonAgain;
        int originalShift;  // seconds the new report's original timestamp lies after the previous one's
        int lastShift;      // the same for the last attempt
        int64_t after;
    };
    const Case cases[] = {
        {"retried, same episode and reason, later attempt", S::kRetryRequested, kOnline, 4, 0, 10, S::kViewed},
        {"retried, same episode, same attempt time", S::kRetryRequested, kOnline, 4, 0, 0, S::kRetryRequested},
        {"retried, same episode, another reason", S::kRetryRequested, kOnline, 5, 0, 10, S::kRetryRequested},
        {"retried offline skip, same episode", S::kRetryRequested, kOffline, 4, 0, 0, S::kViewed},
        {"migrated online upload stays", S::kMigrated, kOnline, 4, 0, 10, S::kMigrated},
        {"dismissed offline skip is listed again as viewed", S::kMigrated, kOffline, 4, 0, 0, S::kViewed},
        {"new episode of a viewed file", S::kViewed, kOnline, 4, 10, 10, S::kNew},
        {"new episode of a retried file", S::kRetryRequested, kOnline, 4, 10, 10, S::kNew},
        {"new episode of a migrated file stays", S::kMigrated, kOnline, 4, 10, 10, S::kMigrated},
        {"an older report changes nothing", S::kViewed, kOnline, 4, -10, -10, S::kViewed},
        {"a new file gets no entry", -1, kOnline, 4, 0, 0, -1},
    };
    auto work = drive("D1");
    mount(work);
    int index = 0;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto path = "/case-" + std::to_string(index++) + ".txt";
        auto previous = failure(path, 4, kT0, kT0, testCase.origin);
        auto table = [&](auto results, bool statuses) {
            if (testCase.origin == kOffline)
                m_service->updateSyncFailures(results, "D1", statuses);
            else
                m_service->updateUploadFailures(results, "D1", statuses);
        };
        table(DKSyncStatusService::Results{previous}, true);
        auto statuses = m_service->skippedStatusesForDrive("D1");
        if (testCase.before >= 0)
            statuses[path] = testCase.before;
        m_service->updateSkippedStatuses(statuses, "D1");
        auto again = failure(path, testCase.reasonAgain, kT0 + std::chrono::seconds(testCase.originalShift),
                             kT0 + std::chrono::seconds(testCase.lastShift), testCase.origin);
        table(DKSyncStatusService::Results{again}, true);
        EXPECT_EQ(statusOf("D1", path), testCase.after);
        table(DKSyncStatusService::Results{}, true);
        EXPECT_EQ(statusOf("D1", path), -1) << "a failure no longer reported loses its status";
    }
}

TEST_F(SyncStatusServiceTest, OnlyConnectedDrivesCountAndNeitherLostConnectionsNorRetriedOrMigratedFiles)
{
    auto info = m_service->currentStatusInfo();
    EXPECT_EQ(info.allSkippedFiles(), 0);
    EXPECT_EQ(info.syncError(), SyncError::none);
    EXPECT_TRUE(info.connected());
    m_monitor->setInterfaceAvailabilityWithState(false);
    EXPECT_FALSE(m_service->currentStatusInfo().connected()) << "no drive: connected is the interface's state";
    m_monitor->setInterfaceAvailabilityWithState(true);

    m_service->updateUploadFailures({failure("/late.txt", 4, kT0, kT0)}, "GONE", true);
    EXPECT_EQ(m_service->numberOfSkippedFiles(), 0) << "a drive without a mount counts nowhere";

    mount(drive("D1"));
    m_service->updateUploadFailures({failure("/a.txt", 4, kT0, kT0), failure("/offline.txt", 9, kT0, kT0),
                                     failure("/retried.txt", 4, kT0, kT0), failure("/moved.txt", 4, kT0, kT0),
                                     failure("/seen.txt", 4, kT0, kT0), failure("/A.TXT", 4, kT0, kT0)},
                                    "D1", true);
    m_service->updateSyncFailures({failure("/skip.txt", 8, kT0, kT0, DKUploadResult::kOriginOffline)}, "D1", true);
    m_service->updateSkippedStatuses({{"/retried.txt", 2}, {"/moved.txt", 3}, {"/seen.txt", 1}}, "D1");
    EXPECT_EQ(m_service->uploadFailuresForDriveId("D1").size(), 2u) << "/a.txt once, /seen.txt";
    EXPECT_EQ(m_service->numberOfSkippedFiles(), 3);
    EXPECT_EQ(m_service->numberOfNewSkippedFiles(), 2);
    EXPECT_EQ(m_service->numberOfSkippedFiles("D1"), 3);

    m_service->updateScheduledUploads({DKFileTransferProgress("/up.bin", 100, 1100, kT0, std::nullopt, 1, true)}, "D1");
    DKOfflineServiceSyncOperationStatus batch;
    batch.driveId = "D1";
    batch.remainingUploads = 2;
    batch.remainingDownloads = 1;
    batch.remainingBytes = 500;
    batch.error = SyncError::lowDiskSpace;
    m_service->updateSyncOperationStatus(batch, "D1");
    EXPECT_EQ(m_service->numberOfUploadingFiles(), 4);
    EXPECT_EQ(m_service->remainingBytesToUpload(), 1500);
    EXPECT_TRUE(m_service->isSyncInProgress());
    EXPECT_EQ(m_service->numberOfUnsyncedFiles("D1"), 7);
    info = m_service->currentStatusInfo();
    EXPECT_EQ(info.status(), SyncStatus::updating);
    EXPECT_EQ(info.syncError(), SyncError::lowDiskSpace);
    batch.isFinished = true;
    m_service->updateSyncOperationStatus(batch, "D1");
    EXPECT_EQ(m_service->numberOfUploadingFiles(), 1) << "a finished batch leaves only the daemon's uploads";
    EXPECT_EQ(m_service->numberOfUploadingFiles("D1"), 4) << "one drive's count takes a finished batch's remainder";

    // The status event hands the summary to the notifier.
    m_service->listenersDispatcherDidFireEvent(std::make_shared<DKSyncStatusServiceStatusUpdatedEvent>());
    EXPECT_EQ(m_notifier->status().allSkippedFiles(), 3);
    EXPECT_EQ(m_notifier->status().uploading(), 1);

    unmount(drive("D1"));
    EXPECT_EQ(m_service->numberOfSkippedFiles(), 0);
    EXPECT_EQ(m_service->numberOfUploadingFiles(), 0);
}

TEST_F(SyncStatusServiceTest, StatusesSurviveAnUnmountAndARestartAndTheSameFailuresKeepThem)
{
    auto work = drive("D1");
    mount(work);
    auto failures = DKSyncStatusService::Results{failure("/a.txt", 4, kT0, kT0), failure("/b.txt", 4, kT0, kT0)};
    m_service->updateUploadFailures(failures, "D1", true);
    m_service->markViewedWithSkipped({{"D1", "/a.txt", true}});
    unmount(work);
    EXPECT_EQ(statusOf("D1", "/a.txt"), DKSyncStatusService::kViewed) << "an unmount keeps the stored statuses";

    m_service.reset();
    m_service = makeService();
    EXPECT_EQ(statusOf("D1", "/a.txt"), DKSyncStatusService::kViewed) << "read back from the store";
    mount(work);
    m_service->updateUploadFailures(failures, "D1", true);
    EXPECT_EQ(statusOf("D1", "/a.txt"), DKSyncStatusService::kViewed);
    EXPECT_EQ(m_service->numberOfNewSkippedFiles(), 1);
}

TEST_F(SyncStatusServiceTest, MarksMoveOnlyTheirStatusesAndAUserRetryReachesOnlyTheDaemons)
{
    mount(drive("D1"));
    m_service->updateSkippedStatuses({{"/opened.txt", 4}, {"/retried.txt", 2}, {"/moved.txt", 3}}, "D1");
    m_service->markOpenedWithSkipped({{"D1", "/new.txt", true}, {"D1", "/retried.txt", true}, {"D1", "/opened.txt", true}});
    EXPECT_EQ(statusOf("D1", "/new.txt"), DKSyncStatusService::kOpened);
    EXPECT_EQ(statusOf("D1", "/retried.txt"), DKSyncStatusService::kRetryRequested);
    m_service->markViewedWithSkipped({{"D1", "/new.txt", true}, {"D1", "/moved.txt", true}, {"D1", "/fresh.txt", true}});
    EXPECT_EQ(statusOf("D1", "/new.txt"), DKSyncStatusService::kViewed);
    EXPECT_EQ(statusOf("D1", "/fresh.txt"), DKSyncStatusService::kViewed);
    EXPECT_EQ(statusOf("D1", "/moved.txt"), DKSyncStatusService::kMigrated);

    // Offline entries alone publish nothing (the engine is asked instead; no engine here).
    m_service->retryUploadsWithSkipped({{"D1", "/engine.txt", false}});
    EXPECT_EQ(statusOf("D1", "/engine.txt"), DKSyncStatusService::kRetryRequested);
    m_service->retryUploadsWithSkipped({{"D1", "/new.txt", true}, {"D1", "/moved.txt", true}, {"D2", "/other.txt", true}});
    auto retries = retriesAfter(2);
    ASSERT_EQ(retries.size(), 2u);
    EXPECT_EQ(retries[0], (nlohmann::json{{"driveId", "D1"}, {"paths", {"/new.txt", "/moved.txt"}}}));
    EXPECT_EQ(retries[1], (nlohmann::json{{"driveId", "D2"}, {"paths", {"/other.txt"}}}));
    EXPECT_EQ(statusOf("D1", "/new.txt"), DKSyncStatusService::kRetryRequested);
    EXPECT_EQ(statusOf("D1", "/moved.txt"), DKSyncStatusService::kMigrated) << "still sent, status kept";
}

TEST_F(SyncStatusServiceTest, TheTimerRetriesLostConnectionsAndDueDatabaseFilesWhileOnline)
{
    auto now = Clock::now();
    mount(drive("D1"));
    m_service->listenersDispatcherDidFireEvent(std::make_shared<CloudConfigurationUpdatedEvent>([] {
        CloudConfigurationUpdatedEvent::Values values;
        values.domain = "acme.example.com";
        values.userID = 7;
        values.maxFileSize = 100;
        values.syncIntervalForFileExtensions = nlohmann::json::array(
            {{{"fileExtension", "mdb"}}, {{"fileExtension", "MDB"}, {"syncInterval", 3600}}, {{"fileExtension", "mdb"}, {"syncInterval", 60}}});
        return values;
    }()));
    m_service->updateUploadFailures({failure("/lost.txt", 9, now, now), failure("/due.MdB", 18, now - 2min, now - 2min),
                                     failure("/early.mdb", 18, now, now), failure("/other.db", 18, now - 2h, now - 2h),
                                     failure("/big.iso", 3, now, now)},
                                    "D1", true);
    m_service->retryFailedUploads();
    auto retries = retriesAfter(2);
    ASSERT_EQ(retries.size(), 2u);
    EXPECT_EQ(retries[0]["paths"], nlohmann::json({"/lost.txt"}));
    EXPECT_EQ(retries[1]["paths"], nlohmann::json({"/due.MdB"}));
    EXPECT_EQ(statusOf("D1", "/lost.txt"), DKSyncStatusService::kRetryRequested);
    EXPECT_EQ(statusOf("D1", "/early.mdb"), -1);

    // A larger maximum file size retries the too-large files of that account only; the first
    // configuration of an account retried nothing.
    CloudConfigurationUpdatedEvent::Values raised;
    raised.domain = "acme.example.com";
    raised.userID = 7;
    raised.maxFileSize = 200;
    m_service->listenersDispatcherDidFireEvent(std::make_shared<CloudConfigurationUpdatedEvent>(raised));
    retries = retriesAfter(3);
    ASSERT_EQ(retries.size(), 3u);
    EXPECT_EQ(retries[2]["paths"], nlohmann::json({"/big.iso"}));

    // Offline: the timer does nothing; the network's return retries the lost connections at once.
    m_monitor->setInterfaceAvailabilityWithState(false);
    m_service->retryFailedUploads();
    m_service->connectionChanged(true);
    retries = retriesAfter(4);
    ASSERT_EQ(retries.size(), 4u);
    EXPECT_EQ(retries[3]["paths"], nlohmann::json({"/lost.txt"}));
}

TEST_F(SyncStatusServiceTest, EverySkippedFileOfAConnectedDriveIsReportedToAnalyticsEachTimeWithItsSkipCode)
{
    struct Case {
        int64_t code;
        int64_t skipCode;
    } cases[] = {{0, 0},       {1, 20002}, {3, 30006},  {4, 20001},  {7, 20002},  {8, 60003}, {9, 40},
                 {10, 10},     {14, 20008}, {18, 10101}, {19, 10},   {20, 40503}, {21, 0},   {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(DKUploadReasonCodes::analyticsSkipCodeForCode(c.code), c.skipCode) << c.code;

    auto work = drive("D1");
    mount(work);
    DKSyncStatusService::Results failures{failure("/big.iso", 3, kT0, kT0), failure("/x.exe", 14, kT0, kT0)};
    m_service->listenersDispatcherDidFireEvent(std::make_shared<DKUploadServiceDidUpdateFailedUploadsEvent>(failures, "D1"));
    EXPECT_EQ(analytics(), (std::vector<std::string>{"D1 /big.iso 30006 online", "D1 /x.exe 20008 online"}));
    // Reported again with the next list; a drive that is not connected reports nothing.
    m_service->listenersDispatcherDidFireEvent(std::make_shared<DKUploadServiceDidUpdateFailedUploadsEvent>(failures, "D1"));
    m_service->listenersDispatcherDidFireEvent(std::make_shared<DKUploadServiceDidUpdateFailedUploadsEvent>(failures, "D2"));
    EXPECT_EQ(analytics().size(), 4u);
    // The engine's skips are offline.
    m_service->fireSkippedFileEvents({failure("/busy.txt", 20, kT0, kT0, 1)}, "D1");
    EXPECT_EQ(analytics().back(), "D1 /busy.txt 40503 offline");
}

TEST_F(SyncStatusServiceTest, MarksFromSeveralThreadsAreAllKept)
{
    // The skipped-files window, the tool and the engine's answers mark files at the same time: no mark
    // may undo another drive-wide (each is a read, change and store of the drive's statuses).
    constexpr int kThreads = 4;
    constexpr int kPerThread = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < kPerThread; ++i) {
                auto path = "/t" + std::to_string(t) + "-" + std::to_string(i);
                if (t % 2)
                    m_service->markViewedWithSkipped({{"D1", path, true}});
                else
                    m_service->markMigratedWithSkipped({{"D1", path, false}});
            }
        });
    for (auto& thread : threads)
        thread.join();
    auto statuses = m_service->skippedStatusesForDrive("D1");
    EXPECT_EQ(statuses.size(), static_cast<size_t>(kThreads * kPerThread));
    for (const auto& [path, status] : statuses)
        EXPECT_EQ(status, path[2] % 2 ? DKSyncStatusService::kViewed : DKSyncStatusService::kMigrated) << path;
}
