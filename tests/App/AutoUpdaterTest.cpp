// The automatic updater against the fake cloud's update feed over TLS: what a newer, an equal and an
// unreadable feed give the version updater, the user and the log; that a disabled switch sends nothing;
// which domains travel with the request; and the version change noticed at start.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <thread>

#include "App/Updates/AppVersionChangeHandler.h"
#include "App/Updates/OVAutoUpdater.h"
#include "Common/Shell/DKShellRunnerProtocol.h"
#include "Common/Constants/OVUserNotificationCenterConstants.h"
#include "Common/Logger/Logger.h"
#include "Components/SettingsStorage/OVSettings.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "tests/support/FakeCloud/FakeCloud.h"
#include "tests/support/FakeCloud/TestCertificate.h"
#include "tests/support/RecordingLogBackend.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

using namespace std::chrono_literals;

namespace {

// The short version is the part before the underscore: "3.15.0_1300" gives "3.15.0", and a version
// without one is used whole. Texts go in without escaping, so callers must pass values that are
// valid inside XML.
std::string feedWith(const std::vector<std::pair<std::string, std::string>>& versionsAndPages)
{
    std::string items;
    for (const auto& [version, page] : versionsAndPages)
        items += "<item><title>Orvane " + version + "</title><link>" + page + "</link><o:version>" + version +
                 "</o:version><o:shortVersionString>" + version.substr(0, version.find('_')) + "</o:shortVersionString></item>";
    return std::string("<?xml version=\"1.0\"?><rss version=\"2.0\" xmlns:o=\"") + UpdateFeed::kNamespace +
           "\"><channel><title>Orvane</title>" + items + "</channel></rss>";
}

// The callbacks can arrive on the updater's queue while the test thread polls, so both lists are
// guarded by the mutex and handed out as copies.
class RecordingObserver final : public OVVersionUpdaterObserver {
public:
    void versionUpdaterDidCheckNewVersion(OVVersionUpdater&, bool available) override
    {
        std::lock_guard lock(mutex);
        checks.push_back(available);
    }
    void versionUpdaterDidAbortChecking(OVVersionUpdater&, const std::optional<Error>& error) override
    {
        std::lock_guard lock(mutex);
        // An abort without an error is stored as an empty string, so the number of aborts still
        // grows.
        aborts.push_back(error ? error->description() : "");
    }
    std::vector<bool> checksSeen()
    {
        std::lock_guard lock(mutex);
        return checks;
    }
    std::vector<std::string> abortsSeen()
    {
        std::lock_guard lock(mutex);
        return aborts;
    }

private:
    std::mutex mutex;
    std::vector<bool> checks;
    std::vector<std::string> aborts;
};

class RecordingDelegate final : public OVAutoUpdaterDelegate {
public:
    void autoUpdaterDidDetectVersionChange(OVAutoUpdater&, const std::optional<std::string>& previous, const std::string& current) override
    {
        changes.emplace_back(previous.value_or("<none>"), current);
    }
    std::vector<std::pair<std::string, std::string>> changes;
};

class AutoUpdater : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The certificate names localhost because the feed's address is built with that host; the
        // checker is later given the same certificate file, without which the TLS check would
        // refuse the server.
        auto certificate = fakecloud::makeTestCertificate(m_folder.path() / "certs", "cloud", {"localhost"}, {"127.0.0.1"});
        ASSERT_TRUE(certificate) << certificate.error();
        m_certificate = certificate->certificateFile;
        fakecloud::Options options{m_folder.path() / "root"};
        options.certificateFile = certificate->certificateFile;
        options.privateKeyFile = certificate->privateKeyFile;
        options.keepAliveTimeout = 1s;
        auto cloud = fakecloud::FakeCloud::start(options);
        ASSERT_TRUE(cloud) << cloud.error();
        m_cloud = std::move(*cloud);
        m_feedURL = "https://localhost:" + std::to_string(m_cloud->port()) + fakecloud::FakeCloud::kUpdateFeedPath;
        // Drives a and c share a domain and b has its own. That lets a test tell one entry per
        // drive from one per domain, and see that b is left out.
        m_drives = {drive("a", "one.orvane.com"), drive("b", "two.orvane.com"), drive("c", "one.orvane.com")};
    }

    static Drive drive(const std::string& id, const std::string& domain)
    {
        Drive made;
        made.driveUUID = id;
        made.domainURLString = domain;
        return made;
    }

    // The version must contain an underscore: "3.9.1_1200" gives the short version "3.9.1" and the
    // full version "3.9.1_1200". Without one, "3.9.1" would turn into "3.9.1_3.9.1", because npos
    // + 1 wraps round to 0. Each call replaces m_versionUpdater but keeps the same observer, so
    // the observer's lists go on growing over several updaters.
    std::shared_ptr<OVAutoUpdater> makeUpdater(const std::string& runningVersion)
    {
        m_versionUpdater = std::make_shared<OVVersionUpdater>(nlohmann::json{
            {"CFBundleShortVersionString", runningVersion.substr(0, runningVersion.find('_'))},
            {"CFBundleVersion", runningVersion.substr(0, runningVersion.find('_')) + "_" + runningVersion.substr(runningVersion.find('_') + 1)}});
        // Registration gives the observer an immediate answer, false, ahead of any request. That
        // is why the lists expected in the tests begin with it.
        m_versionUpdater->registerWithObserver(m_observer);
        OVAutoUpdater::Dependencies dependencies;
        // The sources read the fixture's members when they are called, not when the updater is
        // made, so a test can change the switch or the drives between updaters.
        dependencies.sources.isUpgradeNotificationsEnabled = [this] { return m_enabled.load(); };
        dependencies.sources.loadedDrives = [this] { return m_drives; };
        dependencies.sources.isUpgradeNotificationsEnabledForDrive = [](const Drive& drive) { return drive.driveUUID != "b"; };
        dependencies.versionUpdater = m_versionUpdater;
        dependencies.logger = m_logger;
        dependencies.settingsStorage = &m_settingsStorage;
        // An hour between checks keeps a second, periodic request out of the request counts that
        // the tests compare.
        dependencies.checkUpdateInterval = 3600s;
        // The checker compares against whatever m_versionUpdater holds when this is called, so
        // that member has to be set first, as it is above.
        dependencies.makeChecker = [this] {
            return UpdateFeedChecker::create({m_feedURL, m_versionUpdater->currentVersion(), m_certificate, m_queue});
        };
        dependencies.postNotification = [this](const UserNotification& notification) {
            std::lock_guard lock(m_mutex);
            m_notifications.push_back(notification);
        };
        dependencies.queue = m_queue;
        // Setup starts shortly after creation and not inside it, so the tests wait for its effects
        // instead of checking right after makeUpdater.
        dependencies.setupDelay = 50ms;
        return OVAutoUpdater::create(std::move(dependencies));
    }

    std::vector<UserNotification> notifications()
    {
        std::lock_guard lock(m_mutex);
        return m_notifications;
    }
    std::size_t feedRequests() const { return m_cloud->requestsTo(fakecloud::FakeCloud::kUpdateFeedPath).size(); }

    // Members are initialised in the order they are declared. The folder has to stay above
    // m_settingsStorage, and m_log above m_logger, since the later ones are built from them.
    TemporaryFolder m_folder;
    std::filesystem::path m_certificate;
    std::unique_ptr<fakecloud::FakeCloud> m_cloud;
    std::string m_feedURL;
    std::vector<Drive> m_drives;
    std::atomic<bool> m_enabled{true};
    OVSettingsStorage m_settingsStorage{m_folder.path() / "settings" / OVSettingsStorage::kFileName};
    std::shared_ptr<RecordingLogBackend> m_log = std::make_shared<RecordingLogBackend>();
    std::shared_ptr<Logger> m_logger = std::make_shared<Logger>(Logger::Backends{m_log});
    DispatchQueuePtr m_queue = DispatchQueue::createSerial("test.updates");
    std::shared_ptr<OVVersionUpdater> m_versionUpdater;
    std::shared_ptr<RecordingObserver> m_observer = std::make_shared<RecordingObserver>();
    std::mutex m_mutex;
    std::vector<UserNotification> m_notifications;
};

