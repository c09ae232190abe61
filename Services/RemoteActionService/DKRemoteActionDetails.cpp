#include "Services/RemoteActionService/DKRemoteActionDetails.h"

#include <cstdio>
#include <ctime>

namespace {
std::optional<std::string> text(const nlohmann::json& object, const char* key)
{
    if (!object.is_object() || !object.contains(key) || !object[key].is_string())
        return std::nullopt;
    return object[key].get<std::string>();
}

nlohmann::json any(const nlohmann::json& object, const char* key)
{
    if (!object.is_object() || !object.contains(key))
        return nullptr;
    return object[key];
}

bool digits(const std::string& text, size_t from, size_t count)
{
    if (from + count > text.size())
        return false;
    for (size_t i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

int number(const std::string& text, size_t from, size_t count) { return std::stoi(text.substr(from, count)); }
}  // namespace

std::optional<DKRemoteActionDetails::Date> DKRemoteActionDetails::parseDate(const std::string& value)
{
    // 2024-05-01T10:20:30.123+0200
    if (value.size() < 24 || !digits(value, 0, 4) || value[4] != '-' || !digits(value, 5, 2) || value[7] != '-' ||
        !digits(value, 8, 2) || value[10] != 'T' || !digits(value, 11, 2) || value[13] != ':' || !digits(value, 14, 2) ||
        value[16] != ':' || !digits(value, 17, 2) || value[19] != '.' || !digits(value, 20, 3))
        return std::nullopt;
    std::string zone = value.substr(23);
    int offsetMinutes = 0;
    if (zone == "Z") {
        offsetMinutes = 0;
    } else if ((zone.size() == 5 || zone.size() == 6) && (zone[0] == '+' || zone[0] == '-')) {
        if (zone.size() == 6) {
            if (zone[3] != ':')
                return std::nullopt;
            zone.erase(3, 1);
        }
        if (!digits(zone, 1, 4))
            return std::nullopt;
        offsetMinutes = number(zone, 1, 2) * 60 + number(zone, 3, 2);
        if (zone[0] == '-')
            offsetMinutes = -offsetMinutes;
    } else {
        return std::nullopt;
    }
    std::tm parts{};
    parts.tm_year = number(value, 0, 4) - 1900;
    parts.tm_mon = number(value, 5, 2) - 1;
    parts.tm_mday = number(value, 8, 2);
    parts.tm_hour = number(value, 11, 2);
    parts.tm_min = number(value, 14, 2);
    parts.tm_sec = number(value, 17, 2);
    if (parts.tm_mon > 11 || parts.tm_mday < 1 || parts.tm_mday > 31 || parts.tm_hour > 23 || parts.tm_min > 59 ||
        parts.tm_sec > 60)
        return std::nullopt;
    std::time_t seconds = timegm(&parts);
    auto date = std::chrono::system_clock::from_time_t(seconds) + std::chrono::milliseconds(number(value, 20, 3)) -
                std::chrono::minutes(offsetMinutes);
    return date;
}

DKRemoteActionDetails DKRemoteActionDetails::fromPayload(const nlohmann::json& entry)
{
    DKRemoteActionDetails details;
    details.originalPayload = entry;
    const nlohmann::json empty = nlohmann::json::object();
    const nlohmann::json& action = entry.is_object() && entry.contains("deviceAction") ? entry["deviceAction"] : empty;
    const nlohmann::json& pair =
        entry.is_object() && entry.contains("userNameWorkgroupNamePair") ? entry["userNameWorkgroupNamePair"] : empty;
    details.actionId = text(action, "actionId");
    details.actionName = text(action, "actionName");
    details.actionStatus = any(action, "actionStatus");
    details.actionDescription = any(action, "actionDescription");
    details.actionUserName = text(pair, "userName");
    details.actionWorkgroupName = text(pair, "workgroupName");
    details.actionExtras = any(action, "actionExtras");
    if (auto created = text(action, "creationTime"))
        details.creationTime = parseDate(*created);
    if (auto updated = text(action, "lastUpdateTime"))
        details.lastUpdateTime = parseDate(*updated);
    details.deviceId = text(action, "deviceId");
    details.initiatorId = any(action, "initiatorId");
    details.orderIndex = any(action, "orderIndex");
    details.pending = any(action, "pending");
    if (action.is_object() && action.contains("uid")) {
        const auto& uid = action["uid"];
        if (uid.is_number_integer())
            details.uid = uid.get<std::int64_t>();
        else if (uid.is_number_float() && uid.get<double>() == static_cast<double>(static_cast<std::int64_t>(uid.get<double>())))
            details.uid = static_cast<std::int64_t>(uid.get<double>());
    }
    if (action.is_object() && action.contains("urgent")) {
        const auto& urgent = action["urgent"];
        details.urgent = urgent.is_boolean() ? urgent.get<bool>() : (urgent.is_number() && urgent.get<double>() != 0);
    }
    details.workgroupId = text(action, "workgroupId");
    return details;
}

bool DKRemoteActionDetails::isRemoteWipeOf(const std::string& workgroup, const std::string& userId) const
{
    return actionName == "remotewipe" && workgroupId && *workgroupId == workgroup && uid && std::to_string(*uid) == userId;
}
