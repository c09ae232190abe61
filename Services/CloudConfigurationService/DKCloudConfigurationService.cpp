/*
 * Polls the backend for the cloud configuration of the accounts in use, on a timer that runs
 * between start() and stop(), and stores the replies that parse. A poll goes from
 * checkCloudConfiguration through one request per reachable account to handleReply; a shared
 * counter then runs completePoll after the last answer, which applies the directory-domain limit,
 * publishes and saves. A mounted drive triggers a poll of its own, a removed one can drop a stored
 * entry, and connection changes start and stop the timer. The per-drive questions at the end read
 * the store and send no request from here.
 */
#include "Services/CloudConfigurationService/DKCloudConfigurationService.h"

#include <atomic>

#include "Common/EventBus/OVEventType.h"
#include "Common/Logger/Logger.h"
#include "Modules/Networking/APIClient/BackendService/Requests/DeviceRequests.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Services/CloudConfigurationService/CloudConfigurationUpdatedEvent.h"
#include "Services/DrivesService/DrivesServiceEvents.h"
#include "Services/RemoteActionService/DKRemoteActionOrigin.h"

namespace {
std::shared_ptr<Logger> logger() { return Logger::sharedLogger(); }

// Counts the requests of one poll still open and runs the completion once the last has answered.
struct PollGroup {
    std::atomic<int> open{1};  // the poll itself, released when every request was started
    std::function<void()> completion;
    void leave()
    {
        // The atomic decrement lets exactly one caller see zero. With two requests the count goes
        // from 1 to 3, and the third leave() queues the completion; with none, the poll's own
        // leave() does. Queueing it keeps the completion off the thread that delivered the last
        // answer.
        if (--open == 0 && completion)
            DispatchQueue::global()->async(completion);
    }
};
}  // namespace

// The wiring is done here and not in the constructor, because the dispatcher and the observer need
// a shared_ptr to the service, which does not exist until construction has finished.
std::shared_ptr<DKCloudConfigurationService> DKCloudConfigurationService::create(Collaborators collaborators)
{
    auto service = std::make_shared<DKCloudConfigurationService>(std::move(collaborators));
    const auto& parts = service->m_collaborators;
    if (parts.listenersDispatcher) {
        parts.listenersDispatcher->addListener(service, OVEventType::of<DrivesServiceMountedDriveEvent>());
        parts.listenersDispatcher->addListener(service, OVEventType::of<DrivesServiceRemovedDriveEvent>());
    }
    if (parts.connectionMonitor) {
        // Captured weakly, since the service keeps the observation token and a strong capture
        // could make the two hold each other. A report of a working connection also starts a
        // service that was not yet started.
        std::weak_ptr<DKCloudConfigurationService> weakService = service;
        service->m_connectionObservationToken =
            parts.connectionMonitor->observeInternetConnection([weakService](const ConnectionStatus& status) {
                if (auto self = weakService.lock())
                    self->connectionChanged(status.hasInternetConnection());
            });
    }
    return service;
}

// The interval and the storage are built from m_collaborators, not from the parameter, which has
// been moved from by then; this relies on m_collaborators being declared before them. The interval
// is clamped from below: 30 seconds becomes 60, 900 stays 900.
DKCloudConfigurationService::DKCloudConfigurationService(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)),
      m_pollingInterval(std::max<std::chrono::duration<double>>(m_collaborators.pollingInterval, kMinimumPollingInterval)),
      m_storage(std::make_shared<DKCloudConfigurationStorage>(m_collaborators.dataStorage, m_collaborators.drives))
{
    if (m_collaborators.pollingInterval < kMinimumPollingInterval)
        logger()->warning("Using minimum allowed CloudConfigurationPollingInterval, configured value is too small",
                          {{"minAllowedPollingInterval", 60},
                           {"configuredPollingInterval", m_collaborators.pollingInterval.count()}});
}

DKCloudConfigurationService::~DKCloudConfigurationService()
{
    // The timer's callback holds the service weakly, so a running timer does not keep the service
    // alive; it is cancelled here at the latest.
    stop();
}