TEST_F(AutoUpdater, ANewerFeedReachesTheObserversAndTheUserWithItsPageAndTheDomains)
{
    std::string page = "https://localhost:" + std::to_string(m_cloud->port()) + "/desktop/linux/3.15.0.html";
    // All three versions are newer than the running 3.9.1, and the newest stands in the middle, so
    // taking the first or the last item would fail. 3.9.9 has the highest number after the
    // underscore and would also win a comparison as text, which puts "3.9" above "3.15"; neither
    // may decide.
    m_cloud->setUpdateFeed(feedWith({{"3.10.0_1", page + "?old"}, {"3.15.0_1300", page}, {"3.9.9_9999", page + "?older"}}));
    auto updater = makeUpdater("3.9.1_1200");
    ASSERT_TRUE(waitFor([&] { return !notifications().empty(); }, 20s)) << m_log->text();
    EXPECT_EQ(m_observer->checksSeen(), (std::vector<bool>{false, true})) << "registration, then the check";
    EXPECT_TRUE(m_versionUpdater->newVersionAvailable());
    ASSERT_EQ(notifications().size(), 1u);
    auto notification = notifications().front();
    EXPECT_NE(notification.body.find("3.15.0"), std::string::npos) << notification.body << ": the newest of the feed";
    EXPECT_EQ(notification.userInfo.value(OVUserNotificationCenterConstants::notificationRedirectPath, ""), page);
    auto requests = m_cloud->requestsTo(fakecloud::FakeCloud::kUpdateFeedPath);
    // Exactly one request is needed before front() is used. If the header was not sent, domains
    // stays empty and the comparison below fails.
    ASSERT_EQ(requests.size(), 1u);
    std::string domains;
    for (const auto& [name, value] : requests.front().headers)
        if (name == OVAutoUpdater::kDomainsHeader)
            domains = value;
    EXPECT_EQ(domains, "one.orvane.com,one.orvane.com") << "once per drive that allows notifications";
    EXPECT_TRUE(waitFor([&] { return m_log->text().find("AutoUpdater did find new update") != std::string::npos; }, 5s));

    // The user's own check goes through the version updater's engine.
    m_versionUpdater->checkForUpdates();
    // A second request at the feed shows that the version updater was given the checker as its
    // engine during setup.
    ASSERT_TRUE(waitFor([&] { return feedRequests() == 2; }, 20s));
}

