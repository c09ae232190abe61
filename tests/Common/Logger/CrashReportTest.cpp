/*
 * Exercises crash reporting from a real crash to the request that a server receives, together with
 * the rules that decide which events leave and how the configuration is shared between processes.
 * Tests that crash or install handlers do so in a child process and hand over to the parent
 * through files in a temporary folder: a crash file goes to pending, and an event that could not
 * be sent waits in outbox. A later CrashReporter on the same folder sends both to a loopback
 * Receiver. Configuration goes from CrashReportConfigurator through a defaults suite to
 * CrashReportInstance, whose state is handled on the crash report queue, so tests run or wait
 * there before they check it.
 */
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdlib>

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/mman.h>

#include "Common/Constants/OVUserDefaultsKeys.h"
#include "Common/Logger/CrashReport/CrashReportConfigurator.h"
#include "Common/Logger/CrashReport/CrashReportInstance.h"
#include "Common/Logger/CrashReport/CrashReportLoggerBackend.h"
#include "Common/Logger/CrashReport/CrashReporter.h"
#include "Common/Logger/CrashReport/CrashSignalHandler.h"
#include "Common/Logger/CrashReport/UserDefaultsCrashReportDefaults.h"
#include "LoggerTestSupport.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Exported (the test links with -rdynamic) so that the report can name it.
extern "C" [[gnu::noinline]] void crashOnPurpose()
{
    // A write to a protected page faults for real, unseen by the sanitizers.
    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
}

namespace {
// A loopback receiver of crash reports on a port the system picks.
class Receiver {
public:
    // The handler runs on the server's threads and stores body, key and path under one lock, so
    // the same index in the three lists describes the same request.
    Receiver()
    {
        m_server.Post(R"(/api/(\d+)/store/)", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(m_mutex);
            // Parsing with exceptions switched off turns a malformed body into a discarded value,
            // which a test then sees as a failed comparison, instead of an exception inside the
            // server.
            m_bodies.push_back(nlohmann::json::parse(request.body, nullptr, false));
            m_keys.push_back(request.get_header_value(CrashReporter::kKeyHeader));
            m_paths.push_back(request.path);
            response.status = 200;
        });
        // Binding happens here and not in the thread, so the port is known when the constructor
        // returns and destination() can be used at once.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // The socket is bound and listening: requests wait in its backlog until the loop runs.
    }
    ~Receiver()
    {
        // The thread stays in listen_after_bind until the server is stopped, so joining first
        // would wait forever. The join must finish before the members that the handler uses are
        // destroyed.
        m_server.stop();
        m_thread.join();
    }
    std::string destination(const std::string& project = "42") const
    {
        // The key stands in the user part of the URL and the project is its path; a report for
        // project 42 then arrives at /api/42/store/.
        return "http://testkey@127.0.0.1:" + std::to_string(m_port) + "/" + project;
    }
    // Returns a copy, so a test can poll it while requests are still arriving.
    std::vector<nlohmann::json> bodies()
    {
        std::lock_guard lock(m_mutex);
        return m_bodies;
    }
    std::vector<std::string> keys()
    {
        std::lock_guard lock(m_mutex);
        return m_keys;
    }
    std::vector<std::string> paths()
    {
        std::lock_guard lock(m_mutex);
        return m_paths;
    }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<nlohmann::json> m_bodies;
    std::vector<std::string> m_keys;
    std::vector<std::string> m_paths;
};

// A folder that does not exist gives 0, because the error ends the loop before the first step. A
// result of 0 therefore means no files, whether or not the folder was ever made.
size_t filesIn(const fs::path& folder)
{
    std::error_code ec;
    size_t count = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        ++count;
    return count;
}
}

