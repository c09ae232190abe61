// The application-facing side of the cross-process events: decoding their stored form, their
// properties, their log form, where they are filed and how the mergeable ones merge.
#include <ctime>
#include <cstdio>
#include <set>

#include "Common/Unicode/Unicode.h"
#include "Components/AnalyticsEvents/AnalyticsEvents.h"
#include "Components/AnalyticsEvents/AnalyticsJsonReader.h"

namespace {

using Json = nlohmann::json;

template <typename T>
Expected<std::shared_ptr<T>> finish(std::shared_ptr<T> event, const AnalyticsJsonReader& reader)
{
    if (auto error = reader.error())
        return makeUnexpected(*error);
    return event;
}

// The common head: name, module, driveID (required unless told), date, additionalParams.
template <typename T>
void readHead(AnalyticsJsonReader& reader, T& event)
{
    event.name = reader.eventName();
    event.module = reader.eventModule();
    event.date = reader.date("date");
    event.additionalParams = reader.params("additionalParams");
}

Json itemsJson(const AnalyticsSelectedItems& items) { return Json(analyticsItemsJson(items)); }

FileSkippedAnalyticsEvent::EventProperties readSkipped(const nlohmann::json& value, AnalyticsJsonReader& outer)
{
    AnalyticsJsonReader reader(value);
    FileSkippedAnalyticsEvent::EventProperties properties{reader.text("fileName"), reader.integer("skipReason"),
                                                          reader.text("source")};
    if (auto error = reader.error())
        outer.fail(error->message);
    return properties;
}

AnalyticsDate now() { return std::chrono::system_clock::now(); }

}  // namespace

// ---- Dates -------------------------------------------------------------------------------------------

std::string analyticsWarehouseDateText(AnalyticsDate date)
{
    auto milliseconds = std::chrono::floor<std::chrono::milliseconds>(date.time_since_epoch()).count();
    std::time_t seconds = static_cast<std::time_t>(milliseconds >= 0 ? milliseconds / 1000 : (milliseconds - 999) / 1000);
    int fraction = static_cast<int>(milliseconds - static_cast<std::int64_t>(seconds) * 1000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, fraction);
    return text;
}

std::string analyticsEventDateText(AnalyticsDate date)
{
    std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(date));
    std::tm parts{};
    localtime_r(&seconds, &parts);
    long offset = parts.tm_gmtoff / 60;
    char sign = offset < 0 ? '-' : '+';
    if (offset < 0)
        offset = -offset;
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d %c%02ld%02ld", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, sign, offset / 60,
                  offset % 60);
    return text;
}

std::int64_t analyticsUnixSeconds(AnalyticsDate date)
{
    return std::chrono::duration_cast<std::chrono::seconds>(date.time_since_epoch()).count();
}

// ---- Log form ----------------------------------------------------------------------------------------

nlohmann::json BigQueryAnalyticsEvent::propertiesWithAdditionalParams() const
{
    Json merged = properties();
    if (!merged.is_object())
        merged = Json::object();
    for (const auto& [key, value] : additionalParameters()) {
        if (!merged.contains(key))
            merged[key] = value;
    }
    return merged;
}

nlohmann::json BigQueryAnalyticsEvent::jsonRepresentation() const
{
    return Json{{"type", kind()},
                {"module", eventModule()},
                {"event", eventName()},
                {"event_datetime", analyticsEventDateText(eventDate())},
                {"properties", propertiesWithAdditionalParams()}};
}

// ---- Local read --------------------------------------------------------------------------------------

Expected<std::shared_ptr<LocalReadAnalyticsEvent>> LocalReadAnalyticsEvent::decoded(const nlohmann::json& data)
{
    AnalyticsJsonReader reader(data);
    auto event = std::make_shared<LocalReadAnalyticsEvent>();
    event->path = reader.text("path");
    event->groupId = reader.optionalText("groupId");
    event->entryId = reader.optionalText("entryId");
    event->appName = reader.text("appName");
    event->driveId = reader.text("driveId");
    event->startDate = reader.date("startDate");
    event->endDate = reader.date("endDate");
    event->count = reader.integer("count");
    return finish(std::move(event), reader);
}

nlohmann::json LocalReadAnalyticsEvent::properties() const
{
    return Json{{"path", path},
                {"groupId", groupId ? Json(*groupId) : Json(nullptr)},
                {"entryId", entryId ? Json(*entryId) : Json(nullptr)},
                {"appName", appName},
                {"count", count},
                {"driveId", driveId},
                {"timestamp", analyticsUnixSeconds(startDate)}};
}

