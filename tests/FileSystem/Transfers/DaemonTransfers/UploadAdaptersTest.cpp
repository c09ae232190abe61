// The small daemon objects around the upload engine: what the presenter shows for each upload status,
// whether the engine is told it goes through an appliance in each connection state, and how progress
// reports are coalesced into calls to the application.
#include <condition_variable>

#include <gtest/gtest.h>

#include "Common/EventBus/OVListenersDispatcher.h"
#include "FileSystem/Transfers/Upload/DKUploadPresenter.h"
#include "FileSystem/Transfers/Upload/DKUploadProgressReporterEngine.h"
#include "FileSystem/Transfers/Upload/UploadConnectionMonitor.h"

namespace {

using namespace std::chrono_literals;
using upload::UploadStatus;

struct Shown {
    std::string kind;  // "notification" or "alert"
    std::string first;
    std::string second;
    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& shown, std::ostream* out) { *out << shown.kind << " [" << shown.first << "] [" << shown.second << "]"; }

struct PresentationCase {
    UploadStatus status;
    Shown shown;
};

class UploadPresentation : public ::testing::TestWithParam<PresentationCase> {};

const std::string kTitle = "Unable to upload.";

}  // namespace

TEST_P(UploadPresentation, EachStatusShowsItsText)
{
    std::vector<Shown> shown;
    auto presenter = std::make_shared<DKUploadPresenter>(
        [&](const std::string& title, const std::string& body) { shown.push_back({"notification", title, body}); },
        [&](const std::string& message, const std::string& information) { shown.push_back({"alert", message, information}); });
    UploadStatusPresenterProxy(presenter).present(GetParam().status);
    EXPECT_EQ(shown, std::vector<Shown>{GetParam().shown});
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, UploadPresentation,
    ::testing::Values(
        PresentationCase{UploadStatus::conflict("/Docs/a.txt", "/Docs/a (conflict).txt"),
                         {"alert", "Version conflict detected.", "Your changes have been saved to 'a (conflict).txt'."}},
        PresentationCase{UploadStatus::uploadFailed("a.txt"), {"notification", kTitle, "Unable to upload 'a.txt'."}},
        PresentationCase{UploadStatus::createFailed("a.txt"), {"notification", kTitle, "Unable to create 'a.txt'."}},
        PresentationCase{UploadStatus::outOfSizeLimit(250), {"notification", kTitle, "File size can't exceed 250 MB."}},
        PresentationCase{UploadStatus::invalidParent("/Shared/a.txt"),
                         {"alert", "Files can't be created directly in '/Shared'.", "Please choose another location."}},
        PresentationCase{UploadStatus::invalidParent("/Private/a.txt"),
                         {"alert", "Files can't be created directly in '/Private'.", "Please choose another location."}},
        PresentationCase{UploadStatus::cancelled(), {"notification", kTitle, "The upload was cancelled."}},
        PresentationCase{UploadStatus::fileLocked(), {"notification", kTitle, "File locked by another user."}},
        PresentationCase{UploadStatus::permissionDenied(), {"notification", kTitle, "Contact admin or folder owner for permission."}},
        PresentationCase{UploadStatus::outOfSpace(), {"notification", kTitle, "Not enough cloud storage."}},
        PresentationCase{UploadStatus::noConnection(), {"notification", kTitle, "Please check your connection."}},
        PresentationCase{UploadStatus::excludedExtension(), {"notification", kTitle, "Restricted file type. Contact your admin."}},
        PresentationCase{UploadStatus::activeDatabaseFile(), {"notification", kTitle, "Active database file"}},
        PresentationCase{UploadStatus::tooManyRequests(),
                         {"notification", kTitle,
                          "There is an unusual amount of traffic in our servers. Please try again in few minutes."}},
        PresentationCase{UploadStatus::unknown(), {"notification", kTitle, "Please check if file is locked by another user."}}));