// Three starts share one database folder: the child crashes and leaves a file, the next reporter
// turns it into an event and sends it, and the last one must find nothing left to send.
TEST(CrashReporter, CrashedChildLeavesAReportThatIsSentOnceAtTheNextStart)
{
    TemporaryFolder folder;
    // The statement runs in a child process, so the crash ends only the child. Nothing set in its
    // memory reaches the parent; what the parent checks below has to come from the files in the
    // folder.
    EXPECT_EXIT(
        {
            CrashReporterOptions options;
            options.databasePath = folder.path();
            options.maxBreadcrumbs = 10;
            options.releaseName = "9.1";
            auto reporter = CrashReporter::start(options);
            reporter->configureScope([](CrashReportScope& scope) { scope.setUser({{"id", "device-1"}}); });
            reporter->addBreadcrumb("before crash");
            crashOnPurpose();
        },
        ::testing::KilledBySignal(SIGSEGV), "");

    fs::path pending = folder.path() / "pending";
    std::vector<fs::path> reports;
    for (auto& entry : fs::directory_iterator(pending))
        reports.push_back(entry.path());
    ASSERT_EQ(reports.size(), 1u);
    // User, release and breadcrumbs were set in the process that died, so they can appear in this
    // event only if the crash file carries them.
    auto event = CrashReporter::eventFromCrashReport(readText(reports[0]));
    ASSERT_TRUE(event);
    ASSERT_EQ(event->exceptions.size(), 1u);
    EXPECT_EQ(event->exceptions[0].type, "SIGSEGV");
    EXPECT_TRUE(event->exceptions[0].value.starts_with("Segmentation fault at address 0x")) << event->exceptions[0].value;
    EXPECT_EQ(event->user["id"], "device-1");
    EXPECT_EQ(event->release, "9.1");
    EXPECT_EQ(event->breadcrumbs, std::vector<std::string>{"before crash"});
    ASSERT_TRUE(event->exceptions[0].thread && event->exceptions[0].thread->stacktrace);
    auto& frames = event->exceptions[0].thread->stacktrace->frames;
    ASSERT_FALSE(frames.empty());
    bool named = std::any_of(frames.begin(), frames.end(),
                             [](auto& frame) { return frame.function && *frame.function == "crashOnPurpose"; });
    EXPECT_TRUE(named);
    EXPECT_EQ(frames.back().function.value_or(""), "crashOnPurpose");  // the crashing frame is last
    // The function belongs to the test program itself and not to a library, so its frame must
    // carry the in-app mark.
    EXPECT_TRUE(frames.back().inApp.value_or(false));

    Receiver receiver;
    CrashReporterOptions options;
    options.databasePath = folder.path();
    options.destination = receiver.destination();
    {
        // This stands for the next program start. It needs the same database folder to find the
        // report, and the inner scope ends the reporter before the folders are counted.
        CrashReporter reporter(options);
        reporter.sendPendingReports();
        reporter.flush();
    }
    ASSERT_TRUE(waitFor([&] { return receiver.bodies().size() == 1; }));
    EXPECT_EQ(receiver.keys()[0], "testkey");
    EXPECT_EQ(receiver.paths()[0], "/api/42/store/");
    EXPECT_EQ(receiver.bodies()[0]["exception"]["values"][0]["type"], "SIGSEGV");
    // The report has to leave both folders: a file left in pending or outbox would be sent again
    // by the next start.
    EXPECT_EQ(filesIn(pending), 0u);
    EXPECT_EQ(filesIn(folder.path() / "outbox"), 0u);

    CrashReporter again(options);  // the next start sends nothing twice
    again.sendPendingReports();
    again.flush();
    EXPECT_EQ(receiver.bodies().size(), 1u);
}

TEST(CrashReporter, HookDropsEventsAndUnsentEventsWaitForTheNextStart)
{
    TemporaryFolder folder;
    CrashReporterOptions options;
    options.databasePath = folder.path();
    options.destination = "http://k@127.0.0.1:1/3";  // nothing listens on port 1
    // Returning nullopt drops the event before it is stored, so of the two events captured below
    // only "keep" leaves a file in the outbox.
    options.beforeSend = [](CrashReportEvent event) -> std::optional<CrashReportEvent> {
        if (event.message == std::optional<std::string>("drop"))
            return std::nullopt;
        return event;
    };
    {
        CrashReporter reporter(options);
        CrashReportEvent dropped;
        dropped.message = "drop";
        reporter.capture(dropped);
        CrashReportEvent kept;
        kept.message = "keep";
        reporter.capture(kept);
        reporter.flush();
    }
    EXPECT_EQ(filesIn(folder.path() / "outbox"), 1u);

    Receiver receiver;
    options.destination = receiver.destination("3");
    // The event was stored while the old destination was set, yet it goes to the receiver: the
    // destination comes from the options of the reporter that sends it.
    CrashReporter reporter(options);
    reporter.sendPendingReports();
    reporter.flush();
    ASSERT_TRUE(waitFor([&] { return receiver.bodies().size() == 1; }));
    EXPECT_EQ(receiver.bodies()[0]["message"], "keep");
    EXPECT_EQ(filesIn(folder.path() / "outbox"), 0u);
    // The first address is refused for its scheme and the second because it has no key before the
    // host.
    EXPECT_FALSE(CrashReportDestination::parse("ftp://k@h/1"));
    EXPECT_FALSE(CrashReportDestination::parse("https://h/1"));
}