nlohmann::json LocalReadAnalyticsEvent::jsonRepresentation() const
{
    return Json{{"type", kKind}, {"properties", properties()}};
}

std::shared_ptr<AnalyticsEvent> LocalReadAnalyticsEvent::aggregate(const AnalyticsEvent& other) const
{
    const auto* read = dynamic_cast<const LocalReadAnalyticsEvent*>(&other);
    if (!read)
        return nullptr;
    auto merged = std::make_shared<LocalReadAnalyticsEvent>(*this);
    merged->startDate = std::min(startDate, read->startDate);
    merged->endDate = std::max(endDate, read->endDate);
    merged->count = count + read->count;
    return merged;
}

// ---- Service discovery -------------------------------------------------------------------------------

Expected<std::shared_ptr<ServiceDiscoveryAnalyticsEvent>> ServiceDiscoveryAnalyticsEvent::decoded(const nlohmann::json& data)
{
    AnalyticsJsonReader reader(data);
    auto event = std::make_shared<ServiceDiscoveryAnalyticsEvent>();
    event->name = reader.eventName();
    event->module = reader.eventModule();
    event->driveID = reader.text("driveID");
    event->date = reader.date("date");
    event->additionalParams = reader.params("additionalParams");
    event->hostType = reader.integer("hostType");
    if (event->hostType != 0 && event->hostType != 1)
        reader.fail("dataCorrupted(hostType)");
    event->hostName = reader.text("hostName");
    event->responseTime = reader.optionalInteger("responseTime");
    event->bssid = reader.text("bssid");
    return finish(std::move(event), reader);
}

AnalyticsEventType ServiceDiscoveryAnalyticsEvent::eventType() const { return AnalyticsEventType::perDrive(driveID); }

nlohmann::json ServiceDiscoveryAnalyticsEvent::properties() const
{
    return Json{{"host_type", hostType == 1 ? "vortiq" : "cloud"},
                {"host_name", hostName},
                {"response_time", responseTime ? Json(*responseTime) : Json(nullptr)},
                {"bssid", bssid}};
}

// ---- File missing ------------------------------------------------------------------------------------

Expected<std::shared_ptr<FileMissingAnalyticsEvent>> FileMissingAnalyticsEvent::decoded(const nlohmann::json& data)
{
    AnalyticsJsonReader reader(data);
    auto event = std::make_shared<FileMissingAnalyticsEvent>();
    event->name = reader.eventName();
    event->module = reader.eventModule();
    event->driveID = reader.text("driveID");
    event->date = reader.date("date");
    event->additionalParams = reader.params("additionalParams");
    event->fileName = reader.text("fileName");
    event->entryId = reader.text("entryId");
    event->count = reader.integer("count");
    return finish(std::move(event), reader);
}

AnalyticsEventType FileMissingAnalyticsEvent::eventType() const { return AnalyticsEventType::perDrive(driveID); }

nlohmann::json FileMissingAnalyticsEvent::properties() const
{
    return Json{{"file_name", fileName}, {"entry_id", entryId}, {"count", count}};
}

std::shared_ptr<AnalyticsEvent> FileMissingAnalyticsEvent::aggregate(const AnalyticsEvent& other) const
{
    const auto* missing = dynamic_cast<const FileMissingAnalyticsEvent*>(&other);
    if (!missing)
        return nullptr;
    auto merged = std::make_shared<FileMissingAnalyticsEvent>(make(driveID, fileName, entryId, count + missing->count));
    merged->additionalParams = additionalParams;
    return merged;
}

// ---- File skipped ------------------------------------------------------------------------------------

Expected<std::shared_ptr<FileSkippedAnalyticsEvent>> FileSkippedAnalyticsEvent::decoded(const nlohmann::json& data)
{
    AnalyticsJsonReader reader(data);
    auto event = std::make_shared<FileSkippedAnalyticsEvent>();
    event->name = reader.eventName();
    event->module = reader.eventModule();
    event->driveID = reader.text("driveID");
    event->date = reader.date("date");
    event->additionalParams = reader.params("additionalParams");
    if (const auto* properties = reader.value("eventProperties"))
        event->eventProperties = readSkipped(*properties, reader);
    else
        reader.fail("keyNotFound(eventProperties)");
    const auto* items = reader.value("items");
    if (!items || !items->is_array())
        reader.fail("keyNotFound(items)");
    else
        for (const auto& item : *items)
            event->items.push_back(readSkipped(item, reader));
    return finish(std::move(event), reader);
}

AnalyticsEventType FileSkippedAnalyticsEvent::eventType() const { return AnalyticsEventType::perDrive(driveID); }

