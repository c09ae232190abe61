#include "Common/Analytics/AnalyticsStoredForm.h"

namespace {

// 2001-01-01 00:00:00 UTC in seconds since 1970.
constexpr double kReferenceDateOffset = 978307200.0;

using Json = nlohmann::ordered_json;

}  // namespace

double analyticsReferenceSeconds(AnalyticsDate date)
{
    return std::chrono::duration<double>(date.time_since_epoch()).count() - kReferenceDateOffset;
}

AnalyticsDate analyticsDateFromReferenceSeconds(double seconds)
{
    auto sinceEpoch = std::chrono::duration<double>(seconds + kReferenceDateOffset);
    return AnalyticsDate(std::chrono::duration_cast<AnalyticsDate::duration>(sinceEpoch));
}

nlohmann::ordered_json analyticsEventHead(const std::string& name, const std::string& module,
                                          const std::optional<std::string>& driveID, AnalyticsDate date,
                                          const AnalyticsAdditionalParams& params)
{
    Json object = Json::object();
    object["name"] = name;
    object["module"] = module;
    if (driveID)
        object["driveID"] = *driveID;
    object["date"] = analyticsReferenceSeconds(date);
    Json additional = Json::object();
    for (const auto& [key, value] : params)
        additional[key] = value;
    object["additionalParams"] = std::move(additional);
    return object;
}

nlohmann::ordered_json analyticsItemsJson(const AnalyticsSelectedItems& items)
{
    Json array = Json::array();
    for (const auto& item : items) {
        Json object = Json::object();
        for (const auto& [key, value] : item)
            object[key] = value;
        array.push_back(std::move(object));
    }
    return array;
}