TEST_F(AutoUpdater, AnEqualOrOlderFeedTellsNoOneAndAPageOffTheFeedsHostIsNotOffered)
{
    // One item equals the running version and the other is older, so neither boundary of the
    // comparison may count as an update.
    m_cloud->setUpdateFeed(feedWith({{"3.14.0_1234", "https://localhost/x"}, {"3.9.0_1", "https://localhost/y"}}));
    auto updater = makeUpdater("3.14.0_1234");
    // The server sees the request before the answer has been worked through, so the wait also asks
    // for the second check result. Looking at the notifications after the request alone would be
    // too early.
    ASSERT_TRUE(waitFor([&] { return feedRequests() == 1 && m_observer->checksSeen().size() == 2; }, 20s)) << m_log->text();
    EXPECT_EQ(m_observer->checksSeen(), (std::vector<bool>{false, false})) << "registration, then the check";
    EXPECT_TRUE(notifications().empty());

    // A newer version whose page lives elsewhere (or is not https) is offered without a page to open.
    for (std::string elsewhere : {"https://pages.example.invalid/3.15", "http://localhost/3.15"}) {
        // The first address has another host, the second the right host but no https. Each breaks
        // a single condition, so both conditions are tested separately.
        auto item = UpdateFeedItem{"t", "3.15.0_1", "3.15.0", elsewhere};
        auto checker = UpdateFeedChecker::create({m_feedURL, "3.14.0_1234", m_certificate, m_queue});
        m_cloud->setUpdateFeed(feedWith({{item.version, elsewhere}}));
        // Uses the checker without the automatic updater around it, so the item can be seen
        // exactly as it is handed over. Only a found update is recorded; the other outcomes leave
        // found empty and the wait below runs out.
        struct Found final : UpdateFeedCheckerDelegate {
            bool updaterMayCheckForUpdates() override { return true; }
            DKVersionComparator::Ordering compareVersions(const std::string& a, const std::string& b) override
            {
                return DKVersionComparator::compareVersion(a, b);
            }
            void didFindValidUpdate(const UpdateFeedItem& item) override { found = item; }
            void didNotFindUpdate() override {}
            void didAbortWithError(const Error&) override {}
            std::optional<UpdateFeedItem> found;
        };
        auto found = std::make_shared<Found>();
        checker->setDelegate(found);
        checker->checkForUpdates();
        ASSERT_TRUE(waitFor([&] { return found->found.has_value(); }, 20s)) << elsewhere;
        EXPECT_EQ(found->found->pageURL, "") << elsewhere;
        // With no page the notification carries no redirect path, so there is nothing to open from
        // it, although the new version is still announced.
        EXPECT_TRUE(OVAutoUpdater::newVersionNotification(*found->found).userInfo.empty());
    }
}