namespace {
// Member order matters here. folder comes before the two suites because their initializers call
// openSuite, which needs its path, and instance comes last, so it is destroyed before the clock
// value and the suites it uses.
struct InstanceFixture : ::testing::Test {
    TemporaryFolder folder;
    std::shared_ptr<UserDefaultsCrashReportDefaults> openSuite(const std::string& name)
    {
        auto opened = UserDefaultsCrashReportDefaults::open(name, folder.path());
        // The function returns a value, so a fatal assertion cannot be used here; a failed open
        // marks the test as failed and gives a null pointer.
        EXPECT_TRUE(opened.has_value());
        return opened ? *opened : nullptr;
    }
    // The clock of the instance. It stands still until a test moves it, so time limits can be
    // checked to the second without waiting.
    std::chrono::system_clock::time_point now = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));
    std::shared_ptr<UserDefaultsCrashReportDefaults> standard = openSuite("standard");
    std::shared_ptr<UserDefaultsCrashReportDefaults> group = openSuite("group");
    std::shared_ptr<CrashReportInstance> instance;

    void SetUp() override
    {
        CrashReportEnvironment environment;
        environment.standardDefaults = standard;
        environment.appGroupDefaults = group;
        environment.appVersion = "1.2";
        environment.reportsFolder = folder.path() / "reports";
        environment.processName = "OrvaneConnect";
        environment.processWide = false;
        // The clock function reads the member on each call, so a step such as now += 599s takes
        // effect on an instance that already exists.
        instance = std::make_shared<CrashReportInstance>(environment, [this] { return now; });
    }
    // Applies the configuration on the queue that owns the instance's state and waits for it, so
    // the new rules hold on the very next line of the test.
    void applyOnQueue(const CrashReportConfiguration& configuration)
    {
        CrashReportIPC::crashReportQueue()->sync([&] { instance->apply(configuration); });
    }
    static CrashReportEvent crashEvent(std::string value = "bad access at 0x1F00ab here")
    {
        CrashReportEvent event;
        CrashReportThread thread;
        // Frames run from the outermost to the innermost call. The last one is a library frame, so
        // the innermost in-app function is "inner", which the fingerprint test relies on.
        thread.stacktrace = CrashReportStackTrace{{{std::string("main"), true, {}, {}},
                                                   {std::string("inner"), true, {}, {}},
                                                   {std::string("libcall"), false, {}, {}}}};
        event.exceptions.push_back({"SIGSEGV", std::move(value), thread});
        event.threads = std::vector<CrashReportThread>{thread};
        return event;
    }
    static CrashReportEvent logEvent()
    {
        CrashReportEvent event;
        // The source tag with the value "logging" is what tells a log event from a crash; the
        // other tag shows that unrelated tags are kept.
        event.tags = std::map<std::string, std::string>{{"source", "logging"}, {"other", "x"}};
        event.threads = std::vector<CrashReportThread>{CrashReportThread{}};
        event.debugImages = nlohmann::json::array({{{"code_file", "/bin/x"}}});
        return event;
    }
};
}

TEST_F(InstanceFixture, TimeLimitIsPerKindAndOnlyLeavingEventsMoveIt)
{
    applyOnQueue({"dev", {}, "abc"});
    EXPECT_TRUE(instance->beforeSend(crashEvent()));
    EXPECT_TRUE(instance->beforeSend(logEvent()));  // same second, other kind
    // 599 seconds are too few for a limit of 600. The refused event does not restart the wait, so
    // one more second is enough for the next crash to leave.
    now += 599s;
    EXPECT_FALSE(instance->beforeSend(crashEvent()));
    now += 1s;
    EXPECT_TRUE(instance->beforeSend(crashEvent()));  // 600 s after the first
    // A stored value that is not a date counts as no earlier event, so this crash leaves although
    // no time has passed since the last one.
    standard->setObject(OVUserDefaultsKeys::crashReportLastSentCrashKey, "not a date");
    EXPECT_TRUE(instance->beforeSend(crashEvent()));

    applyOnQueue({"dev", {{"u", "d", 0}}, "abc"});  // a sample rate of 0 keeps nothing
    // Moves well past the time limit, so that only the sample rate can be the reason for the
    // refusal below.
    now += 1h;
    auto before = standard->objectForKey(OVUserDefaultsKeys::crashReportLastSentCrashKey);
    EXPECT_FALSE(instance->beforeSend(crashEvent()));
    // The stored time must not change for an event that sampling dropped; otherwise a dropped
    // crash would hold back the next one.
    EXPECT_EQ(standard->objectForKey(OVUserDefaultsKeys::crashReportLastSentCrashKey), before);
}

