/*
 * Checks what a user action on a recent entry leads to: the file system calls made, and the alert,
 * address, finish and tracking callbacks that follow. The fakes give fixed answers, and Recorder
 * turns the flow's callbacks into one ordered list of strings. Tests set the fakes first, call the
 * view model, then compare the list that Fixture::events returns after waiting. The locks and
 * atomics are there because the calls may arrive on other threads than the test's.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <set>

#include "Components/Recents/RecentsViewModel.h"
#include "tests/Components/Recents/RecentsTestDrives.h"
#include "tests/support/WaitFor.h"

namespace {

using namespace std::chrono_literals;
const auto kNow = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));

// One flag answers the questions about internet and drive connections, while the interface and
// sync always count as enabled. The observe methods drop their callbacks and return null, so a
// change of the flag is not announced; it has to be set before the action under test.
class FixedConnectionMonitor final : public OVConnectionMonitorProtocol {
public:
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
    ConnectionObservationTokenPtr observe(Callback, ConnectionObservationOptions) override { return nullptr; }
    ConnectionObservationTokenPtr observeAll(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeSyncAvailability(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeConnectionQuality(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeInterfaceAvailability(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeDomainConnections(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeInternetConnection(Callback) override { return nullptr; }
};

struct RecordingFileSystem : RecentsFileSystemInteractor {
    // Fill this before calling the view model: the test writes it without the mutex that
    // fileExists holds while reading.
    std::set<std::string> existing;
    std::mutex mutex;
    std::vector<std::string> calls;
    bool fileExists(const std::string& path, const Drive&) override
    {
        std::lock_guard lock(mutex);
        // Logged before the lookup, so a check for a missing path appears in calls too.
        calls.push_back("exists " + path);
        return existing.contains(path);
    }
    // Succeeds whether or not the path is in existing; only fileExists consults that set.
    bool openFile(const std::string& path, const Drive&) override
    {
        std::lock_guard lock(mutex);
        calls.push_back("open " + path);
        return true;
    }
    bool showInFileManager(const std::string& path, const Drive&) override
    {
        std::lock_guard lock(mutex);
        calls.push_back("reveal " + path);
        return true;
    }
};

// Answers inside share itself. The flag is raised after the completion returns, so once a test
// sees it, the view model has already handled the address.
struct FixedShare : RecentsShareRequester {
    std::optional<std::string> url;
    std::atomic<bool> answered = false;
    void share(const std::string&, const Drive&, std::function<void(std::optional<std::string>)> completion) override
    {
        completion(url);
        answered = true;
    }
};

struct Recorder {
    std::mutex mutex;
    std::vector<std::string> events;
    void add(std::string event)
    {
        std::lock_guard lock(mutex);
        events.push_back(std::move(event));
    }
    // Returns a copy made under the lock, so the caller can compare it while callbacks still add
    // events.
    std::vector<std::string> snapshot()
    {
        std::lock_guard lock(mutex);
        return events;
    }
};

struct Fixture {
    std::shared_ptr<RecordingFileSystem> fileSystem = std::make_shared<RecordingFileSystem>();
    std::shared_ptr<FixedConnectionMonitor> monitor = std::make_shared<FixedConnectionMonitor>();
    std::shared_ptr<FixedShare> share = std::make_shared<FixedShare>();
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    DispatchQueuePtr main = DispatchQueue::createSerial("recents-view-model-main");
    std::shared_ptr<RecentsViewModel> model;
    std::shared_ptr<const Drive> drive = recentsTestDrive("d", "https://a.example.com");
    Fixture()
    {
        RecentsFlow flow;
        // A local copy of the pointer lets the callbacks share ownership of the recorder, instead
        // of reaching it through the fixture's this.
        auto recorder = this->recorder;
        flow.showErrorAlert = [recorder](const std::string& text) { recorder->add("alert " + text); };
        flow.openURL = [recorder](const std::string& url) { recorder->add("url " + url); };
        flow.finish = [recorder] { recorder->add("finish"); };
        flow.trackSelection = [recorder](int source, const std::string& drive, int rank) {
            recorder->add("track " + std::to_string(source) + " " + drive + " " + std::to_string(rank));
        };
        model = RecentsViewModel::create({fileSystem, monitor, share, flow, main, nullptr, nullptr});
    }
    // Waits until `count` events were recorded, then one more pass of the main queue.
    std::vector<std::string> events(std::size_t count)
    {
        // Waits for at least count events and returns all of them, so comparing the whole list
        // also catches surplus ones. EXPECT is used because ASSERT cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(waitFor([&] { return recorder->snapshot().size() >= count; }));
        main->sync([] {});
        return recorder->snapshot();
    }
};

TEST(RecentsViewModel, OpenChecksTheFileThroughTheMountThenOpensIt)
{
    Fixture f;
    f.fileSystem->existing = {"/docs/a.txt"};
    f.model->open(RecentsEntry::cloudFile("/docs/a.txt", "1", kNow, f.drive), 3);
    // In the tracking text the first 3 is the source that open reports and the last 3 is the row
    // passed in; share reports source 4 below.
    EXPECT_EQ(f.events(2), (std::vector<std::string>{"track 3 d 3", "finish"}));
    // The existence check comes first, and the file is opened only after it.
    EXPECT_EQ(f.fileSystem->calls, (std::vector<std::string>{"exists /docs/a.txt", "open /docs/a.txt"}));
}

TEST(RecentsViewModel, MissingItemsAndNoConnectionAlert)
{
    struct Case {
        const char* name;
        std::function<void(Fixture&)> act;
        bool online;
        std::string alert;
    } cases[] = {
        {"open a missing file", [](Fixture& f) { f.model->open(RecentsEntry::cloudFile("/gone", "1", kNow, f.drive), 0); }, true,
         "alert Unable to find this file"},
        {"reveal in a missing folder",
         [](Fixture& f) { f.model->showInFinder(RecentsEntry::cloudFile("/gone/x", "1", kNow, f.drive), 0); }, true,
         "alert Unable to find this folder"},
        {"open offline",
         [](Fixture& f) {
             // The file exists here, so the alert can only come from the lost connection.
             f.fileSystem->existing = {"/a"};
             f.model->open(RecentsEntry::cloudFile("/a", "1", kNow, f.drive), 0);
         },
         false, "alert No Internet connection"},
        {"share offline", [](Fixture& f) { f.model->share(RecentsEntry::cloudFile("/a", "1", kNow, f.drive), 0); }, false,
         "alert No Internet connection"},
    };
    for (auto& c : cases) {
        Fixture f;
        // Set before the action, as the monitor does not announce later changes.
        f.monitor->online = c.online;
        c.act(f);
        auto events = f.events(2);
        // The first event is the selection tracking, which happens even when the action fails.
        // Exactly two means that finish is not called after an alert.
        ASSERT_EQ(events.size(), 2u) << c.name;
        EXPECT_EQ(events[1], c.alert) << c.name;
    }
}

TEST(RecentsViewModel, ShareOpensOnlyHttpsAddresses)
{
    // The scheme is compared without regard to case, so "HTTPS" passes. Plain http, a file
    // address, an https address with an empty host and a missing address are all refused.
    struct Case {
        std::optional<std::string> url;
        bool opened;
    } cases[] = {
        {"https://share.example.com/s/abc", true},
        {"HTTPS://share.example.com/s/abc", true},
        {"http://share.example.com/s/abc", false},
        {"file:///etc/passwd", false},
        {"https:///no-host", false},
        {std::nullopt, false},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.fileSystem->existing = {"/a"};
        f.share->url = c.url;
        f.model->share(RecentsEntry::cloudFile("/a", "1", kNow, f.drive), 5);
        // Once answered, whatever the answer queued on the main queue runs within the next pass.
        ASSERT_TRUE(waitFor([&] { return f.share->answered.load(); }));
        // An accepted address gives three events: tracking, the address and finish. A refused one
        // leaves just the tracking, with no alert and no finish, and the extra queue pass in
        // events would bring out anything more.
        auto events = c.opened ? f.events(3) : f.events(1);
        if (c.opened)
            EXPECT_EQ(events, (std::vector<std::string>{"track 4 d 5", "url " + *c.url, "finish"}));
        else
            EXPECT_EQ(events, (std::vector<std::string>{"track 4 d 5"})) << c.url.value_or("none");
    }
}

}  // namespace