bool DKCloudConfigurationService::start()
{
    {
        // Test and set happen under one lock, so of two concurrent calls one goes on and the other
        // returns false.
        MutexLock lock(m_mutex);
        if (m_poolingTimerStarted)
            return false;
        m_poolingTimerStarted = true;
    }
    // Loaded ahead of the first poll, so that questions can be answered from stored values until
    // replies arrive. A failed load is only logged, and the poll still follows.
    if (auto loaded = m_storage->loadConfiguration(); !loaded)
        logger()->warning("Cloud configuration not loaded", {{"Error", loaded.error().message}});
    checkCloudConfiguration();
    std::weak_ptr<DKCloudConfigurationService> weakSelf = weak_from_this();
    // The immediate poll above does not depend on the timer, which only repeats it at the clamped
    // interval. Its callback does nothing once the service is gone.
    auto timer = DispatchTimer::create(m_collaborators.timerQueue ? m_collaborators.timerQueue : DispatchQueue::main(),
                                       std::chrono::duration_cast<DispatchTimer::Clock::duration>(m_pollingInterval),
                                       DispatchTimer::Repeat::repeating, [weakSelf] {
                                           if (auto self = weakSelf.lock())
                                               self->checkCloudConfiguration();
                                       });
    DispatchTimerPtr previous;
    {
        // The timer goes into the field before it is resumed, so stop() can reach it once it
        // ticks. One that was still in the field is taken out under the lock and cancelled after
        // it.
        MutexLock lock(m_mutex);
        previous = std::move(m_poolingTimer);
        m_poolingTimer = timer;
    }
    if (previous)
        previous->cancel();
    timer->resume();
    return true;
}

// Returns false when the service was not running. Stopping ends the timer only: requests already
// sent still deliver their replies, and the stored configurations stay available.
bool DKCloudConfigurationService::stop()
{
    DispatchTimerPtr timer;
    {
        MutexLock lock(m_mutex);
        if (!m_poolingTimerStarted)
            return false;
        m_poolingTimerStarted = false;
        timer = std::move(m_poolingTimer);
    }
    if (timer)
        timer->cancel();
    return true;
}

// 0 means running and 1 stopped; the mounted-drive handling below relies on the 0.
int DKCloudConfigurationService::status() const
{
    MutexLock lock(m_mutex);
    return m_poolingTimerStarted ? 0 : 1;
}

// Repeated reports of the same state are harmless, because start() and stop() return false when
// there is nothing to change. Each real restart loads the store again and polls at once.
void DKCloudConfigurationService::connectionChanged(bool hasInternet)
{
    if (hasInternet) {
        logger()->info("Starting Cloud Configuration Service after connection getting back.");
        start();
    } else {
        logger()->info("Stopping Cloud Configuration Service after loosing connection.");
        stop();
    }
}

void DKCloudConfigurationService::checkCloudConfiguration(std::function<void()> completion)
{
    std::weak_ptr<DKCloudConfigurationService> weakSelf = weak_from_this();
    // uniqueAccounts() is called inside the block, so the caller does not wait for it and the poll
    // sees the accounts of the moment it runs. If the service is gone by then, neither the poll
    // nor the completion runs.
    DispatchQueue::global()->async([weakSelf, completion = std::move(completion)] {
        if (auto self = weakSelf.lock())
            self->checkCloudConfigurationForAccounts(self->m_collaborators.drives->uniqueAccounts(), completion);
    });
}

// Narrows the poll to the accounts with the drive's domain and user id. The accounts are collected
// on the caller's thread. When none matches, the poll still runs to its end with an empty list, so
// completePoll and the completion follow.
void DKCloudConfigurationService::checkCloudConfigurationForDrive(const Drive& drive, std::function<void()> completion)
{
    std::vector<Account> accounts;
    for (const auto& account : m_collaborators.drives->uniqueAccounts())
        if (account.drive && DKCloudConfiguration::domainForDrive(*account.drive) == DKCloudConfiguration::domainForDrive(drive) &&
            account.drive->userId == drive.userId)
            accounts.push_back(account);
    checkCloudConfigurationForAccounts(std::move(accounts), std::move(completion));
}