TEST_F(InstanceFixture, FingerprintsCrashesAndTrimsLogEvents)
{
    applyOnQueue({"dev", {}, "abc"});
    auto crash = instance->beforeSend(crashEvent());
    ASSERT_TRUE(crash && crash->fingerprint);
    // The parts are process name, exception type, text and innermost in-app function. The address
    // 0x1F00ab is cut out of the text, which leaves two spaces, so the same crash at another
    // address gets the same fingerprint.
    EXPECT_EQ(*crash->fingerprint, (std::vector<std::string>{"OrvaneConnect", "SIGSEGV", "bad access at  here", "inner"}));

    CrashReportEvent event = crashEvent();
    for (auto& frame : event.exceptions[0].thread->stacktrace->frames)
        frame.inApp = false;
    CrashReportInstance::setFingerprint(event, event.exceptions[0], "p");
    // With no in-app frame left there is no function to add, so the fingerprint has three parts
    // instead of four.
    EXPECT_EQ(event.fingerprint->size(), 3u);
    event.exceptions[0].thread->stacktrace->frames.back().inApp.reset();  // no flag counts as in-app
    CrashReportInstance::setFingerprint(event, event.exceptions[0], "p");
    EXPECT_EQ(event.fingerprint->back(), "libcall");

    auto log = instance->beforeSend(logEvent());
    ASSERT_TRUE(log);
    // A log event loses its threads and debug images, and its source tag is removed once it has
    // served to recognise the event.
    EXPECT_FALSE(log->threads);
    EXPECT_FALSE(log->debugImages);
    EXPECT_EQ(*log->tags, (std::map<std::string, std::string>{{"other", "x"}}));
}

TEST_F(InstanceFixture, StartsOnTheFirstPublishedConfigurationAndSetsScope)
{
    CrashReportIPC::crashReportQueue()->sync([&] { instance->subscribe(); });
    EXPECT_FALSE(instance->isStarted());  // nothing stored yet

    // The application's configurator writes through another handle on the same suite file, as another
    // process would: the instance learns of it through the file watch.
    struct Accounts : CrashReportAccountsSource {
        std::vector<CrashReportAccountSummary> uniqueAccounts() override
        {
            // The second account has a domain made only of dots and, below, no sample rate, so it
            // covers the fallback of both values.
            return {{"ann", "corp.example.com"}, {"bob", "..."}};
        }
        std::optional<double> crashReportSampleRateFor(const CrashReportAccountSummary& account) override
        {
            return account.username == "ann" ? std::optional<double>(0.5) : std::nullopt;
        }
    };
    auto writer = openSuite("group");
    CrashReportConfigurator configurator(std::make_shared<Accounts>(), writer, "device-9", "rev1");
    configurator.listenersDispatcherDidFireEvent(CrashReportConfiguratorEvent::driveAdded);  // before start: ignored
    // An empty task run with sync works as a barrier: the queue is serial, so whatever was queued
    // before it has finished by the time it returns.
    CrashReportIPC::crashReportQueue()->sync([] {});
    EXPECT_FALSE(writer->objectForKey(OVUserDefaultsKeys::crashReportConfigurationKey));
    configurator.start();

    // The file watch reports the change at some later moment, so the test polls. It reads
    // isStarted on the queue, where the instance changes its state.
    ASSERT_TRUE(waitFor([&] {
        bool started = false;
        CrashReportIPC::crashReportQueue()->sync([&] { started = instance->isStarted(); });
        return started;
    }));
    auto configuration = instance->configuration();
    EXPECT_EQ(configuration.deviceID, "device-9");
    // "corp.example.com" is shortened to "corp", while "..." has no label to take and stays as it
    // is. The missing rate is stored as 0, which makes the minimum over both accounts 0 as well.
    EXPECT_EQ(configuration.accounts, (std::vector<CrashReportAccount>{{"ann", "corp", 0.5}, {"bob", "...", 0}}));
    EXPECT_EQ(configuration.minimumSampleRate(), 0);
    auto scope = instance->reporter()->scope();
    EXPECT_EQ(scope.user["id"], "device-9");
    EXPECT_EQ(scope.contexts["accounts"]["Accounts"], nlohmann::json({"ann@corp", "bob@..."}));
    EXPECT_EQ(scope.contexts["app extras"]["commitSHA"], "rev1");
    EXPECT_EQ(instance->reporter()->options().dist, "777");
    EXPECT_EQ(instance->reporter()->options().maxBreadcrumbs, 0u);
}