nlohmann::json FileSkippedAnalyticsEvent::properties() const
{
    Json data = Json::array();
    for (const auto& item : items)
        data.push_back(Json{{"path", item.fileName}, {"skip_reason", item.skipReason}, {"source", item.source}});
    return Json{{"data", std::move(data)}};
}

std::shared_ptr<AnalyticsEvent> FileSkippedAnalyticsEvent::aggregate(const AnalyticsEvent& other) const
{
    const auto* skipped = dynamic_cast<const FileSkippedAnalyticsEvent*>(&other);
    if (!skipped)
        return nullptr;
    auto merged = std::make_shared<FileSkippedAnalyticsEvent>(*this);
    merged->date = now();
    std::set<std::string> listed;
    for (const auto& item : items)
        listed.insert(Unicode::precomposed(item.fileName));
    for (const auto& item : skipped->items) {
        if (listed.insert(Unicode::precomposed(item.fileName)).second)
            merged->items.push_back(item);
    }
    return merged;
}

// ---- Start-up ----------------------------------------------------------------------------------------

Expected<std::shared_ptr<AppStartupAnalyticsEvent>> AppStartupAnalyticsEvent::decoded(const nlohmann::json& data)
{
    AnalyticsJsonReader reader(data);
    auto event = std::make_shared<AppStartupAnalyticsEvent>();
    readHead(reader, *event);
    event->startupTime = reader.number("startupTime");
    return finish(std::move(event), reader);
}

AnalyticsEventType AppStartupAnalyticsEvent::eventType() const { return AnalyticsEventType::general(); }

nlohmann::json AppStartupAnalyticsEvent::properties() const { return Json{{"app_startup_time_ms", startupTime}}; }

// ---- Network -----------------------------------------------------------------------------------------

Expected<std::shared_ptr<NetworkAnalyticsEvent>> NetworkAnalyticsEvent::decoded(const nlohmann::json& data)
{
    AnalyticsJsonReader reader(data);
    auto event = std::make_shared<NetworkAnalyticsEvent>();
    event->name = reader.eventName();
    event->module = reader.eventModule();
    event->driveID = reader.text("driveID");
    event->date = reader.date("date");
    event->additionalParams = reader.params("additionalParams");
    event->totalWarningCount = reader.integer("totalWarningCount");
    event->totalListingCount = reader.integer("totalListingCount");
    event->uuid = reader.text("uuid");
    event->warningsCount = reader.integer("warningsCount");
    event->startDateString = reader.text("startDateString");
    event->endDateString = reader.text("endDateString");
    return finish(std::move(event), reader);
}

AnalyticsEventType NetworkAnalyticsEvent::eventType() const { return AnalyticsEventType::perDrive(driveID); }

nlohmann::json NetworkAnalyticsEvent::properties() const
{
    return Json{{"slow_listing_count", totalWarningCount}, {"listing_count", totalListingCount},
                {"warning_uuid", uuid},                    {"warning_value", warningsCount},
                {"warning_start_time", startDateString},   {"warning_end_time", endDateString}};
}

// ---- Listing performance -----------------------------------------------------------------------------

Expected<std::shared_ptr<CallbackListingPerformanceAnalyticsEvent>> CallbackListingPerformanceAnalyticsEvent::decoded(
    const nlohmann::json& data)
{
    AnalyticsJsonReader reader(data);
    auto event = std::make_shared<CallbackListingPerformanceAnalyticsEvent>();
    event->name = reader.eventName();
    event->module = reader.eventModule();
    event->driveID = reader.text("driveID");
    event->date = reader.date("date");
    event->additionalParams = reader.params("additionalParams");
    event->totalCallbackRequests = reader.number("totalCallbackRequests");
    event->totalNetworkRequests = reader.number("totalNetworkRequests");
    event->totalNetworkTime = reader.number("totalNetworkTime");
    event->totalTime = reader.number("totalTime");
    event->listingCacheTime = reader.number("listingCacheTime");
    event->listingNetworkTime = reader.number("listingNetworkTime");
    return finish(std::move(event), reader);
}

AnalyticsEventType CallbackListingPerformanceAnalyticsEvent::eventType() const
{
    return AnalyticsEventType::perDrive(driveID);
}

nlohmann::json CallbackListingPerformanceAnalyticsEvent::properties() const
{
    return Json{{"total_callback_requests", totalCallbackRequests}, {"total_network_requests", totalNetworkRequests},
                {"total_network_time_ms", totalNetworkTime},        {"total_time_ms", totalTime},
                {"fast_listing_time_ms", listingCacheTime},         {"slow_listing_time_ms", listingNetworkTime}};
}

