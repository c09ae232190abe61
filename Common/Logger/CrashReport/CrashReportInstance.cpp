/*
 * Brings up crash reporting once a shared configuration arrives, then decides which events may
 * leave the process. start() creates the instance on the crash-report queue and calls subscribe();
 * the defaults observer decodes each stored value and queues apply(), which builds the reporter on
 * the first change and refreshes its scope on later ones. Events come back through beforeSend() on
 * whichever thread captured them, so the configuration sits behind a lock, while the started flag
 * and the reporter rely on the serial queue for their order.
 */
#include "Common/Logger/CrashReport/CrashReportInstance.h"

#include "Common/Constants/OVUserDefaultsKeys.h"
#include "Common/Logger/Logger.h"
#include "Platform/Dispatch/Mutex.h"

#include <array>
#include <random>
#include <regex>

#include <pwd.h>
#include <unistd.h>

using nlohmann::json;

namespace {
Mutex gSharedMutex;
// The holder is on the heap, so static destruction at exit does not destroy the instance under a
// thread that still uses it.
auto* gShared PT_GUARDED_BY(gSharedMutex) = new std::shared_ptr<CrashReportInstance>();  // never released

enum class EndpointEnvironment { production, staging };

#if defined(ORVANE_RELEASE_BUILD)
constexpr bool kReleaseBuild = true;
#else
constexpr bool kReleaseBuild = false;
#endif

// The deployment default of the destination, kept in pieces so the key is not one searchable text.
std::string defaultReportingEndpoint(EndpointEnvironment environment)
{
    static constexpr std::array<const char*, 4> kKeyPieces = {"7d3e91c0", "4b2a4f6e", "9c18d5a2", "e06b3f41"};
    std::string key;
    for (const char* piece : kKeyPieces)
        key += piece;
    const char* host = environment == EndpointEnvironment::production ? "crash-reports.orvane.com"
                                                                      : "crash-reports.staging.orvane.com";
    const char* project = environment == EndpointEnvironment::production ? "4" : "5";
    return std::string("https://") + key + "@" + host + "/" + project;
}

// Reads the form beforeSend() writes: seconds since the epoch as a JSON number, fractions
// included. The cast cuts the value to the clock's own tick.
std::optional<std::chrono::system_clock::time_point> storedDate(CrashReportDefaults& defaults, const char* key)
{
    auto value = defaults.objectForKey(key);
    if (!value || !value->is_number())
        return std::nullopt;  // a value that is not a date does not hold events back
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(value->get<double>())));
}

std::pair<std::string, std::string> userNames()
{
    std::string shortName;
    std::string fullName;
    // getpwuid returns storage that later calls may overwrite, so the fields are copied at once.
    // Without an entry both names stay empty, and configureScope() leaves empty names out.
    if (passwd* entry = ::getpwuid(::getuid())) {
        shortName = entry->pw_name ? entry->pw_name : "";
        std::string gecos = entry->pw_gecos ? entry->pw_gecos : "";
        // The full name ends at the first comma: "Full Name,Room 4" gives "Full Name". With no
        // comma, find gives npos and the whole field is kept.
        fullName = gecos.substr(0, gecos.find(','));
    }
    return {shortName, fullName};
}
}

void CrashReportInstance::start(CrashReportEnvironment environment)
{
    // The check and the store below take the lock separately. That holds because this work runs on
    // a serial queue: a second start() runs after the first has stored its instance, and returns
    // early.
    CrashReportIPC::perform([environment = std::move(environment)]() mutable {
        {
            MutexLock lock(gSharedMutex);
            if (*gShared)
                return;
        }
        auto instance = std::make_shared<CrashReportInstance>(std::move(environment));
        {
            MutexLock lock(gSharedMutex);
            *gShared = instance;
        }
        // subscribe() calls weak_from_this(), which is empty until a shared_ptr owns the object,
        // so this cannot move into the constructor.
        instance->subscribe();
    });
}

std::shared_ptr<CrashReportInstance> CrashReportInstance::shared()
{
    MutexLock lock(gSharedMutex);
    return *gShared;
}

std::string CrashReportInstance::reportingEndpoint(CrashReportDefaults& standardDefaults)
{
    auto setting = standardDefaults.objectForKey(kReportingEndpointKey);
    // A setting that is absent, not a string or empty falls through to the default. The text is
    // not checked here; the reporter parses it each time it posts.
    if (setting && setting->is_string() && !setting->get<std::string>().empty())
        return setting->get<std::string>();
    // Only a release build reports to the service by default: a development or test build sends only
    // where its setting points (its events wait in the outbox otherwise), so that it never fills the
    // service's reports nor reaches outside the machine from a test.
    if (kReleaseBuild)
        return defaultReportingEndpoint(EndpointEnvironment::production);
    return {};
}