TEST(CrashReportConfigurator, DomainAndStoredFormRules)
{
    // The result is the first label that is not empty: ".x.y" skips its leading dot and gives "x".
    // A text without any such label is returned unchanged.
    EXPECT_EQ(CrashReportConfigurator::domainFrom("a.b.c"), "a");
    EXPECT_EQ(CrashReportConfigurator::domainFrom("nodot"), "nodot");
    EXPECT_EQ(CrashReportConfigurator::domainFrom(""), "");
    EXPECT_EQ(CrashReportConfigurator::domainFrom("..."), "...");
    EXPECT_EQ(CrashReportConfigurator::domainFrom(".x.y"), "x");
    CrashReportConfiguration configuration{"d", {{"u", "x", 0.25}}, "r"};
    EXPECT_EQ(CrashReportConfiguration::fromDictionary(configuration.toDictionary()), configuration);
    auto withoutRevision = configuration.toDictionary();
    withoutRevision.erase("gitRevision");
    // A dictionary without its revision is refused as a whole; no partly filled configuration
    // comes back.
    EXPECT_FALSE(CrashReportConfiguration::fromDictionary(withoutRevision));
    // With no accounts the minimum is 1, so everything is kept. That is why the time limit test
    // can apply a configuration without accounts and still see its events leave.
    EXPECT_EQ(CrashReportConfiguration{}.minimumSampleRate(), 1);
}

TEST(CrashReportConfigurator, WritesOnlyWhenTheConfigurationChanges)
{
    // Passes each call on to a real suite and counts the writes on the way. The counter is atomic
    // because the writes can come from the crash report queue while the test reads on its own
    // thread.
    struct CountingDefaults : CrashReportDefaults {
        explicit CountingDefaults(std::shared_ptr<CrashReportDefaults> inner) : stored(std::move(inner)) {}
        std::optional<nlohmann::json> objectForKey(const std::string& key) override { return stored->objectForKey(key); }
        void setObject(const std::string& key, const nlohmann::json& value) override
        {
            ++writes;
            stored->setObject(key, value);
        }
        void removeObjectForKey(const std::string& key) override { stored->removeObjectForKey(key); }
        std::shared_ptr<void> observe(const std::string& key, Observer observer) override
        {
            return stored->observe(key, std::move(observer));
        }
        std::shared_ptr<CrashReportDefaults> stored;
        std::atomic<int> writes{0};
    };
    struct NoAccounts : CrashReportAccountsSource {
        std::vector<CrashReportAccountSummary> uniqueAccounts() override { return {}; }
        std::optional<double> crashReportSampleRateFor(const CrashReportAccountSummary&) override { return 1.0; }
    };
    TemporaryFolder folder;
    auto defaults = std::make_shared<CountingDefaults>(*UserDefaultsCrashReportDefaults::open("group", folder.path()));
    CrashReportConfigurator configurator(std::make_shared<NoAccounts>(), defaults, "dev", "rev");
    configurator.start();
    configurator.listenersDispatcherDidFireEvent(CrashReportConfiguratorEvent::cloudConfigurationUpdated);
    configurator.listenersDispatcherDidFireEvent(CrashReportConfiguratorEvent::other);
    CrashReportIPC::crashReportQueue()->sync([] {});
    // The start writes once. The cloud update computes the same configuration again and finds it
    // already stored, so the count stays at 1.
    EXPECT_EQ(defaults->writes.load(), 1);
    // A restart (a new handle on the suite file) computes the same configuration: nothing is written.
    auto reopened = std::make_shared<CountingDefaults>(*UserDefaultsCrashReportDefaults::open("group", folder.path()));
    CrashReportConfigurator restarted(std::make_shared<NoAccounts>(), reopened, "dev", "rev");
    restarted.start();
    CrashReportIPC::crashReportQueue()->sync([] {});
    EXPECT_EQ(reopened->writes.load(), 0);
}

