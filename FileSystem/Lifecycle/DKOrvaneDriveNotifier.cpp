/*
 * Turns status changes and alerts into calls of the IPC client and logs each outcome. The calls
 * are asynchronous: their callbacks hold copies of what they log and of the caller's completion,
 * so nothing in them depends on this object or on the arguments still existing.
 */
#include "FileSystem/Lifecycle/DKOrvaneDriveNotifier.h"

#include "Common/Logger/Logger.h"
#include "Common/UserInfo/OrvaneUserInfo.h"
#include "Components/Strings/GenericStrings.h"

nlohmann::json DKAlertInfo::serialized() const
{
    nlohmann::json alert = {
        {"buttonTitle", buttonTitle ? *buttonTitle : GenericStrings::ok()}};
    if (messageText)
        alert["msgText"] = *messageText;
    if (informativeText)
        alert["informText"] = *informativeText;
    return {{"DKAlert", alert}};
}

DKOrvaneDriveNotifier::DKOrvaneDriveNotifier(std::shared_ptr<OrvaneDriveClient> client) : m_client(std::move(client)) {}

void DKOrvaneDriveNotifier::postStatus(OrvaneFileSystemStatus status, const nlohmann::json& info,
                                       std::function<void(const std::optional<Error>&)> completion)
{
    postStatusValue(static_cast<uint64_t>(status), info, std::move(completion));
}

void DKOrvaneDriveNotifier::postStatusValue(uint64_t status, const nlohmann::json& info,
                                            std::function<void(const std::optional<Error>&)> completion)
{
    std::string driveName;
    // The checks come first because operator[] on a constant JSON object must not be given a
    // missing key. Without a drive or its name, the log shows an empty name.
    if (info.is_object() && info.contains("drive") && info["drive"].is_object())
        driveName = info["drive"].value("driveName", "");
    nlohmann::json logParams = {{"status", status}, {"driveName", driveName}};
    // Read from the current user at the moment of the call, so the values sent do not come from
    // the info argument.
    auto values = FileSystemStatusValues::fromUserInfo(*OrvaneUserInfo::getCurrentUser());
    m_client->postFileSystemStatus(
        status, values,
        [logParams, completion](const nlohmann::json&) {
            Logger::sharedLogger()->verbose("Succesfully posted status", logParams);
            // An empty completion is allowed; the outcome is then only logged.
            if (completion)
                completion(std::nullopt);
        },
        [logParams, completion](const Error& error) {
            Logger::sharedLogger()->verbose("Failure posting status", logParams);
            if (completion)
                completion(error);
        });
}

void DKOrvaneDriveNotifier::postAlertInfo(const DKAlertInfo& alert)
{
    // Serialized once, so the log shows the same JSON that was sent.
    auto serialized = alert.serialized();
    m_client->postAlertInfo(
        serialized, [serialized](const nlohmann::json&) { Logger::sharedLogger()->verbose("Succesfully posted alert", serialized); },
        [serialized](const Error&) { Logger::sharedLogger()->verbose("Failure posting alert", serialized); });
}