void DKCloudConfigurationService::checkCloudConfigurationForAccounts(std::vector<Account> accounts,
                                                                     std::function<void()> completion)
{
    std::weak_ptr<DKCloudConfigurationService> weakSelf = weak_from_this();
    auto group = std::make_shared<PollGroup>();
    // The group may outlive the service, as open requests hold it. The caller's completion
    // therefore runs even if the service has gone meanwhile, and otherwise after completePoll has
    // returned.
    group->completion = [weakSelf, completion = std::move(completion)] {
        if (auto self = weakSelf.lock())
            self->completePoll();
        if (completion)
            completion();
    };
    for (const auto& account : accounts) {
        if (!account.drive)
            continue;
        const auto& drive = *account.drive;
        // A skipped account never enters the count, so it cannot hold up the end of the poll, and
        // its stored configuration stays as it was.
        if (m_collaborators.connectionMonitor && !m_collaborators.connectionMonitor->hasConnectionForDriveId(drive.driveID())) {
            logger()->debug("Skipping cloud configuration due to lack of connection", {{"account", drive.driveName}});
            continue;
        }
        logger()->debug("Loading cloud configuration", {{"account", drive.driveName}});
        auto backend = m_collaborators.backendProvider ? m_collaborators.backendProvider->syncBackendForDrive(drive) : nullptr;
        if (backend) {
            // The check comes before the request: a refused backend is handled like a missing one,
            // and nothing is sent to it.
            if (auto origin = DKRemoteActionOrigin::checkBackend(drive, *backend); !origin) {
                logger()->error("Cloud configuration backend refused", {{"account", drive.driveName},
                                                                        {"error", origin.error().message}});
                backend = nullptr;
            }
        }
        if (!backend)
            continue;
        // Counted before the request starts. An answer could arrive before metadata() returns, and
        // its leave() must find its own unit in the count, or the completion could run too early.
        ++group->open;
        // The count is right only if each request answers through exactly one of the two
        // callbacks. On success the reply is handled before leave(), so completePoll finds it in
        // the store. A failed request is just logged: it fires no event and leaves the stored
        // values alone.
        backend->metadata(
            std::make_shared<CloudConfigurationRequest>(),
            [weakSelf, account, group](Bytes body, ResponsePtr) {
                if (auto self = weakSelf.lock())
                    self->handleReply(account, body);
                group->leave();
            },
            [account, group](BackendError error, ResponsePtr) {
                logger()->warning("Failed getting the Cloud Configuration",
                                  {{"account", account.drive->driveName}, {"error", error.description()}});
                group->leave();
            });
    }
    // Gives back the unit the group was created with. Until here the count cannot reach zero,
    // however fast the answers come.
    group->leave();
}

// Needs account.drive to be set, which the polling loop has checked. An event is fired for
// accepted and refused replies alike, whenever there is a dispatcher.
void DKCloudConfigurationService::handleReply(const Account& account, const std::string& body)
{
    const auto& drive = *account.drive;
    auto configuration = std::make_shared<DKCloudConfiguration>(DKCloudConfiguration::domainForDrive(drive),
                                                                DKCloudConfiguration::userIDForDrive(drive));
    bool accepted = false;
    // The limit is 1,048,576 bytes: a body of exactly that size is still parsed, one byte more is
    // refused.
    if (body.size() > kMaximumReplyBytes) {
        logger()->error("Cloud configuration reply refused", {{"account", drive.driveName}, {"reason", "reply is larger than 1 MiB"}});
    } else {
        // With exceptions switched off, text that is not JSON gives a discarded value, which has
        // to be tested before the reply is used.
        auto reply = nlohmann::json::parse(body, nullptr, false);
        logger()->debug("Received the Cloud Configuration",
                        {{"success", reply.is_discarded() ? std::string("(not JSON)") : reply.dump()},
                         {"account", drive.driveName},
                         {"domain", drive.domainURLString}});
        accepted = !reply.is_discarded() && configuration->parseConfiguration(reply);
        if (!accepted)
            logger()->warning("Cloud configuration reply rejected", {{"account", drive.driveName}});
    }
    if (accepted)
        m_storage->addConfiguration(configuration);
    // After a rejected reply the event tells what stays in force: the stored values, else none.
    auto effective = accepted ? configuration : m_storage->configuration(configuration->domain(), configuration->userID());
    // Nothing was stored for this account either, so the event carries the new object, which still
    // names the domain and user id it is about.
    if (!effective)
        effective = configuration;
    if (m_collaborators.listenersDispatcher)
        m_collaborators.listenersDispatcher->fireEvent(CloudConfigurationUpdatedEvent::eventWithConfiguration(*effective));
}