// Checks the stored form itself, since other processes read this dictionary from the suite file
// without sharing memory with the writer.
TEST(CrashReportConfigurator, PublishesADictionaryInTheSharedSuite)
{
    struct OneAccount : CrashReportAccountsSource {
        std::vector<CrashReportAccountSummary> uniqueAccounts() override { return {{"ann", "corp.example.com"}}; }
        std::optional<double> crashReportSampleRateFor(const CrashReportAccountSummary&) override { return 1.0; }
    };
    TemporaryFolder folder;
    auto suite = UserDefaults::create("group.com.orvane.Orvane-Drive", folder.path());
    ASSERT_TRUE(suite.has_value());
    CrashReportConfigurator configurator(std::make_shared<OneAccount>(), UserDefaultsCrashReportDefaults::create(*suite),
                                         "device-1", "rev");
    configurator.start();
    CrashReportIPC::crashReportQueue()->sync([] {});

    // Read back from the suite's property-list file by another handle, as the daemons do.
    auto reader = UserDefaults::create("group.com.orvane.Orvane-Drive", folder.path());
    ASSERT_TRUE(reader.has_value());
    EXPECT_EQ((*reader)->filePath(), folder.path() / "group.com.orvane.Orvane-Drive.plist");
    auto stored = (*reader)->dictionaryForKey(OVUserDefaultsKeys::crashReportConfigurationKey);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, (nlohmann::json{{"deviceID", "device-1"},
                                       {"accounts", {{{"username", "ann"}, {"domain", "corp"}, {"sampleRate", 1.0}}}},
                                       {"gitRevision", "rev"}}));
    // The JSON library treats 1 and 1.0 as equal, so the comparison above would also pass for an
    // integer. This line checks that the rate is still a floating-point number after its way
    // through the property list.
    EXPECT_TRUE((*stored)["accounts"][0]["sampleRate"].is_number_float());

    // Writing no configuration removes the key; a dictionary that lacks a key reads as none.
    CrashReportIPC ipc(UserDefaultsCrashReportDefaults::create(*reader));
    ASSERT_TRUE(ipc.configuration().has_value());
    // This dictionary has no gitRevision, so it has to read as no configuration at all.
    ASSERT_TRUE((*reader)->setObject(OVUserDefaultsKeys::crashReportConfigurationKey, {{"deviceID", "d"}, {"accounts", nlohmann::json::array()}}));
    EXPECT_FALSE(ipc.configuration().has_value());
    ipc.setConfiguration(std::nullopt);
    // The removal was made through the reader's handle and is checked through the first one, which
    // shows that both handles see the same stored state.
    EXPECT_TRUE((*suite)->objectForKey(OVUserDefaultsKeys::crashReportConfigurationKey).is_null());
}

