#include "FileSystem/Lifecycle/DaemonNotificationHandlers.h"

#include "Common/Logger/Logger.h"
#include "Common/UserInfo/OrvaneUserInfo.h"
#include "FileSystem/Lifecycle/DKCloudConfigurationUpdatedEvent.h"
#include "FileSystem/Lifecycle/Notifications/DKCloudConfigurationUpdatedNotificationHandler.h"
#include "FileSystem/Lifecycle/Notifications/DKDiscoveredServicesNotificationsHandler.h"
#include "FileSystem/Lifecycle/Notifications/DKPreferencesChangedNotificationHandler.h"
#include "FileSystem/Lifecycle/Notifications/DKSubscribedPathsChangedNotificationHandler.h"
#include "FileSystem/Lifecycle/Notifications/DKSyncAvailabilityChangedNotificationHandler.h"
#include "FileSystem/Lifecycle/Notifications/DKTokenChangedNotificationHandler.h"
#include "FileSystem/Networking/NetworkingCloudConfiguration.h"

bool DaemonNotificationHandlers::isForDrive(const nlohmann::json& params, const std::string& driveUUID)
{
    return params.is_object() && params.contains("driveId") && params["driveId"].is_string() &&
           params["driveId"].get<std::string>() == driveUUID && !driveUUID.empty();
}

namespace {

std::string textValue(const nlohmann::json& params, const char* key)
{
    return params.contains(key) && params[key].is_string() ? params[key].get<std::string>() : std::string();
}

}  // namespace

bool DaemonNotificationHandlers::tokenChanged(const nlohmann::json& params, const std::string& driveUUID)
{
    if (!isForDrive(params, driveUUID))
        return false;
    Logger::sharedLogger()->info("Exchanging token");
    for (const char* key : {"accessToken", "domain", "refreshToken", "userId", "workgroupID"})
        if (!params.contains(key) || params[key].is_null())
            return false;
    auto token = std::make_shared<Token>();
    token->UUID = driveUUID;
    token->accessToken = textValue(params, "accessToken");
    token->domain = textValue(params, "domain");
    token->refreshToken = textValue(params, "refreshToken");
    if (params["userId"].is_number_unsigned() || params["userId"].is_number_integer())
        token->userId = params["userId"].get<std::uint64_t>();
    token->workgroupID = textValue(params, "workgroupID");
    OrvaneUserInfo::getCurrentUser()->updateToken(token);
    return true;
}

bool DaemonNotificationHandlers::cloudConfigurationUpdated(const nlohmann::json& params,
                                                           const std::shared_ptr<OVListenersDispatcher>& listenersDispatcher,
                                                           const std::shared_ptr<OVHybridNetworkingBridge>& networkingBridge,
                                                           bool sameSubnetRequiredByDefault)
{
    auto user = OrvaneUserInfo::getCurrentUser();
    auto account = user->account();
    if (!account || !account->drive || !account->drive->userId)
        return false;
    // Keyed as the application keys the configurations: the actual domain, else the domain the user gave.
    const auto& domain = account->drive->actualDomainURLString.empty() ? account->drive->domainURLString
                                                                       : account->drive->actualDomainURLString;
    const auto userID = std::to_string(*account->drive->userId);
    if (!params.is_object() || !params.contains(domain) || !params[domain].is_object())
        return false;
    const auto& users = params[domain];
    if (!users.contains(userID) || !users[userID].is_object())
        return false;
    const auto& configuration = users[userID];
    bool discoveryEnabled = false;
    bool sameSubnetsRequired = false;
    if (networkingBridge) {
        NetworkingCloudConfiguration::applyUpdatedConfiguration(*networkingBridge, configuration, sameSubnetRequiredByDefault);
        discoveryEnabled = networkingBridge->backendsDiscovery().enabled();
        sameSubnetsRequired = networkingBridge->requiresSameSubnet();
    }
    Logger::sharedLogger()->info("Cloud configuration update", {{"domain", configuration},
                                                               {"discovery_enabled", discoveryEnabled},
                                                               {"same_subnets_required", sameSubnetsRequired}});
    user->updateCloudConfiguration(configuration);
    if (listenersDispatcher)
        listenersDispatcher->fireEvent(DKCloudConfigurationUpdatedEvent::eventWithConfiguration(domain, userID, configuration));
    return true;
}