TEST_F(AutoUpdater, ADisabledSwitchSendsNothingAndFailedFeedsAreReportedAsAborts)
{
    // Has to be set before the updater is made, because its setup reads the switch. The feed
    // offers a much newer version, so the missing request cannot be put down to a lack of updates.
    m_enabled = false;
    m_cloud->setUpdateFeed(feedWith({{"9.0.0_1", ""}}));
    {
        auto updater = makeUpdater("3.14.0_1234");
        // The log entry marks the point where setup has decided. Before it, a null appUpdater
        // would prove nothing, as setup might simply not have run.
        ASSERT_TRUE(waitFor([&] { return m_log->text().find("Cancelling Auto-Updater setup") != std::string::npos; }, 20s));
        EXPECT_EQ(updater->appUpdater(), nullptr);
        m_versionUpdater->checkForUpdates();  // no engine: nothing
        // Nothing can be waited for when the expected result is no request, so a wrongly sent one
        // gets 200 ms to reach the server.
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(feedRequests(), 0u);
    }

    // Switched on: each broken answer is an abort, never "no update" and never a found version.
    m_enabled = true;
    // A status of 0 means that no fault is set and the feed text itself is the problem. Otherwise
    // the server answers with that status.
    struct Case {
        const char* name;
        std::string feed;
        int status;
    };
    // The filler sits in an XML comment, so the feed remains well formed and still announces
    // 9.0.0. Only its length, the limit plus the rest of the feed, can be the reason for turning
    // it down.
    std::string tooLong = feedWith({{"9.0.0_1", ""}});
    tooLong.insert(tooLong.find("<channel>"), "<!--" + std::string(UpdateFeedChecker::kMaximumFeedBytes, 'x') + "-->");
    const Case cases[] = {
        {"not XML", "this is no feed", 0},
        {"longer than the limit", tooLong, 0},
        {"a redirect", "", 302},
        {"a server error", "", 500},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // The server is shared by all cases, so the fault of the one before has to go first;
        // otherwise its status would also answer this case.
        m_cloud->clearFaults();
        m_cloud->setUpdateFeed(each.feed);
        if (each.status)
            m_cloud->addFault({.method = "GET", .path = fakecloud::FakeCloud::kUpdateFeedPath, .status = each.status,
                               .headers = {{"Location", "https://elsewhere.invalid/feed.xml"}}});
        // Both counts are taken before the updater exists, since making it adds the registration's
        // answer and may soon be followed by the abort. Earlier cases have left entries in the
        // same observer, so only the growth is meaningful.
        auto aborts = m_observer->abortsSeen().size();
        auto checks = m_observer->checksSeen().size();
        auto updater = makeUpdater("3.14.0_1234");
        ASSERT_TRUE(waitFor([&] { return m_observer->abortsSeen().size() > aborts; }, 20s)) << m_log->text();
        // A failed feed must add no answer of its own: a false would tell the user that the
        // version is current, although nothing could be learnt.
        EXPECT_EQ(m_observer->checksSeen().size(), checks + 1) << "only the registration's answer";
        EXPECT_TRUE(notifications().empty());
    }
    EXPECT_TRUE(waitFor([&] { return m_log->text().find("AutoUpdater did abort") != std::string::npos; }, 5s));
}