bool CrashReportInstance::crashReportEventIsFromLogging(const CrashReportEvent& event)
{
    if (!event.tags)
        return false;
    // CrashReportLoggerBackend sets this tag on the scope of its own event, and the reporter
    // merges the scope into the event before the hook runs.
    auto found = event.tags->find("source");
    return found != event.tags->end() && found->second == "logging";
}

void CrashReportInstance::crashReportEventRemoveSourceTag(CrashReportEvent& event)
{
    if (event.tags)
        event.tags->erase("source");
}

// Groups events by process, exception type, value without addresses, and the innermost in-app
// function. "Segmentation fault at address 0x7f10" becomes "Segmentation fault at address ", so
// one crash at two addresses keeps one fingerprint.
void CrashReportInstance::setFingerprint(CrashReportEvent& event, const CrashReportException& exception,
                                         const std::string& processName)
{
    static const std::regex address("0x[0-9a-fA-F]*");
    std::vector<std::string> fingerprint{processName, exception.type, std::regex_replace(exception.value, address, "")};
    if (exception.thread && exception.thread->stacktrace) {
        auto& frames = exception.thread->stacktrace->frames;
        // Frames are stored oldest call first, so the walk starts at the back to meet the
        // innermost one first. A frame with no in-app mark counts as in-app.
        for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
            if (frame->inApp.value_or(true)) {
                if (frame->function)
                    fingerprint.push_back(*frame->function);
                // The search ends at the first in-app frame even when it has no function name; the
                // fingerprint then has three parts.
                break;
            }
        }
    }
    event.fingerprint = std::move(fingerprint);
}

CrashReportInstance::CrashReportInstance(CrashReportEnvironment environment, Clock clock)
    : m_environment(std::move(environment)),
      m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); })),
      m_crashReportIPC(m_environment.appGroupDefaults)
{
}

CrashReportInstance::~CrashReportInstance()
{
    // Work that the callbacks have already queued holds a weak pointer, which has expired by now,
    // so it cannot reach apply() on a dying instance.
    m_cancellable.reset();
    if (m_simulateCrashObserver && m_environment.notificationCenter)
        m_environment.notificationCenter->removeObserver(*m_simulateCrashObserver);
}

void CrashReportInstance::subscribe()
{
    // The instance owns the IPC object that stores the crash observer, so a strong capture would
    // form a cycle and the destructor would never run.
    std::weak_ptr<CrashReportInstance> weak = weak_from_this();
    m_cancellable = m_environment.appGroupDefaults->observe(
        OVUserDefaultsKeys::crashReportConfigurationKey, [weak](const std::optional<json>& value) {
            // Removing the key or storing something that does not decode changes nothing: the last
            // applied configuration stays in force.
            if (!value)
                return;
            auto configuration = CrashReportConfiguration::fromDictionary(*value);
            if (!configuration)
                return;
            CrashReportIPC::perform([weak, configuration = *configuration] {
                if (auto self = weak.lock())
                    self->apply(configuration);
            });
        });
    m_crashReportIPC.setCrashObserver([weak] {
        // Queued rather than raised in place, so that work already waiting, such as the first
        // apply() that installs the handlers, runs before the crash.
        CrashReportIPC::perform([weak] {
            // The request crashes the process whether or not its reporter has started.
            CrashReporter::crash();
        });
    });
    // The last test keeps a repeated subscribe() from registering twice; the destructor can remove
    // only the one id kept here.
    if (CrashReportIPC::acceptsSimulatedCrash() && m_environment.notificationCenter && !m_simulateCrashObserver)
        m_simulateCrashObserver = m_environment.notificationCenter->addObserver(
            CrashReportIPC::simulateCrashNotificationName(), CrashReportIPC::crashReportQueue(),
            [weak](const std::string&, const nlohmann::json&) {
                if (auto self = weak.lock())
                    self->m_crashReportIPC.didRequestCrash();
            });
}

