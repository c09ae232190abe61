/*
 * Schedules a one-time delayed setup that builds the feed checker, connects it to the version
 * updater and then serves as the checker's delegate. The timer armed in create runs setupUpdater,
 * which configures the checker and starts the first check. From then on the checker calls back for
 * consent and version comparisons, and each outcome goes to the log and the version updater, with
 * a notification only for a newer version. detectVersionChange stands apart from that path: it
 * compares the stored version with the running one. The mutex guards the delegate, the checker and
 * the timer state, and is released before collaborators are called.
 */
#include "App/Updates/OVAutoUpdater.h"

#include <cstdlib>
#include <ctime>

#include "App/URLEvents/AddonURLSchemeHandler.h"
#include "Common/Constants/OVUserNotificationCenterConstants.h"
#include "Common/Logger/Logger.h"
#include "Components/SettingsStorage/OVSettings.h"
#include "Components/Strings/PositionalFormatter.h"
#include "Modules/Networking/URLLoading/URLError.h"
#include "Platform/Localization/LocalizedStrings.h"

namespace {

// The version updater's engine: a check asked for by the user goes to the checker.
class CheckerEngine final : public OVVersionUpdaterEngine {
public:
    explicit CheckerEngine(std::weak_ptr<UpdateFeedChecker> checker) : m_checker(std::move(checker)) {}
    void checkUpdates() override
    {
        // The weak reference keeps an engine still held by the version updater from prolonging the
        // checker's life; once the checker is gone, a request does nothing.
        if (auto checker = m_checker.lock())
            checker->checkForUpdates();
    }

private:
    const std::weak_ptr<UpdateFeedChecker> m_checker;
};

std::string dateText(const std::optional<std::chrono::system_clock::time_point>& date)
{
    // A checker that has not reached the feed yet has no date, which the log shows as an empty
    // text.
    if (!date)
        return "";
    std::time_t seconds = std::chrono::system_clock::to_time_t(*date);
    std::tm parts{};
    ::gmtime_r(&seconds, &parts);
    // A four-digit year gives 20 characters plus the terminator, 21 of these 32. The literal Z in
    // the format is right because gmtime_r fills the parts in UTC.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// Whether the error, or the error it wraps, comes from the network.
bool isNetworkError(const Error& error)
{
    if (error.domain == URLError::kDomain)
        return true;
    // A wrapping error carries the network error in userInfo under the network domain as key, so
    // looking at the outer domain alone would miss it.
    return error.userInfo.is_object() && error.userInfo.contains(URLError::kDomain);
}

}  // namespace

std::shared_ptr<OVAutoUpdater> OVAutoUpdater::create(Dependencies dependencies)
{
    // The constructor is private, so make_shared cannot reach it. Shared ownership must exist
    // before setupUpdater runs, because that hands weak_from_this() to the checker.
    auto updater = std::shared_ptr<OVAutoUpdater>(new OVAutoUpdater(std::move(dependencies)));
    // The updater owns the timer and the timer owns its handler, so a strong capture would be a
    // cycle that keeps the updater alive until the timer is released.
    std::weak_ptr<OVAutoUpdater> weakUpdater = updater;
    auto queue = updater->m_dependencies.queue ? updater->m_dependencies.queue : DispatchQueue::main();
    auto timer = DispatchTimer::create(queue, std::chrono::duration_cast<DispatchTimer::Clock::duration>(updater->m_dependencies.setupDelay),
                                       DispatchTimer::Repeat::once, [weakUpdater] {
                                           if (auto self = weakUpdater.lock())
                                               self->setupUpdater();
                                       });
    {
        // The timer is stored before it is resumed, so the destructor can find and cancel it from
        // the moment it may fire.
        std::lock_guard lock(updater->m_mutex);
        updater->m_setupTimer = timer;
    }
    timer->resume();
    return updater;
}

// m_settings is initialised from the member m_dependencies, not from the parameter, which has been
// moved from by then. This relies on m_dependencies being declared first in the class.
OVAutoUpdater::OVAutoUpdater(Dependencies dependencies)
    : m_dependencies(std::move(dependencies)),
      m_settings((m_dependencies.settingsStorage ? *m_dependencies.settingsStorage : OVSettingsStorage::sharedInstance()).load())
{
}

OVAutoUpdater::~OVAutoUpdater()
{
    // The timer is taken out under the lock but cancelled after its release, so that cancelling
    // never happens while m_mutex is held.
    DispatchTimerPtr timer;
    {
        std::lock_guard lock(m_mutex);
        timer = std::move(m_setupTimer);
    }
    if (timer)
        timer->cancel();
}

std::string OVAutoUpdater::feedURL(bool isRelease)
{
    const char* overridden = std::getenv(kFeedURLVariable);
    // An empty variable counts as unset. Outside a Release build any other value is returned as it
    // stands, with no look at its scheme or host.
    if (!overridden || !*overridden)
        return kFeedURL;
    if (!isRelease)
        return overridden;
    // A Release build takes only a feed on this machine (the test runs' fake service), never another host.
    auto host = AddonURLSchemeHandler::httpsHost(overridden);
    if (host && (*host == "127.0.0.1" || *host == "localhost" || *host == "[::1]"))
        return overridden;
    return kFeedURL;
}

void OVAutoUpdater::setDelegate(std::weak_ptr<OVAutoUpdaterDelegate> delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

bool OVAutoUpdater::upgradeNotificationsEnabled() const
{
    // A source that was not supplied counts as "not allowed", so an updater without it never sets
    // up a checker.
    return m_dependencies.sources.isUpgradeNotificationsEnabled && m_dependencies.sources.isUpgradeNotificationsEnabled();
}

void OVAutoUpdater::setupUpdater()
{
    {
        std::lock_guard lock(m_mutex);
        // The flag is tested and set under one lock, so of two concurrent calls only one goes on.
        // It is set before the conditions below are checked: a setup that ends early, for a
        // disabled configuration or a missing checker, also uses up the single attempt.
        if (m_setupDone)
            return;
        m_setupDone = true;
    }
    const auto& logger = m_dependencies.logger;
    if (logger)
        logger->info("Setup AutoUpdater");
    if (!upgradeNotificationsEnabled()) {
        if (logger)
            logger->info("Cloud Configuration: Upgrade notification is disabled. Cancelling Auto-Updater setup");
        return;
    }
    auto checker = m_dependencies.makeChecker ? m_dependencies.makeChecker() : nullptr;
    if (!checker)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_appUpdater = checker;
    }
    if (m_dependencies.versionUpdater)
        m_dependencies.versionUpdater->setEngine(std::make_shared<CheckerEngine>(checker));
    // The delegate and the headers must be in place before the first check: the checker makes no
    // request without a delegate, and it copies the headers when a check begins.
    checker->setDelegate(weak_from_this());
    if (logger)
        logger->info("Version comparator for updater");
    checker->setHTTPHeaders({{kDomainsHeader, domainsListString()}});
    // With automatic checks still off, setting the interval creates no timer; switching them on
    // next creates one with the right period. The reverse order would create a timer and replace
    // it at once.
    checker->setUpdateCheckInterval(m_dependencies.checkUpdateInterval);
    checker->setAutomaticallyChecksForUpdates(true);
    // This check runs now instead of waiting for the schedule's first firing. Its request ends
    // asynchronously, so the date logged below is usually still empty.
    checker->checkForUpdatesInBackground();
    if (logger)
        logger->info("AutoUpdater initialization setup",
                     {{"automaticallyChecksForUpdates", checker->automaticallyChecksForUpdates()},
                      {"lastUpdateCheckDate", dateText(checker->lastUpdateCheckDate())},
                      {"updateCheckInterval", checker->updateCheckInterval().count()}});
}

// Drives are kept in their loaded order and repeated domains are not merged. With drives a, b and
// c, of which b does not allow notifications, the result is "a,c"; with none allowed it is empty.
// setupUpdater calls this once and the checker keeps the resulting header.
std::string OVAutoUpdater::domainsListString() const
{
    const auto& sources = m_dependencies.sources;
    if (!sources.loadedDrives || !sources.isUpgradeNotificationsEnabledForDrive)
        return "";
    std::string list;
    for (const auto& drive : sources.loadedDrives()) {
        if (!sources.isUpgradeNotificationsEnabledForDrive(drive))
            continue;
        if (!list.empty())
            list += ",";
        list += drive.domainURLString;
    }
    return list;
}

std::optional<std::string> OVAutoUpdater::storedVersion() const { return m_settings->previousApplicationVersion(); }

void OVAutoUpdater::storeCurrentVersion()
{
    // Without a version updater there is no current version to record, so the stored one stays
    // untouched.
    if (m_dependencies.versionUpdater)
        m_settings->setPreviousApplicationVersion(m_dependencies.versionUpdater->currentVersion());
}

void OVAutoUpdater::detectVersionChange()
{
    std::string current = m_dependencies.versionUpdater ? m_dependencies.versionUpdater->currentVersion() : "";
    auto stored = storedVersion();
    const auto& logger = m_dependencies.logger;
    if (logger)
        logger->debug("AutoUpdater will detect version change", {{"currentVersion", current}, {"storedVersion", stored.value_or("")}});
    // An unknown current version is neither reported nor stored; storing it would lose the last
    // known version and make the next start look like a change.
    if (current.empty())
        return;
    // Any difference counts, a return to an older version included. With nothing stored the
    // delegate receives an empty optional as the previous version.
    if (!stored || *stored != current) {
        if (logger)
            logger->info("AutoUpdater did detect version change", {{"currentVersion", current}, {"storedVersion", stored.value_or("")}});
        std::shared_ptr<OVAutoUpdaterDelegate> delegate;
        {
            // The lock covers only the promotion to a strong reference. The delegate is called
            // without it, since std::mutex is not recursive and a delegate calling setDelegate or
            // appUpdater would otherwise deadlock.
            std::lock_guard lock(m_mutex);
            delegate = m_delegate.lock();
        }
        if (delegate)
            delegate->autoUpdaterDidDetectVersionChange(*this, stored, current);
    }
    // Storing comes after the delegate call, so storedVersion() still gives the previous version
    // while the delegate runs.
    storeCurrentVersion();
}

std::shared_ptr<UpdateFeedChecker> OVAutoUpdater::appUpdater() const
{
    std::lock_guard lock(m_mutex);
    return m_appUpdater;
}

UserNotification OVAutoUpdater::newVersionNotification(const UpdateFeedItem& item)
{
    UserNotification notification;
    notification.title = localizedString("Updates", "com.orvane.updates.notification.title", "A new version of Orvane Desktop App is available");
    // The short text is preferred for display: an item with "1.2" and "1.2_30" reads "Version
    // 1.2", and one without a short version reads "Version 1.2_30".
    std::string version = item.shortVersion.empty() ? item.version : item.shortVersion;
    notification.body = PositionalFormatter::localized("Updates", "com.orvane.updates.notification.body",
                                                       "Version %@ can be installed with your software updates.", {version});
    // The checker empties the page address when it is not acceptable, and the notification then
    // carries no redirect path.
    if (!item.pageURL.empty())
        notification.userInfo = {{OVUserNotificationCenterConstants::notificationRedirectPath, item.pageURL}};
    return notification;
}

bool OVAutoUpdater::updaterMayCheckForUpdates()
{
    if (m_dependencies.logger)
        m_dependencies.logger->info("AutoUpdater will check for new update");
    // The configuration is read anew for each check, so turning notifications off after the setup
    // stops further requests even though the checker's timer keeps firing.
    return upgradeNotificationsEnabled();
}

// The checker passes the running version or its best candidate so far as a, and the feed item's
// version as b.
DKVersionComparator::Ordering OVAutoUpdater::compareVersions(const std::string& a, const std::string& b)
{
    if (m_dependencies.logger)
        m_dependencies.logger->info("AutoUpdater Compare versions", {{"versionA", a}, {"versionB", b}});
    return DKVersionComparator::compareVersion(a, b);
}

void OVAutoUpdater::didFindValidUpdate(const UpdateFeedItem& item)
{
    if (m_dependencies.logger)
        m_dependencies.logger->info("AutoUpdater did find new update", {{"version", item.version}});
    if (m_dependencies.versionUpdater)
        m_dependencies.versionUpdater->notifyCheckFinishedWithVersionAvailable(true);
    if (m_dependencies.postNotification)
        m_dependencies.postNotification(newVersionNotification(item));
}

void OVAutoUpdater::didNotFindUpdate()
{
    if (m_dependencies.logger)
        m_dependencies.logger->info("AutoUpdater did not find new update");
    if (m_dependencies.versionUpdater)
        m_dependencies.versionUpdater->notifyCheckFinishedWithVersionAvailable(false);
}

void OVAutoUpdater::didAbortWithError(const Error& error)
{
    if (m_dependencies.logger) {
        nlohmann::json parameters = {{"error", error.description()}};
        // Network failures, such as being offline, are logged as warnings. A bad status or an
        // unreadable feed comes from another error domain and is logged as an error.
        if (isNetworkError(error))
            m_dependencies.logger->warning("AutoUpdater did abort", parameters);
        else
            m_dependencies.logger->error("AutoUpdater did abort", parameters);
    }
    if (m_dependencies.versionUpdater)
        m_dependencies.versionUpdater->notifyAbortedWithError(error);
}