// Runs once per poll, also when accounts were skipped or failed. Publishing comes before saving,
// so a failed save does not hold back the notification; the values in memory stay in use.
void DKCloudConfigurationService::completePoll()
{
    logger()->debug("Cloud configuration check finished for all accounts");
    enforceEntitlement();
    publish();
    if (auto saved = m_storage->saveConfiguration(); !saved)
        logger()->warning("Cloud configuration not saved", {{"Error", saved.error().message}});
}

// Walks its own copy of the drive list, so removing a drive does not disturb the loop. A drive is
// removed only on a definite answer: a missing configuration, domain limit, checker or directory
// answer keeps it.
void DKCloudConfigurationService::enforceEntitlement()
{
    for (const auto& drive : m_collaborators.drives->loadedDrives()) {
        auto configuration = configurationForDrive(*drive);
        if (!configuration)
            continue;
        auto entitled = configuration->entitledDomains();
        if (!entitled || !m_collaborators.activeDirectoryChecker)
            continue;
        auto domains = m_collaborators.activeDirectoryChecker->loadCurrentDomains();
        // An unknown domain is not the same as a foreign one. Without this test a failed directory
        // lookup could cost the user a drive.
        if (!domains.known) {
            logger()->warning("Device entitlement - directory domain unknown, drive kept", {{"driveID", drive->driveID()}});
            continue;
        }
        if (DKCloudConfigurationActiveDirectoryChecker::isEntitled(*entitled, domains))
            continue;
        if (!m_collaborators.actionFactory)
            continue;
        auto action = m_collaborators.actionFactory->removeDriveActionForDrive(drive);
        // A failed removal does not end the loop. The drive is tested again at the end of the next
        // poll if it is still loaded.
        if (auto result = action->execute(); !result)
            logger()->error("Device entitlement - removing drive error",
                            {{"error", result.error().message}, {"driveID", drive->driveID()}});
    }
}

void DKCloudConfigurationService::publish()
{
    if (m_collaborators.publisher)
        m_collaborators.publisher->publishNotification(kUpdateNotification, m_storage->cloudConfiguration());
}

// Answers a single method and ignores the parameters. The error is set only for other names,
// together with an empty result.
std::optional<nlohmann::json> DKCloudConfigurationService::didReceiveCall(const std::string& method, const nlohmann::json&,
                                                                          std::optional<Error>& error)
{
    if (method == kLoadConfigurationsMethod)
        return m_storage->cloudConfiguration();
    error = Error::make("com.orvane.ipc", -1, "Cannot find handler for eventName: " + method);
    return std::nullopt;
}

void DKCloudConfigurationService::listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event)
{
    if (auto mounted = std::dynamic_pointer_cast<const DrivesServiceMountedDriveEvent>(event)) {
        // A drive mounted while the service is stopped is not polled here; the poll that start()
        // makes covers it once its account is listed. Removals below are handled in either state.
        if (mounted->drive && status() == 0)
            checkCloudConfigurationForDrive(*mounted->drive);
        return;
    }
    auto removed = std::dynamic_pointer_cast<const DrivesServiceRemovedDriveEvent>(event);
    if (!removed || !removed->drive)
        return;
    const auto& drive = *removed->drive;
    std::string domain = DKCloudConfiguration::domainForDrive(drive);
    // The removed drive is left out by its id, in case the list still contains it; otherwise it
    // would count as a remaining user of its own domain.
    for (const auto& other : m_collaborators.drives->loadedDrives())
        if (other->driveID() != drive.driveID() && DKCloudConfiguration::domainForDrive(*other) == domain)
            return;
    m_storage->removeConfiguration(domain, DKCloudConfiguration::userIDForDrive(drive));
    publish();
}

std::shared_ptr<DKCloudConfiguration> DKCloudConfigurationService::configurationForDrive(const Drive& drive) const
{
    return m_storage->configuration(DKCloudConfiguration::domainForDrive(drive), DKCloudConfiguration::userIDForDrive(drive));
}