bool DaemonNotificationHandlers::discoveredServicesChanged(const std::string& name, const nlohmann::json& params,
                                                           const std::string& driveUUID,
                                                           OVHybridNetworkingBridge& networkingBridge)
{
    if (!isForDrive(params, driveUUID))
        return false;
    if (name == "drives_change_host") {
        networkingBridge.connectToHost(textValue(params, "host"));
        return true;
    }
    if (name == "drives_refresh_hosts") {
        networkingBridge.refreshBackends();
        return true;
    }
    return false;
}

std::pair<std::vector<std::string>, std::vector<std::string>> DaemonNotificationHandlers::subscribedAndExcludedPaths(
    const nlohmann::json& params)
{
    std::vector<std::string> subscribed;
    std::vector<std::string> excluded;
    if (!params.is_object() || !params.contains("subscribedPaths") || !params["subscribedPaths"].is_array())
        return {subscribed, excluded};
    for (const auto& element : params["subscribedPaths"]) {
        if (!element.is_object() || !element.contains("path") || !element["path"].is_string()) {
            Logger::sharedLogger()->error("Subscribed path is nil", {{"params", params.dump()}});
            continue;
        }
        int status = element.contains("status") && element["status"].is_number_integer() ? element["status"].get<int>() : -1;
        if (status == 1 || status == 4)
            subscribed.push_back(element["path"].get<std::string>());
        else if (status == 8)
            excluded.push_back(element["path"].get<std::string>());
    }
    return {subscribed, excluded};
}

void DaemonNotificationHandlers::registerHandlers(DKOrvaneDriveNotificationHandlerDispatcher& dispatcher,
                                                  Collaborators collaborators)
{
    auto& c = collaborators;
    dispatcher.registerHandler(std::make_shared<DKPreferencesChangedNotificationHandler>(c.preferencesCipher, c.preferencesCipherKey),
                               "preferences_changed");
    dispatcher.registerHandler(std::make_shared<DKCloudConfigurationUpdatedNotificationHandler>(
                                   c.networkingBridge, c.sameSubnetRequiredByDefault, c.listenersDispatcher),
                               "drives_cloud_configuration_update");
    if (c.networkingBridge) {
        auto hosts = std::make_shared<DKDiscoveredServicesNotificationsHandler>(c.networkingBridge, c.driveUUID);
        dispatcher.registerHandler(hosts, "drives_refresh_hosts");
        dispatcher.registerHandler(hosts, "drives_change_host");
    }
    auto offline = std::make_shared<DKSubscribedPathsChangedNotificationHandler>(c.listenersDispatcher, c.driveUUID);
    dispatcher.registerHandler(offline, DKSubscribedPathsChangedNotificationHandler::kSubscribedPathsUpdated);
    dispatcher.registerHandler(offline, DKSubscribedPathsChangedNotificationHandler::kExclusionChanged);
    dispatcher.registerHandler(std::make_shared<DKTokenChangedNotificationHandler>(c.driveUUID, c.tokenChanged),
                               "drives_tokenChanged");
    dispatcher.registerHandler(std::make_shared<DKSyncAvailabilityChangedNotificationHandler>(c.setSyncAvailability),
                               "connection_status_change");
    if (auto addon = c.addonCommands) {
        for (const char* name : {DKAddonCommandsNotificationHandler::kIdentification,
                                 DKAddonCommandsNotificationHandler::kStartCollaboration}) {
            dispatcher.registerHandler(name, [addon, name = std::string(name)](const nlohmann::json& params) {
                addon->handleNotification(name, params);
            });
        }
    }
}