TEST_F(AutoUpdater, TheFirstStartAndAnUpdateAreNoticedOnceEach)
{
    struct Step {
        std::string running;
        std::vector<std::pair<std::string, std::string>> changes;
    };
    // The steps build on each other through the settings file. The first finds no stored version,
    // the second finds its own and reports nothing, and the third finds 3.14.0_1234 and reports
    // the move to 3.15.0_1300.
    const Step steps[] = {
        {"3.14.0_1234", {{"<none>", "3.14.0_1234"}}},
        {"3.14.0_1234", {}},
        {"3.15.0_1300", {{"3.14.0_1234", "3.15.0_1300"}}},
    };
    // The version change does not depend on the update switch, so it is off here and no feed is
    // requested.
    m_enabled = false;
    for (const auto& step : steps) {
        auto updater = makeUpdater(step.running);
        auto delegate = std::make_shared<RecordingDelegate>();
        updater->setDelegate(delegate);
        updater->detectVersionChange();
        EXPECT_EQ(delegate->changes, step.changes) << step.running;
        // A new storage object reads the file again, which shows that the running version reached
        // the disk and not just memory. The next step relies on that.
        EXPECT_EQ(OVSettingsStorage(m_folder.path() / "settings" / OVSettingsStorage::kFileName).load()->previousApplicationVersion(), step.running);
    }
}

class RecordingShell final : public DKShellRunnerProtocol {
public:
    // Each run is kept as one line, the command and its parameters joined by blanks. The caller
    // may pass no exit code; if it does, it is told 0.
    std::optional<std::string> runCommand(const std::string& command, const std::vector<std::string>& params, int* exitCode) override
    {
        runs.push_back(command);
        for (const auto& param : params)
            runs.back() += " " + param;
        if (exitCode)
            *exitCode = 0;
        return "";
    }
    // Commands run as administrator are answered with "refused" and are not recorded in runs.
    std::optional<std::string> runCommandAsAdmin(const std::string&, const std::vector<std::string>&) override { return "refused"; }
    std::optional<std::string> runCommandsAsAdmin(const std::vector<std::string>&, const std::vector<std::vector<std::string>>&) override
    {
        return "refused";
    }
    std::vector<std::string> runs;
};