// Tries the drive's own user id first and falls back to the id in the token. Returns null when the
// account has no drive or neither id has an entry.
std::shared_ptr<DKCloudConfiguration> DKCloudConfigurationService::cloudConfigurationFor(const Account& account) const
{
    if (!account.drive)
        return nullptr;
    auto configuration = configurationForDrive(*account.drive);
    if (configuration || !account.token || !account.token->userId)
        return configuration;
    return m_storage->configuration(DKCloudConfiguration::domainForDrive(*account.drive),
                                    static_cast<std::int64_t>(*account.token->userId));
}

// Without a stored configuration the answer is false, so the feature stays off until a reply or
// the loaded store provides one.
bool DKCloudConfigurationService::isVortiqAvailableForDrive(const Drive& drive) const
{
    auto configuration = configurationForDrive(drive);
    return configuration && configuration->isVortiqAvailable();
}
bool DKCloudConfigurationService::isLocalizationEnabled(const Drive& drive) const
{
    auto configuration = configurationForDrive(drive);
    return configuration && configuration->isLocalizationEnabled();
}
// Not the plain opposite of isLocalizationEnabled: without a configuration both are false, so a
// reset is offered only when the account is known to have localization off.
bool DKCloudConfigurationService::canResetLocalization(const Drive& drive) const
{
    auto configuration = configurationForDrive(drive);
    return configuration && !configuration->isLocalizationEnabled();
}
// Here a missing configuration means true, unlike the other yes-or-no questions: the feature is on
// until a configuration turns it off.
bool DKCloudConfigurationService::isConnectedFoldersEnabledForDrive(const Drive& drive) const
{
    auto configuration = configurationForDrive(drive);
    return !configuration || configuration->isConnectedFoldersEnabled();
}
bool DKCloudConfigurationService::canUsersMarkFoldersForOfflineAccess(const Drive& drive) const
{
    auto configuration = configurationForDrive(drive);
    return configuration && configuration->canMarkFoldersForOffline();
}
bool DKCloudConfigurationService::isUpgradeNotificationsEnabledForDrive(const Drive& drive) const
{
    auto configuration = configurationForDrive(drive);
    return configuration && configuration->isUpgradeNotificationsEnabled();
}
// One account with notifications enabled is enough; with no accounts the answer is false.
bool DKCloudConfigurationService::isUpgradeNotificationsEnabled() const
{
    for (const auto& account : m_collaborators.drives->uniqueAccounts())
        if (account.drive && isUpgradeNotificationsEnabledForDrive(*account.drive))
            return true;
    return false;
}
// 0 stands for a missing configuration, so a caller cannot tell it from a configured 0. The
// optional-valued getters below return an empty value instead.
double DKCloudConfigurationService::localReadEventPeriodForDrive(const Drive& drive) const
{
    auto configuration = configurationForDrive(drive);
    return configuration ? configuration->localReadEventPeriod() : 0;
}
std::optional<double> DKCloudConfigurationService::syncSizeLimitForDrive(const Drive& drive) const
{
    auto configuration = configurationForDrive(drive);
    return configuration ? configuration->syncSizeLimit() : std::nullopt;
}
std::optional<std::string> DKCloudConfigurationService::syncSizePolicyForDrive(const Drive& drive) const
{
    auto configuration = configurationForDrive(drive);
    return configuration ? configuration->syncSizePolicy() : std::nullopt;
}
std::optional<std::string> DKCloudConfigurationService::connectivityCheckTroubleshootApiEndpointForDrive(const Drive& drive) const
{
    auto configuration = configurationForDrive(drive);
    return configuration ? configuration->connectivityCheckTroubleshootApiEndpoint() : std::nullopt;
}
std::optional<std::string> DKCloudConfigurationService::connectivityCheckTroubleshootIPForDrive(const Drive& drive) const
{
    auto configuration = configurationForDrive(drive);
    return configuration ? configuration->connectivityCheckTroubleshootIP() : std::nullopt;
}
std::optional<std::string> DKCloudConfigurationService::connectivityCheckTroubleshootPublicDomainForDrive(const Drive& drive) const
{
    auto configuration = configurationForDrive(drive);
    return configuration ? configuration->connectivityCheckTroubleshootPublicDomain() : std::nullopt;
}
