// Replies of the "drives" calls.
#include "Services/DrivesService/DrivesServiceHandlers.h"

#include "Common/Logger/Logger.h"

namespace {

std::string textParam(const nlohmann::json& params, const char* key)
{
    if (!params.is_object())
        return {};
    auto found = params.find(key);
    return found != params.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::int64_t numberParam(const nlohmann::json& params, const char* key)
{
    if (!params.is_object())
        return 0;
    auto found = params.find(key);
    return found != params.end() && found->is_number_integer() ? found->get<std::int64_t>() : 0;
}

const nlohmann::json kOk = {{"status", "ok"}};

}  // namespace

bool DKDrivesServiceAllDrivesHandler::canHandleEventWithName(const std::string& name)
{
    return name == "drives_all" || name == "drives_mounted";
}

std::optional<nlohmann::json> DKDrivesServiceAllDrivesHandler::handleEventWithName(const std::string& name,
                                                                                 const nlohmann::json&,
                                                                                 std::optional<Error>*)
{
    auto service = m_service.lock();
    if (!service)
        return std::nullopt;
    nlohmann::json reply = nlohmann::json::object();
    for (const auto& [uuid, drive] : service->loadedDrives()) {
        if (name == "drives_mounted" && !service->isDriveMounted(uuid))
            continue;
        auto json = drive->encode();
        if (!json) {
            Logger::sharedLogger()->info("Error while encoding drive", {{"error", errorMessage(json.error())}, {"driveId", uuid}});
            continue;
        }
        reply[uuid] = *json;
    }
    return reply;
}

std::optional<nlohmann::json> DKDrivesServiceObservedPathsUpdatedHandler::handleEventWithName(const std::string&,
                                                                                            const nlohmann::json&,
                                                                                            std::optional<Error>*)
{
    if (auto service = m_service.lock())
        service->updateDrivesShortcuts();
    return nlohmann::json{{"status", true}};
}

bool DKDrivesServiceOpenedFilesHandler::canHandleEventWithName(const std::string& name)
{
    return name == "drives_file_opened" || name == "drives_file_closed";
}

std::optional<nlohmann::json> DKDrivesServiceOpenedFilesHandler::handleEventWithName(const std::string& name,
                                                                                   const nlohmann::json& params,
                                                                                   std::optional<Error>*)
{
    auto service = m_service.lock();
    auto type = vfsTypeFromValue(numberParam(params, "vfsType"));
    if (service && type) {
        auto file = FileState::fileWithPath(textParam(params, "path"), textParam(params, "appName"), *type);
        auto driveId = textParam(params, "driveId");
        if (name == "drives_file_opened")
            service->didOpenFile(file, driveId);
        else
            service->didCloseFile(file, driveId);
    }
    return kOk;
}

nlohmann::json DKDrivesServiceDriveDetailsHandler::preferencesObject(const nlohmann::json& held)
{
    nlohmann::json preferences = {{"debuglogging", ""}, {"autoLaunch", ""},  {"proxy", ""},
                                  {"pauthentication", ""}, {"pproxytype", ""}, {"serverip", ""},
                                  {"serverport", ""},  {"pusername", ""},   {"ppassword", ""},
                                  {"maxUploadKBps", 0}, {"maxDownloadKBps", 0},
                                  {"collaborationSettings", nlohmann::json::object()},
                                  {"version", -1},     {"doubleClickCollaborationEnabled", true}};
    if (held.is_object())
        for (auto& [key, value] : preferences.items())
            if (auto found = held.find(key); found != held.end() && !found->is_null())
                value = *found;
    return preferences;
}

std::optional<nlohmann::json> DKDrivesServiceDriveDetailsHandler::handleEventWithName(const std::string&,
                                                                                    const nlohmann::json& params,
                                                                                    std::optional<Error>* error)
{
    auto service = m_service.lock();
    if (!service)
        return std::nullopt;
    auto driveId = textParam(params, "driveId");
    auto drive = driveId.empty() ? nullptr : service->loadedDrive(driveId);
    if (!drive) {
        if (error)
            *error = Error::make(DKDrivesService::kErrorDomain, -1, "Unable to find drive for id: " + driveId);
        return std::nullopt;
    }
    auto token = service->tokenForDrive(*drive);
    if (!token) {
        if (error)
            *error = Error::make(DKDrivesService::kErrorDomain, -1, "Unable to find token for id: " + driveId);
        return std::nullopt;
    }
    nlohmann::json driveObject = {{"driveId", drive->driveUUID},
                                  {"driveName", drive->driveName},
                                  {"mountPoint", drive->mountPoint},
                                  {"offlinePath", drive->offlinePath},
                                  {"username", drive->username},
                                  {"domainURL", drive->domainURLString},
                                  {"actualDomainURL", drive->actualDomainURLString},
                                  {"deviceId", drive->deviceID},
                                  {"cloudStartPath", drive->cloudStartPath},
                                  {"userId", drive->userId.value_or(0)}};
    nlohmann::json tokenObject;
    to_json(tokenObject, *token);
    auto held = m_preferences ? m_preferences->dictionaryRepresentation() : nlohmann::json::object();
    return nlohmann::json{{"drive", driveObject}, {"token", tokenObject}, {"preferences", preferencesObject(held)}};
}

std::optional<nlohmann::json> DKDrivesServiceTriggerSyncHandler::handleEventWithName(const std::string&,
                                                                                   const nlohmann::json& params,
                                                                                   std::optional<Error>*)
{
    auto driveId = textParam(params, "driveId");
    if (m_manager)
        m_manager->triggerSync(
            driveId, [driveId](const nlohmann::json&) { Logger::sharedLogger()->debug("Success: Triggering Sync from DS", {{"driveId", driveId}}); },
            [driveId](const Error&) { Logger::sharedLogger()->error("Failuer: Triggering Sync from DS", {{"driveId", driveId}}); });
    return std::nullopt;
}

void registerDrivesServiceHandlers(const std::shared_ptr<DKDrivesService>& service,
                                   std::shared_ptr<DKUserPreferencesProviding> userPreferences)
{
    auto& dispatcher = service->remoteCallsDispatcher();
    dispatcher.registerHandler(std::make_shared<DKDrivesServiceAllDrivesHandler>(service));
    dispatcher.registerHandler(std::make_shared<DKDrivesServiceObservedPathsUpdatedHandler>(service));
    dispatcher.registerHandler(std::make_shared<DKDrivesServiceOpenedFilesHandler>(service));
    dispatcher.registerHandler(std::make_shared<DKDrivesServiceNetworkQualityHandler>());
    dispatcher.registerHandler(std::make_shared<DKDrivesServiceDriveDetailsHandler>(service, std::move(userPreferences)));
    dispatcher.registerHandler(std::make_shared<DKDrivesServiceTriggerSyncHandler>(service->desktopSyncManager()));
}