// Sets access and modification time alike, in whole seconds. A failed assertion here leaves only
// this helper; the test that called it goes on.
void setModificationTime(const std::filesystem::path& path, time_t seconds)
{
    timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

TEST(AppVersionChange, OnlyAFileManagerOlderThanTheInstalledModuleIsAskedToQuit)
{
    TemporaryFolder folder;
    auto proc = folder.path() / "proc";
    auto module = folder.path() / "libOrvaneFinderSync.so";
    std::ofstream(module) << "module";
    setModificationTime(module, 2000);
    struct Process {
        const char* pid;
        const char* comm;
        time_t started;
    };
    // The module has time 2000. Process 101 is a file manager from before it and is the only
    // match: 102 started later, 103 is old but another program, and "self" is old and has the
    // right name but is not a process number, as with the entry of that name in the real /proc.
    for (const Process& process : {Process{"101", "nautilus", 1000}, Process{"102", "nautilus", 3000}, Process{"103", "bash", 1000},
                                   Process{"self", "nautilus", 1000}}) {
        std::filesystem::create_directories(proc / process.pid);
        std::ofstream(proc / process.pid / "comm") << process.comm << "\n";
        // The time is set last because creating comm inside the folder updates the folder's own
        // modification time, which stands for the process start here.
        setModificationTime(proc / process.pid, process.started);
    }
    auto shell = std::make_shared<RecordingShell>();
    AppVersionChangeHandler handler(shell, module, proc);
    EXPECT_EQ(handler.outdatedFileManagers(), std::vector<pid_t>{101});
    // The handler does not look at the updater: any instance will do.
    OVSettingsStorage storage(folder.path() / "settings" / OVSettingsStorage::kFileName);
    // The updater is made without a version updater, a logger or a checker. The delay of an hour
    // keeps its setup from running during the test and touching them.
    auto updater = OVAutoUpdater::create({.sources = {}, .versionUpdater = nullptr, .logger = nullptr,
                                          .settingsStorage = &storage, .makeChecker = {}, .postNotification = {},
                                          .queue = DispatchQueue::createSerial("test.updates"), .setupDelay = std::chrono::hours(1)});
    handler.autoUpdaterDidDetectVersionChange(*updater, "3.14.0_1", "3.15.0_2");
    EXPECT_EQ(shell->runs, std::vector<std::string>{"nautilus -q"});

    // Every file manager newer than the module (or no module at all): nothing to quit.
    setModificationTime(proc / "101", 2500);
    // Without this the entry from the first call would remain and hide whether the second call ran
    // anything.
    shell->runs.clear();
    handler.autoUpdaterDidDetectVersionChange(*updater, "3.14.0_1", "3.15.0_2");
    EXPECT_TRUE(shell->runs.empty());
    // Process 101 is made older than the module again, so that the empty result can only come from
    // the module being gone.
    setModificationTime(proc / "101", 1000);
    std::filesystem::remove(module);
    EXPECT_TRUE(handler.outdatedFileManagers().empty());
}

TEST(UpdateFeedURL, OnlyBuildsOtherThanReleaseTakeTheVariable)
{
    struct Case {
        const char* variable;
        bool isRelease;
        std::string expected;
    };
    // A release build takes the variable only for https on a loopback host. The last address
    // merely begins with the loopback address and belongs to another host, so the host has to be
    // compared as a whole; plain http is turned down even on loopback. Other builds take the
    // variable as it is, and an unset one gives the built-in address.
    const Case cases[] = {
        {nullptr, false, OVAutoUpdater::kFeedURL},
        {"https://feeds.example.invalid/feed.xml", false, "https://feeds.example.invalid/feed.xml"},
        {"https://feeds.example.invalid/feed.xml", true, OVAutoUpdater::kFeedURL},
        {"https://127.0.0.1:1/feed.xml", true, "https://127.0.0.1:1/feed.xml"},
        {"https://localhost:1/feed.xml", true, "https://localhost:1/feed.xml"},
        {"http://127.0.0.1:1/feed.xml", true, OVAutoUpdater::kFeedURL},
        {"https://127.0.0.1.example.invalid/feed.xml", true, OVAutoUpdater::kFeedURL},
    };
    // The environment belongs to the whole process, so each case sets or clears the variable
    // itself instead of inheriting the value of the case before.
    for (const auto& each : cases) {
        if (each.variable)
            ::setenv(OVAutoUpdater::kFeedURLVariable, each.variable, 1);
        else
            ::unsetenv(OVAutoUpdater::kFeedURLVariable);
        EXPECT_EQ(OVAutoUpdater::feedURL(each.isRelease), each.expected) << (each.variable ? each.variable : "unset") << each.isRelease;
    }
    ::unsetenv(OVAutoUpdater::kFeedURLVariable);
}

}  // namespace