TEST(UploadConnectionMonitor, ConnectedToVortiqInBothApplianceStatesOnly)
{
    const std::vector<std::pair<ConnectionState, bool>> cases{{ConnectionState::connected, false},
                                                              {ConnectionState::disconnected, false},
                                                              {ConnectionState::vortiqConnected, true},
                                                              {ConnectionState::vortiqLimitedAccess, true}};
    auto monitor = DaemonConnectionMonitor::create(DispatchQueue::createSerial("com.orvane.test.monitor"));
    UploadConnectionMonitor adapter(monitor);
    for (const auto& [state, expected] : cases) {
        monitor->setConnectionState(state);
        EXPECT_EQ(adapter.isConnectedToVortiq(), expected) << static_cast<int>(state);
    }
    EXPECT_FALSE(UploadConnectionMonitor(nullptr).isConnectedToVortiq());
}

namespace {

// Throttle timers that run only when the test says so.
class ManualScheduler final : public ThrottleTimerScheduler {
public:
    void schedule(Seconds delay, std::shared_ptr<DispatchWorkItem> item) override
    {
        std::lock_guard lock(m_mutex);
        m_scheduled.emplace_back(delay, std::move(item));
    }
    std::vector<std::pair<Seconds, std::shared_ptr<DispatchWorkItem>>> take()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_scheduled, {});
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<Seconds, std::shared_ptr<DispatchWorkItem>>> m_scheduled;
};

struct Calls {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<std::string, nlohmann::json>> list;

    void add(const std::string& method, const nlohmann::json& params)
    {
        std::lock_guard lock(mutex);
        list.emplace_back(method, params);
        changed.notify_all();
    }
    bool waitFor(std::size_t count)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 20s, [&] { return list.size() >= count; });
    }
};

}  // namespace

TEST(UploadProgressReporter, ABurstOfReportsBecomesOneCallWithTheCurrentSummaryAndTheDriveId)
{
    auto scheduler = std::make_shared<ManualScheduler>();
    auto bus = OVListenersDispatcher::create(scheduler, DispatchQueue::createSerial("com.orvane.test.bus"));
    Calls calls;
    auto reporter = DKUploadProgressReporterEngine::create(
        [&](const std::string& method, const nlohmann::json& params, std::function<void(bool)> done) {
            calls.add(method, params);
            done(true);
        },
        bus, "drive-1", nullptr);
    std::atomic<int> summary{0};
    reporter->setPayloadConsumer([&] { return nlohmann::json{{"uploading", summary.load()}, {"driveId", "stale"}}; });

    for (int i = 1; i <= 10; ++i) {
        summary = i;
        reporter->reportProgress();
    }
    auto scheduled = scheduler->take();
    ASSERT_EQ(scheduled.size(), 1u) << "one throttle window for the whole burst";
    EXPECT_EQ(scheduled[0].first, DKUploadProgressReporterEngine::kThrottle);
    summary = 11;
    scheduled[0].second->perform();
    ASSERT_TRUE(calls.waitFor(1));
    {
        std::lock_guard lock(calls.mutex);
        ASSERT_EQ(calls.list.size(), 1u);
        EXPECT_EQ(calls.list[0].first, "upload_didReceiveProgress");
        EXPECT_EQ(calls.list[0].second, (nlohmann::json{{"uploading", 11}, {"driveId", "drive-1"}}));
    }

    // The initial progress goes at once, unthrottled.
    reporter->reportInitialProgress({{"skipped", 2}});
    ASSERT_TRUE(calls.waitFor(2));
    std::lock_guard lock(calls.mutex);
    EXPECT_EQ(calls.list[1].first, "upload_didReceiveInitialProgress");
    EXPECT_EQ(calls.list[1].second, (nlohmann::json{{"skipped", 2}, {"driveId", "drive-1"}}));
    EXPECT_TRUE(scheduler->take().empty());
}
