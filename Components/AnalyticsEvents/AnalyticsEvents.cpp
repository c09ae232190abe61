#include "Components/AnalyticsEvents/AnalyticsEvents.h"

namespace {

using Json = nlohmann::ordered_json;

Json propertiesJson(const FileSkippedAnalyticsEvent::EventProperties& properties)
{
    return Json{{"fileName", properties.fileName}, {"skipReason", properties.skipReason}, {"source", properties.source}};
}

Json head(const std::string& name, const std::string& module, const std::optional<std::string>& driveID,
          AnalyticsDate date, const AnalyticsAdditionalParams& params)
{
    return analyticsEventHead(name, module, driveID, date, params);
}

AnalyticsDate now() { return std::chrono::system_clock::now(); }

}  // namespace

nlohmann::ordered_json LocalReadAnalyticsEvent::encoded() const
{
    Json object = Json::object();
    object["path"] = path;
    if (groupId)
        object["groupId"] = *groupId;
    if (entryId)
        object["entryId"] = *entryId;
    object["appName"] = appName;
    object["driveId"] = driveId;
    object["startDate"] = analyticsReferenceSeconds(startDate);
    object["endDate"] = analyticsReferenceSeconds(endDate);
    object["count"] = count;
    return object;
}

nlohmann::ordered_json ServiceDiscoveryAnalyticsEvent::encoded() const
{
    Json object = head(name, module, driveID, date, additionalParams);
    object["hostType"] = hostType;
    object["hostName"] = hostName;
    if (responseTime)
        object["responseTime"] = *responseTime;
    object["bssid"] = bssid;
    return object;
}

FileMissingAnalyticsEvent FileMissingAnalyticsEvent::make(std::string driveID, std::string fileName,
                                                          std::string entryId, std::int64_t count)
{
    FileMissingAnalyticsEvent event;
    event.driveID = std::move(driveID);
    event.date = now();
    event.fileName = std::move(fileName);
    event.entryId = std::move(entryId);
    event.count = count;
    return event;
}

nlohmann::ordered_json FileMissingAnalyticsEvent::encoded() const
{
    Json object = head(name, module, driveID, date, additionalParams);
    object["fileName"] = fileName;
    object["entryId"] = entryId;
    object["count"] = count;
    return object;
}

FileSkippedAnalyticsEvent FileSkippedAnalyticsEvent::make(std::string driveID, std::string fileName,
                                                          std::int64_t skipReason, std::string source)
{
    FileSkippedAnalyticsEvent event;
    event.driveID = std::move(driveID);
    event.date = now();
    event.eventProperties = {std::move(fileName), skipReason, std::move(source)};
    event.items = {event.eventProperties};
    return event;
}

nlohmann::ordered_json FileSkippedAnalyticsEvent::encoded() const
{
    Json object = head(name, module, driveID, date, additionalParams);
    object["eventProperties"] = propertiesJson(eventProperties);
    Json list = Json::array();
    for (const auto& item : items)
        list.push_back(propertiesJson(item));
    object["items"] = std::move(list);
    return object;
}

nlohmann::ordered_json AppStartupAnalyticsEvent::encoded() const
{
    Json object = head(name, module, std::nullopt, date, additionalParams);
    object["startupTime"] = startupTime;
    return object;
}

NetworkAnalyticsEvent NetworkAnalyticsEvent::make(std::string driveID, std::int64_t totalWarningCount,
                                                  std::int64_t totalListingCount, std::string uuid,
                                                  std::int64_t warningsCount, std::string startDateString,
                                                  std::string endDateString)
{
    NetworkAnalyticsEvent event;
    event.driveID = std::move(driveID);
    event.date = now();
    event.totalWarningCount = totalWarningCount;
    event.totalListingCount = totalListingCount;
    event.uuid = std::move(uuid);
    event.warningsCount = warningsCount;
    event.startDateString = std::move(startDateString);
    event.endDateString = std::move(endDateString);
    return event;
}

nlohmann::ordered_json NetworkAnalyticsEvent::encoded() const
{
    Json object = head(name, module, driveID, date, additionalParams);
    object["totalWarningCount"] = totalWarningCount;
    object["totalListingCount"] = totalListingCount;
    object["uuid"] = uuid;
    object["warningsCount"] = warningsCount;
    object["startDateString"] = startDateString;
    object["endDateString"] = endDateString;
    return object;
}

CallbackListingPerformanceAnalyticsEvent CallbackListingPerformanceAnalyticsEvent::make(
    std::string driveID, double totalCallbackRequests, double totalNetworkRequests, double totalNetworkTime,
    double totalTime, double listingCacheTime, double listingNetworkTime)
{
    CallbackListingPerformanceAnalyticsEvent event;
    event.driveID = std::move(driveID);
    event.date = now();
    event.totalCallbackRequests = totalCallbackRequests;
    event.totalNetworkRequests = totalNetworkRequests;
    event.totalNetworkTime = totalNetworkTime;
    event.totalTime = totalTime;
    event.listingCacheTime = listingCacheTime;
    event.listingNetworkTime = listingNetworkTime;
    return event;
}

nlohmann::ordered_json CallbackListingPerformanceAnalyticsEvent::encoded() const
{
    Json object = head(name, module, driveID, date, additionalParams);
    object["totalCallbackRequests"] = totalCallbackRequests;
    object["totalNetworkRequests"] = totalNetworkRequests;
    object["totalNetworkTime"] = totalNetworkTime;
    object["totalTime"] = totalTime;
    object["listingCacheTime"] = listingCacheTime;
    object["listingNetworkTime"] = listingNetworkTime;
    return object;
}

RenamingExcludedPathAnalyticsEvent RenamingExcludedPathAnalyticsEvent::make(std::string driveID, std::string source,
                                                                            std::string destination)
{
    RenamingExcludedPathAnalyticsEvent event;
    event.driveID = std::move(driveID);
    event.date = now();
    event.source = std::move(source);
    event.destination = std::move(destination);
    return event;
}

nlohmann::ordered_json RenamingExcludedPathAnalyticsEvent::encoded() const
{
    Json object = head(name, module, driveID, date, additionalParams);
    object["source"] = source;
    object["destination"] = destination;
    return object;
}
