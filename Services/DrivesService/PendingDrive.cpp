// JSON coding of a pending drive.
#include "Services/DrivesService/PendingDrive.h"

#include "Platform/Localization/LocalizedStrings.h"

std::string PendingDrive::pendingDomainText()
{
    // Looked up each time: the text follows a translation installed after start.
    return localizedString("Drives", "com.orvane.drives.pending.domain", "Pending...");
}

nlohmann::json PendingDrive::toJson() const
{
    nlohmann::json json = {{"driveID", driveID}, {"driveName", driveName}, {"requiresSSO", requiresSSO}};
    if (inputUsername)
        json["inputUsername"] = *inputUsername;
    if (inputDomainUrl)
        json["inputDomainUrl"] = *inputDomainUrl;
    if (cloudStartPath)
        json["cloudStartPath"] = *cloudStartPath;
    return json;
}

Expected<PendingDrive> PendingDrive::fromJson(const nlohmann::json& json)
{
    if (!json.is_object() || !json.contains("driveID") || !json["driveID"].is_string() || !json.contains("driveName") ||
        !json["driveName"].is_string() || !json.contains("requiresSSO") || !json["requiresSSO"].is_boolean())
        return makeUnexpected(Error::make(kErrorDomain, 1, "pending drive: a required key is missing or of another kind"));
    PendingDrive drive;
    drive.driveID = json["driveID"].get<std::string>();
    drive.driveName = json["driveName"].get<std::string>();
    drive.requiresSSO = json["requiresSSO"].get<bool>();
    auto optionalText = [&](const char* key) -> std::optional<std::string> {
        auto found = json.find(key);
        if (found == json.end() || !found->is_string())
            return std::nullopt;
        return found->get<std::string>();
    };
    drive.inputUsername = optionalText("inputUsername");
    drive.inputDomainUrl = optionalText("inputDomainUrl");
    drive.cloudStartPath = optionalText("cloudStartPath");
    return drive;
}