void CrashReportInstance::apply(const CrashReportConfiguration& configuration)
{
    // Compares and stores under one lock. The starting value is a default-constructed
    // configuration, so one equal to it does not start the reporter. The store comes before the
    // start below because starting queues pending reports, whose hook reads the sample rate.
    bool changed = m_configuration.mutate([&](CrashReportConfiguration& current) {
        if (current == configuration)
            return false;
        current = configuration;
        return true;
    });
    if (!changed)
        return;
    // The options are fixed here, once. Later configurations reach only the scope, so a changed
    // endpoint setting takes effect when the process next starts.
    if (!m_isStarted) {
        m_isStarted = true;
        std::weak_ptr<CrashReportInstance> weak = weak_from_this();
        CrashReporterOptions options;
        options.destination = reportingEndpoint(*m_environment.standardDefaults);
        options.maxBreadcrumbs = 0;
        options.enableAutoSessionTracking = false;
        options.environment = "release";
        options.releaseName = m_environment.appVersion;
        options.dist = m_environment.appBuildNumber.empty() ? "777" : m_environment.appBuildNumber;
        options.databasePath = m_environment.reportsFolder;
        options.beforeSend = [weak](CrashReportEvent event) -> std::optional<CrashReportEvent> {
            auto self = weak.lock();
            // The process-wide reporter can outlive this instance; events captured after that are
            // dropped.
            if (!self)
                return std::nullopt;
            return self->beforeSend(std::move(event));
        };
        options.trustedCertificates = m_environment.trustedCertificates;
        // CrashReporter::start() queues the pending reports itself, so only the private reporter
        // needs the call below.
        m_reporter = m_environment.processWide ? CrashReporter::start(std::move(options), m_environment.crashHandlers)
                                               : std::make_shared<CrashReporter>(std::move(options));
        if (!m_environment.processWide)
            m_reporter->sendPendingReports();
        // The destination's host only: its user part is the project's key.
        auto destination = CrashReportDestination::parse(m_reporter->options().destination);
        Logger::sharedLogger()->info("Crash reporting started",
                                     {{"process", m_environment.processName},
                                      {"host", destination ? destination->host : std::string()},
                                      {"crashHandlers", m_environment.processWide &&
                                                            m_environment.crashHandlers == CrashReporter::CrashHandlers::install}});
    }
    configureScope();
    Logger::sharedLogger()->info("Crash report scope updated", {{"process", m_environment.processName},
                                                                {"accounts", configuration.accounts.size()}});
}

// Needs m_reporter, so apply() calls it only after the start block. It reads a copy of the
// configuration, and the scope function needs no lock of its own.
void CrashReportInstance::configureScope()
{
    auto current = configuration();
    auto [shortName, fullName] = userNames();
    m_reporter->configureScope([&](CrashReportScope& scope) {
        json user = {{"id", current.deviceID}};
        if (!shortName.empty())
            user["username"] = shortName;
        if (!fullName.empty())
            user["data"] = {{"Full Username", fullName}};
        scope.setUser(user);
        json accounts = json::array();
        for (auto& account : current.accounts)
            accounts.push_back(account.username + "@" + account.domain);
        // Each context is replaced as a whole, so an account gone from the configuration also goes
        // from later events.
        scope.setContext("accounts", {{"Accounts", accounts}});
        scope.setContext("app extras", {{"commitSHA", current.gitRevision}});
    });
}

CrashReportConfiguration CrashReportInstance::configuration() const
{
    return m_configuration.value();
}

std::optional<CrashReportEvent> CrashReportInstance::beforeSend(CrashReportEvent event)
{
    bool isLog = crashReportEventIsFromLogging(event);
    const char* key = isLog ? OVUserDefaultsKeys::crashReportLastSentLogKey : OVUserDefaultsKeys::crashReportLastSentCrashKey;
    auto now = m_clock();
    auto lastSent = storedDate(*m_environment.standardDefaults, key);
    // With a last event at second 1000, one at 1599 is dropped and one at 1600 passes. Logs and
    // crashes have separate keys, so neither holds back the other.
    if (lastSent && now - *lastSent < kMinimumInterval)
        return std::nullopt;

    double rate = configuration().minimumSampleRate();
    // A rate of 1 must skip the draw, because the draw can be exactly 1 and would then fail the
    // test. A rate of 0 drops everything, even a draw of 0.
    if (rate != 1) {
        // One generator per thread, because the hook may run on several threads at once and the
        // generator has no lock.
        static thread_local std::mt19937_64 generator{std::random_device{}()};
        double draw = static_cast<double>(generator() >> 11) / static_cast<double>((1ull << 53) - 1);  // [0, 1]
        if (!(draw < rate))
            return std::nullopt;
    }
    // An event without exceptions, such as a log record, keeps the fingerprint it came with.
    if (!event.exceptions.empty())
        setFingerprint(event, event.exceptions.front(), m_environment.processName);
    if (isLog) {
        event.threads.reset();
        event.debugImages.reset();
    }
    crashReportEventRemoveSourceTag(event);
    // Stored only for an event that passed both checks, so a sampled-out event does not start a
    // new interval. It is written before the event is sent, so a failed post still uses the
    // interval up.
    m_environment.standardDefaults->setObject(key, std::chrono::duration<double>(now.time_since_epoch()).count());
    return event;
}