// ---- Context menu ------------------------------------------------------------------------------------

Expected<std::shared_ptr<ContextMenuAnalyticsEvent>> ContextMenuAnalyticsEvent::decoded(const nlohmann::json& data)
{
    AnalyticsJsonReader reader(data);
    auto event = std::make_shared<ContextMenuAnalyticsEvent>();
    event->name = reader.eventName();
    event->module = reader.eventModule();
    event->driveID = reader.optionalText("driveID");
    event->date = reader.date("date");
    event->additionalParams = reader.params("additionalParams");
    event->menuItemLabel = reader.text("menuItemLabel");
    event->itemsSelected = reader.items("itemsSelected");
    return finish(std::move(event), reader);
}

AnalyticsEventType ContextMenuAnalyticsEvent::eventType() const
{
    return driveID ? AnalyticsEventType::perDrive(*driveID) : AnalyticsEventType::general();
}

nlohmann::json ContextMenuAnalyticsEvent::properties() const
{
    return Json{{"num_items_selected", itemsSelected.size()},
                {"menu_item_text", menuItemLabel},
                {"items_selected", itemsJson(itemsSelected)}};
}

Expected<std::shared_ptr<OpenedContextMenuAnalyticsEvent>> OpenedContextMenuAnalyticsEvent::decoded(const nlohmann::json& data)
{
    AnalyticsJsonReader reader(data);
    auto event = std::make_shared<OpenedContextMenuAnalyticsEvent>();
    event->name = reader.eventName();
    event->module = reader.eventModule();
    event->driveID = reader.optionalText("driveID");
    event->date = reader.date("date");
    event->additionalParams = reader.params("additionalParams");
    event->loadTime = reader.text("loadTime");
    event->itemsSelected = reader.items("itemsSelected");
    return finish(std::move(event), reader);
}

AnalyticsEventType OpenedContextMenuAnalyticsEvent::eventType() const
{
    return driveID ? AnalyticsEventType::perDrive(*driveID) : AnalyticsEventType::general();
}

nlohmann::json OpenedContextMenuAnalyticsEvent::properties() const
{
    return Json{{"num_items_selected", itemsSelected.size()},
                {"items_selected", itemsJson(itemsSelected)},
                {"load_time_ms", loadTime}};
}

Expected<std::shared_ptr<PartnerIntegrationAnalyticsEvent>> PartnerIntegrationAnalyticsEvent::decoded(const nlohmann::json& data)
{
    AnalyticsJsonReader reader(data);
    auto event = std::make_shared<PartnerIntegrationAnalyticsEvent>();
    event->name = reader.eventName();
    event->module = reader.eventModule();
    event->driveID = reader.text("driveID");
    event->date = reader.date("date");
    event->additionalParams = reader.params("additionalParams");
    event->menuItemLabel = reader.text("menuItemLabel");
    event->itemsSelected = reader.items("itemsSelected");
    event->appId = reader.text("appId");
    event->entryActionId = reader.text("entryActionId");
    return finish(std::move(event), reader);
}

AnalyticsEventType PartnerIntegrationAnalyticsEvent::eventType() const { return AnalyticsEventType::perDrive(driveID); }

nlohmann::json PartnerIntegrationAnalyticsEvent::properties() const
{
    return Json{{"num_items_selected", itemsSelected.size()},
                {"menu_item_text", menuItemLabel},
                {"items_selected", itemsJson(itemsSelected)},
                {"appId", appId},
                {"entryActionId", entryActionId}};
}

// ---- Renaming excluded path --------------------------------------------------------------------------

Expected<std::shared_ptr<RenamingExcludedPathAnalyticsEvent>> RenamingExcludedPathAnalyticsEvent::decoded(
    const nlohmann::json& data)
{
    AnalyticsJsonReader reader(data);
    auto event = std::make_shared<RenamingExcludedPathAnalyticsEvent>();
    event->name = reader.eventName();
    event->module = reader.eventModule();
    event->driveID = reader.text("driveID");
    event->date = reader.date("date");
    event->additionalParams = reader.params("additionalParams");
    event->source = reader.text("source");
    event->destination = reader.text("destination");
    return finish(std::move(event), reader);
}

AnalyticsEventType RenamingExcludedPathAnalyticsEvent::eventType() const { return AnalyticsEventType::perDrive(driveID); }

nlohmann::json RenamingExcludedPathAnalyticsEvent::properties() const
{
    return Json{{"source", source}, {"destination", destination}};
}