TEST(CrashReportInstance, SimulateCrashNotificationCrashesTheProcess)
{
    // Both conditions are checked before the child starts, so an environment that cannot deliver
    // the request skips the test instead of failing it after the wait.
    if (!CrashReportIPC::acceptsSimulatedCrash())
        GTEST_SKIP() << "release builds ignore the request";
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no D-Bus session bus";
    TemporaryFolder folder;
    // The child waits up to 20 seconds for the request to crash it. If nothing arrives it exits
    // with code 0, which does not match the expected signal, so a lost notification fails the test
    // instead of hanging it.
    EXPECT_EXIT(
        {
            std::signal(SIGSEGV, SIG_DFL);  // the request raises SIGSEGV; let it end the process plainly
            CrashReportEnvironment environment;
            environment.standardDefaults = *UserDefaultsCrashReportDefaults::open("standard", folder.path());
            environment.appGroupDefaults = *UserDefaultsCrashReportDefaults::open("group", folder.path());
            environment.reportsFolder = folder.path() / "reports";
            environment.processWide = false;
            environment.notificationCenter = DistributedNotificationCenter::create();
            auto instance = std::make_shared<CrashReportInstance>(environment);
            CrashReportIPC::crashReportQueue()->sync([&] { instance->subscribe(); });
            // The command-line tool posts the request from its own connection.
            DistributedNotificationCenter::create()->postNotificationName(CrashReportIPC::simulateCrashNotificationName());
            std::mutex mutex;
            std::condition_variable never;
            std::unique_lock lock(mutex);
            never.wait_for(lock, 20s);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
}

TEST(CrashReportLoggerBackend, ReportsErrorsAsLogEventsWithSourceLocation)
{
    TemporaryFolder folder;
    std::mutex mutex;
    std::vector<CrashReportEvent> seen;
    CrashReporterOptions options;
    options.databasePath = folder.path();
    // Uses the hook as a probe: it keeps a copy of each event and then drops it, so nothing has to
    // be sent and no destination is set.
    options.beforeSend = [&](CrashReportEvent event) -> std::optional<CrashReportEvent> {
        std::lock_guard lock(mutex);
        seen.push_back(event);
        return std::nullopt;
    };
    auto reporter = std::make_shared<CrashReporter>(options);
    CrashReportLoggerBackend backend(reporter);
    // Levels count downwards in severity: 300 is a warning and gives no event, 200 gives an error
    // and 100 a fatal one. Three calls therefore leave two events.
    backend.logMessage("warned", 300, nullptr, "/a/b/File.cpp", "fn()", 7);
    backend.logMessage("failed", 200, {{"error", "x"}}, "/a/b/File.cpp", "fn()", 8);
    backend.logMessage("fatal", 100, nullptr, "/a/b/File.cpp", "fn()", 9);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].severity, CrashReportSeverity::error);
    EXPECT_EQ(seen[1].severity, CrashReportSeverity::fatal);
    EXPECT_EQ(seen[0].message, std::optional<std::string>("failed"));
    EXPECT_EQ(seen[0].context["Source Location"],
              (nlohmann::json{{"filename", "File.cpp"}, {"line", 8}, {"function", "fn()"}}));
    EXPECT_EQ(seen[0].context["Log Metadata"], (nlohmann::json{{"error", "x"}}));
    // The fingerprint is built from the place of the log call and not from its text, so messages
    // that vary at one line still fall into one group. The line number is stored as text.
    EXPECT_EQ(*seen[0].fingerprint, (std::vector<std::string>{"File.cpp", "fn()", "8"}));
    EXPECT_EQ(seen[0].tags->at("source"), "logging");
}

// The process's client, started as a program starts it: on the first published configuration its
// reporter becomes the process's (the logger backends report through it); only a client that catches
// the process's crashes leaves a report of one. The file manager's module catches none.
class ProcessClient : public ::testing::TestWithParam<CrashReporter::CrashHandlers> {};
// GoogleTest finds this function by argument lookup and uses it to show the parameter in its
// output as a word.
void PrintTo(CrashReporter::CrashHandlers handlers, std::ostream* stream)
{
    *stream << (handlers == CrashReporter::CrashHandlers::install ? "install" : "none");
}

