// Drive values, derived answers and the JSON object.
#include "Common/Models/Drive.h"

#include <memory>

#include "Common/Models/Precomposed.h"

void to_json(nlohmann::json& json, const DriveHost& host)
{
    json = {{"name", host.name}, {"url", host.url}, {"type", host.type}, {"state", host.state}};
}

void from_json(const nlohmann::json& json, DriveHost& host)
{
    host.name = json.at("name").get<std::string>();
    host.url = json.at("url").get<std::string>();
    if (!json.at("type").is_number_integer() || !json.at("state").is_number_integer())
        throw nlohmann::json::type_error::create(302, "host type and state must be integers", &json);
    host.type = json.at("type").get<std::int64_t>();
    host.state = json.at("state").get<std::int64_t>();
}

std::string toString(DriveStatus status)
{
    switch (status) {
    case DriveStatus::disconnected: return "Disconnected";
    case DriveStatus::connected: return "Connected";
    case DriveStatus::hybridConnected: return "Hybrid Connected";
    case DriveStatus::hybridOffline: return "Hybrid Offline";
    }
    return "Disconnected";
}

std::string domainLabel(const std::string& domainURLString)
{
    std::size_t start = 0;
    while (start <= domainURLString.size()) {
        auto end = domainURLString.find('.', start);
        if (end == std::string::npos)
            end = domainURLString.size();
        if (end > start)
            return domainURLString.substr(start, end - start);
        start = end + 1;
    }
    return domainURLString;
}

std::shared_ptr<Drive> Drive::make(std::string driveName, std::string driveUUID, std::string mountPoint,
                                   std::string offlinePath, std::string username, std::string domainURLString,
                                   std::string actualDomainURLString, std::string deviceID, std::string cloudStartPath,
                                   std::optional<std::uint64_t> userId)
{
    auto drive = std::make_shared<Drive>();
    drive->driveName = precomposed(driveName);
    drive->driveUUID = std::move(driveUUID);
    drive->mountPoint = std::move(mountPoint);
    drive->offlinePath = std::move(offlinePath);
    drive->username = std::move(username);
    drive->domainURLString = std::move(domainURLString);
    drive->actualDomainURLString = std::move(actualDomainURLString);
    drive->deviceID = std::move(deviceID);
    drive->cloudStartPath = std::move(cloudStartPath);
    drive->userId = userId;
    return drive;
}

std::string Drive::domain() const
{
    return domainLabel(domainURLString);
}

std::string Drive::actualDomain() const
{
    return domainLabel(actualDomainURLString);
}

std::string Drive::userAtDomain() const
{
    return (userId ? std::to_string(*userId) : username) + "@" + domainURLString;
}

DriveStatus Drive::status() const
{
    if (!connectedHost)
        return mountStatus ? DriveStatus::connected : DriveStatus::disconnected;
    if (!mountStatus)
        return DriveStatus::disconnected;
    if (connectedHost->type == 0)
        return DriveStatus::connected;
    return connectedHost->state == 0 ? DriveStatus::hybridConnected : DriveStatus::hybridOffline;
}

Expected<nlohmann::json> Drive::encode() const
{
    nlohmann::json json = {
        {"driveName", driveName},
        {"driveUUID", driveUUID},
        {"mountPoint", mountPoint},
        {"offlinePath", offlinePath},
        {"deviceID", deviceID},
        {"mountStatus", mountStatus},
        {"cloudStartPath", cloudStartPath},
        {"username", username},
        {"domainURLString", domainURLString},
        {"actualDomainURLString", actualDomainURLString},
    };
    if (connectedHost)
        json["connectedHost"] = *connectedHost;
    if (userId)
        json["userId"] = *userId;
    return json;
}

Expected<std::shared_ptr<Drive>> Drive::decodeFrom(const nlohmann::json& json)
{
    auto fail = [](const std::string& message) {
        return makeUnexpected(Error::make(kErrorDomain, -1, "Cannot decode drive: " + message));
    };
    if (!json.is_object())
        return fail("not an object");
    auto text = [&](const char* key, std::string& into) -> bool {
        auto found = json.find(key);
        if (found == json.end() || !found->is_string())
            return false;
        into = found->get<std::string>();
        return true;
    };
    auto drive = std::make_shared<Drive>();
    for (auto [key, field] : {std::pair{"driveName", &drive->driveName},
                              {"driveUUID", &drive->driveUUID},
                              {"mountPoint", &drive->mountPoint},
                              {"offlinePath", &drive->offlinePath},
                              {"deviceID", &drive->deviceID},
                              {"cloudStartPath", &drive->cloudStartPath},
                              {"username", &drive->username},
                              {"domainURLString", &drive->domainURLString},
                              {"actualDomainURLString", &drive->actualDomainURLString}}) {
        if (!text(key, *field))
            return fail(std::string("missing or non-text \"") + key + "\"");
    }
    auto mounted = json.find("mountStatus");
    if (mounted == json.end() || !mounted->is_boolean())
        return fail("missing or non-boolean \"mountStatus\"");
    drive->mountStatus = mounted->get<bool>();
    if (auto host = json.find("connectedHost"); host != json.end() && !host->is_null()) {
        try {
            drive->connectedHost = host->get<DriveHost>();
        } catch (const nlohmann::json::exception& error) {
            return fail(std::string("\"connectedHost\": ") + error.what());
        }
    }
    if (auto user = json.find("userId"); user != json.end() && !user->is_null()) {
        if (!user->is_number_unsigned() && !(user->is_number_integer() && user->get<std::int64_t>() >= 0))
            return fail("\"userId\" is not a non-negative integer");
        drive->userId = user->get<std::uint64_t>();
    }
    return drive;
}