TEST_P(ProcessClient, ReportsLogErrorsAndCatchesCrashesOnlyWhenAsked)
{
    const bool catchesCrashes = GetParam() == CrashReporter::CrashHandlers::install;
    TemporaryFolder folder;
    // The child's destination does not answer (nothing listens on port 1): what it reports waits in its
    // outbox, and the next start sends it. No thread runs here before the child is forked.
    auto child = [&] {
        CrashReportEnvironment environment;
        environment.standardDefaults = *UserDefaultsCrashReportDefaults::open("standard", folder.path());
        // The destination is read from the standard defaults when the client starts, so it has to
        // be stored before CrashReportInstance::start.
        environment.standardDefaults->setObject(CrashReportInstance::kReportingEndpointKey, "http://k@127.0.0.1:1/9");
        environment.appGroupDefaults = *UserDefaultsCrashReportDefaults::open("group", folder.path());
        environment.reportsFolder = folder.path() / "reports";
        environment.processName = "Program";
        environment.crashHandlers = GetParam();
        CrashReportInstance::start(environment);
        // Nothing before the application published a configuration.
        CrashReportIPC::crashReportQueue()->sync([] {});
        // Each check in the child has its own exit code: 2 for a reporter that exists too early, 3
        // for one that never became ready, and 4 for the wrong handler state. The code in the
        // failure message thus tells which step went wrong.
        if (CrashReporter::current())
            std::_Exit(2);
        CrashReportIPC(environment.appGroupDefaults).setConfiguration(CrashReportConfiguration{"device-9", {}, "abc"});
        // Started, and its scope set from the configuration.
        if (!waitFor([] {
                // The reporter can be visible before its scope is filled, so the wait also asks
                // for the user id. Without that, the log event below could be sent without its
                // device.
                auto reporter = CrashReporter::current();
                return reporter && reporter->scope().user.contains("id");
            }))
            std::_Exit(3);
        if (CrashSignalHandler::isInstalled() != catchesCrashes)
            std::_Exit(4);
        CrashReportLoggerBackend().logMessage("module failed", 200, {{"error", "x"}}, __FILE__, "child", __LINE__);
        // Must come before the crash or _Exit, since neither runs destructors; the flush is what
        // gets the log event into the outbox in time.
        CrashReporter::current()->flush();
        if (catchesCrashes)
            crashOnPurpose();
        std::_Exit(0);
    };
    // The call stands inside EXPECT_EXIT, so the lambda runs in the forked child; the parent only
    // evaluates how that child ended.
    if (catchesCrashes)
        EXPECT_EXIT(child(), ::testing::KilledBySignal(SIGSEGV), "");
    else
        EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
    // Without handlers nothing makes the pending folder necessary, and filesIn answers 0 for a
    // folder that is absent as well as for an empty one.
    EXPECT_EQ(filesIn(folder.path() / "reports" / "pending"), catchesCrashes ? 1u : 0u);

    Receiver receiver;
    CrashReporterOptions options;
    options.databasePath = folder.path() / "reports";
    options.destination = receiver.destination("9");
    {
        CrashReporter next(options);
        next.sendPendingReports();
        next.flush();
    }
    auto bodies = receiver.bodies();
    // The log event arrives in both cases and the crash only when handlers were installed, which
    // gives 2 or 1. The order of the two is not assumed: each is looked up by a key that it alone
    // carries.
    ASSERT_EQ(bodies.size(), catchesCrashes ? 2u : 1u);
    auto logEvent = std::find_if(bodies.begin(), bodies.end(), [](auto& body) { return body.contains("message"); });
    ASSERT_NE(logEvent, bodies.end());
    EXPECT_EQ((*logEvent)["message"], "module failed");
    EXPECT_EQ((*logEvent)["user"]["id"], "device-9");
    auto crash = std::find_if(bodies.begin(), bodies.end(), [](auto& body) { return body.contains("exception"); });
    EXPECT_EQ(crash != bodies.end(), catchesCrashes);
    if (crash != bodies.end()) {
        EXPECT_EQ((*crash)["exception"]["values"][0]["type"], "SIGSEGV");
        EXPECT_EQ((*crash)["user"]["id"], "device-9");
    }
}

INSTANTIATE_TEST_SUITE_P(CrashReportInstance, ProcessClient,
                         ::testing::Values(CrashReporter::CrashHandlers::install, CrashReporter::CrashHandlers::none),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must differ from each other.
                             return info.param == CrashReporter::CrashHandlers::install ? "CatchesCrashes" : "InsideAnotherProgram";
                         });

// The handlers are installed on whichever thread starts the reporter (a queue's thread, which may end
// later): a stack that thread already runs its signals on stays its own, since its owner frees it when
// the thread ends (the address sanitizer failed there on ours and ended the process).
TEST(CrashSignalHandler, InstallKeepsTheAlternateStackTheThreadAlreadyHas)
{
    TemporaryFolder folder;
    // Handlers stay installed for the whole process, so this runs in a child to keep them away
    // from the other tests.
    EXPECT_EXIT(
        {
            int code = 1;
            std::thread installer([&] {
                // An alternate signal stack belongs to a single thread, so setting it, installing
                // the handlers and reading it back all have to happen on this same thread.
                constexpr size_t kSize = 128 * 1024;
                void* own = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                stack_t alternate{};
                alternate.ss_sp = own;
                alternate.ss_size = kSize;
                // Leaves code at 1, so a stack that could not be set up is told apart from a
                // result of 3, which means that the handlers are not installed or that the stack
                // was replaced.
                if (own == MAP_FAILED || ::sigaltstack(&alternate, nullptr) != 0)
                    return;
                CrashSignalHandler::install(folder.path() / "pending", 0);
                stack_t after{};
                ::sigaltstack(nullptr, &after);
                code = CrashSignalHandler::isInstalled() && after.ss_sp == own ? 0 : 3;
                // The thread's own stack is left in place when the thread ends.
            });
            installer.join();
            std::_Exit(code);
        },
        ::testing::ExitedWithCode(0), "");
}
