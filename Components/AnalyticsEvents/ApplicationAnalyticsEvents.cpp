#include "Components/AnalyticsEvents/ApplicationAnalyticsEvents.h"

#include "Components/AnalyticsEvents/AnalyticsJsonReader.h"

namespace {

using Ordered = nlohmann::ordered_json;
using Json = nlohmann::json;

Ordered head(const std::string& name, const std::string& module)
{
    Ordered object = Ordered::object();
    object["name"] = name;
    object["module"] = module;
    return object;
}

Ordered paramsJson(const AnalyticsAdditionalParams& params)
{
    Ordered object = Ordered::object();
    for (const auto& [key, value] : params)
        object[key] = value;
    return object;
}

ActionSource readSource(AnalyticsJsonReader& reader)
{
    auto raw = reader.integer("actionSource");
    auto source = actionSourceFromRaw(raw);
    if (!source) {
        reader.fail("dataCorrupted(actionSource: " + std::to_string(raw) + ")");
        return ActionSource::trayBar;
    }
    return *source;
}

AnalyticsEventType readGeneralType(AnalyticsJsonReader& reader)
{
    const auto* value = reader.value("eventType");
    if (!value) {
        reader.fail("keyNotFound(eventType)");
        return AnalyticsEventType::general();
    }
    auto type = AnalyticsEventType::fromKeyed(*value);
    if (!type) {
        reader.fail(type.error().message);
        return AnalyticsEventType::general();
    }
    return *type;
}

template <typename T>
Expected<std::shared_ptr<T>> finish(std::shared_ptr<T> event, const AnalyticsJsonReader& reader)
{
    if (auto error = reader.error())
        return makeUnexpected(*error);
    return event;
}

// Both general events store the same fields: name, module, date, eventType, additionalParams, actionSource.
template <typename T>
Ordered encodeGeneral(const T& event)
{
    Ordered object = head(event.name, event.module);
    object["date"] = analyticsReferenceSeconds(event.date);
    object["eventType"] = Ordered::parse(event.storedEventType.keyed().dump());
    object["additionalParams"] = paramsJson(event.additionalParams);
    object["actionSource"] = static_cast<int>(event.actionSource);
    return object;
}

template <typename T>
Expected<std::shared_ptr<T>> decodeGeneral(const nlohmann::json& data)
{
    AnalyticsJsonReader reader(data);
    auto event = std::make_shared<T>();
    event->name = reader.eventName();
    event->module = reader.eventModule();
    event->date = reader.date("date");
    event->storedEventType = readGeneralType(reader);
    event->additionalParams = reader.params("additionalParams");
    event->actionSource = readSource(reader);
    return finish(std::move(event), reader);
}

// name, module, driveID, date, additionalParams: the head of the per-drive user-interface events.
template <typename T>
Ordered perDriveHead(const T& event)
{
    Ordered object = head(event.name, event.module);
    object["driveID"] = event.driveID;
    object["date"] = analyticsReferenceSeconds(event.date);
    object["additionalParams"] = paramsJson(event.additionalParams);
    return object;
}

template <typename T>
void readPerDriveHead(AnalyticsJsonReader& reader, T& event)
{
    event.name = reader.eventName();
    event.module = reader.eventModule();
    event.driveID = reader.text("driveID");
    event.date = reader.date("date");
    event.additionalParams = reader.params("additionalParams");
}

}  // namespace

Ordered HomeTabPressedAnalyticsEvent::encoded() const { return encodeGeneral(*this); }
Expected<std::shared_ptr<HomeTabPressedAnalyticsEvent>> HomeTabPressedAnalyticsEvent::decoded(const nlohmann::json& data)
{
    return decodeGeneral<HomeTabPressedAnalyticsEvent>(data);
}
Json HomeTabPressedAnalyticsEvent::properties() const { return Json{{"click_source", analyticsValue(actionSource)}}; }

Ordered SyncAvailabilityAnalyticsEvent::encoded() const { return encodeGeneral(*this); }
Expected<std::shared_ptr<SyncAvailabilityAnalyticsEvent>> SyncAvailabilityAnalyticsEvent::decoded(const nlohmann::json& data)
{
    return decodeGeneral<SyncAvailabilityAnalyticsEvent>(data);
}
Json SyncAvailabilityAnalyticsEvent::properties() const { return Json{{"click_source", analyticsValue(actionSource)}}; }

Ordered RecentSelectedAnalyticsEvent::encoded() const
{
    Ordered object = perDriveHead(*this);
    object["actionSource"] = static_cast<int>(actionSource);
    object["rank"] = rank;
    return object;
}
Expected<std::shared_ptr<RecentSelectedAnalyticsEvent>> RecentSelectedAnalyticsEvent::decoded(const nlohmann::json& data)
{
    AnalyticsJsonReader reader(data);
    auto event = std::make_shared<RecentSelectedAnalyticsEvent>();
    readPerDriveHead(reader, *event);
    event->actionSource = readSource(reader);
    event->rank = reader.integer("rank");
    return finish(std::move(event), reader);
}
Json RecentSelectedAnalyticsEvent::properties() const
{
    return Json{{"recents_list_rank", rank}, {"recents_click_location", analyticsValue(actionSource)}, {"drive_ID", driveID}};
}

Ordered SearchSelectedAnalyticsEvent::encoded() const
{
    Ordered object = perDriveHead(*this);
    object["actionSource"] = static_cast<int>(actionSource);
    object["rank"] = rank;
    object["uuid"] = uuid;
    return object;
}
Expected<std::shared_ptr<SearchSelectedAnalyticsEvent>> SearchSelectedAnalyticsEvent::decoded(const nlohmann::json& data)
{
    AnalyticsJsonReader reader(data);
    auto event = std::make_shared<SearchSelectedAnalyticsEvent>();
    readPerDriveHead(reader, *event);
    event->actionSource = readSource(reader);
    event->rank = reader.integer("rank");
    event->uuid = reader.text("uuid");
    return finish(std::move(event), reader);
}
Json SearchSelectedAnalyticsEvent::properties() const
{
    return Json{{"search_result_rank", rank},
                {"search_click_location", analyticsValue(actionSource)},
                {"hash", uuid},
                {"drive_ID", driveID}};
}

Ordered SearchInitiatedAnalyticsEvent::encoded() const
{
    Ordered object = perDriveHead(*this);
    object["query"] = query;
    object["path"] = path;
    Ordered list = Ordered::array();
    for (const auto& filter : filters) {
        Ordered one = Ordered::object();
        for (const auto& [key, value] : filter)
            one[key] = value;
        list.push_back(std::move(one));
    }
    object["filters"] = std::move(list);
    object["driveLabel"] = driveLabel;
    object["uuid"] = uuid;
    object["hasMoreResults"] = hasMoreResults;
    object["resultsCount"] = resultsCount;
    object["executionTime"] = executionTime;
    return object;
}
Expected<std::shared_ptr<SearchInitiatedAnalyticsEvent>> SearchInitiatedAnalyticsEvent::decoded(const nlohmann::json& data)
{
    AnalyticsJsonReader reader(data);
    auto event = std::make_shared<SearchInitiatedAnalyticsEvent>();
    readPerDriveHead(reader, *event);
    event->query = reader.text("query");
    event->path = reader.text("path");
    event->filters = reader.items("filters");
    event->driveLabel = reader.text("driveLabel");
    event->uuid = reader.text("uuid");
    event->hasMoreResults = reader.boolean("hasMoreResults");
    event->resultsCount = reader.integer("resultsCount");
    event->executionTime = reader.number("executionTime");
    return finish(std::move(event), reader);
}
Json SearchInitiatedAnalyticsEvent::properties() const
{
    Json list = Json::array();
    for (const auto& filter : filters)
        list.push_back(Json(filter));
    return Json{{"search_terms", query}, {"search_path", path},          {"search_filters", std::move(list)},
                {"search_time", executionTime}, {"drive_label", driveLabel}, {"more_result", hasMoreResults},
                {"item_count", resultsCount},   {"hash", uuid},              {"drive_ID", driveID}};
}

Ordered SearchLazyLoadedAnalyticsEvent::encoded() const
{
    Ordered object = perDriveHead(*this);
    object["uuid"] = uuid;
    object["index"] = index;
    object["hasMoreResults"] = hasMoreResults;
    object["resultsCount"] = resultsCount;
    object["executionTime"] = executionTime;
    return object;
}
Expected<std::shared_ptr<SearchLazyLoadedAnalyticsEvent>> SearchLazyLoadedAnalyticsEvent::decoded(const nlohmann::json& data)
{
    AnalyticsJsonReader reader(data);
    auto event = std::make_shared<SearchLazyLoadedAnalyticsEvent>();
    readPerDriveHead(reader, *event);
    event->uuid = reader.text("uuid");
    event->index = reader.integer("index");
    event->hasMoreResults = reader.boolean("hasMoreResults");
    event->resultsCount = reader.integer("resultsCount");
    event->executionTime = reader.number("executionTime");
    return finish(std::move(event), reader);
}
Json SearchLazyLoadedAnalyticsEvent::properties() const
{
    return Json{{"lazy_load_time", executionTime}, {"more_result", hasMoreResults}, {"item_count", resultsCount},
                {"lazy_load_index", index},        {"hash", uuid},                  {"drive_id", driveID}};
}

Ordered ConnectFolderAnalyticsEvent::encoded() const
{
    Ordered object = head(name, module);
    object["driveID"] = driveID;
    object["date"] = analyticsReferenceSeconds(date);
    object["actionSource"] = static_cast<int>(actionSource);
    object["cloudPath"] = cloudPath;
    object["localPath"] = localPath;
    object["additionalParams"] = paramsJson(additionalParams);
    return object;
}
Expected<std::shared_ptr<ConnectFolderAnalyticsEvent>> ConnectFolderAnalyticsEvent::decoded(const nlohmann::json& data)
{
    AnalyticsJsonReader reader(data);
    auto event = std::make_shared<ConnectFolderAnalyticsEvent>();
    readPerDriveHead(reader, *event);
    event->actionSource = readSource(reader);
    event->cloudPath = reader.text("cloudPath");
    event->localPath = reader.text("localPath");
    return finish(std::move(event), reader);
}
Json ConnectFolderAnalyticsEvent::properties() const
{
    return Json{{"local_path", localPath}, {"cloud_path", cloudPath}, {"action_source", analyticsValue(actionSource)}};
}

Ordered DisconnectFolderAnalyticsEvent::encoded() const
{
    Ordered object = head(name, module);
    object["driveID"] = driveID;
    object["date"] = analyticsReferenceSeconds(date);
    object["actionSource"] = static_cast<int>(actionSource);
    object["localPath"] = localPath;
    object["additionalParams"] = paramsJson(additionalParams);
    return object;
}
Expected<std::shared_ptr<DisconnectFolderAnalyticsEvent>> DisconnectFolderAnalyticsEvent::decoded(const nlohmann::json& data)
{
    AnalyticsJsonReader reader(data);
    auto event = std::make_shared<DisconnectFolderAnalyticsEvent>();
    readPerDriveHead(reader, *event);
    event->actionSource = readSource(reader);
    event->localPath = reader.text("localPath");
    return finish(std::move(event), reader);
}
Json DisconnectFolderAnalyticsEvent::properties() const
{
    return Json{{"local_path", localPath}, {"action_source", analyticsValue(actionSource)}};
}

Ordered EventLimitReachedAnalyticsEvent::encoded() const
{
    Ordered object = head(name, module);
    object["date"] = analyticsReferenceSeconds(date);
    object["additionalParams"] = paramsJson(additionalParams);
    object["maxEventCount"] = maxEventCount;
    return object;
}
Expected<std::shared_ptr<EventLimitReachedAnalyticsEvent>> EventLimitReachedAnalyticsEvent::decoded(const nlohmann::json& data)
{
    AnalyticsJsonReader reader(data);
    auto event = std::make_shared<EventLimitReachedAnalyticsEvent>();
    event->name = reader.eventName();
    event->module = reader.eventModule();
    event->date = reader.date("date");
    event->additionalParams = reader.params("additionalParams");
    event->maxEventCount = reader.integer("maxEventCount");
    return finish(std::move(event), reader);
}

Ordered CollaborationAnalyticsEvent::encoded() const
{
    Ordered object = head(name, module);
    object["appId"] = appId;
    object["driveId"] = driveId;
    object["entryActionId"] = entryActionId;
    object["date"] = analyticsReferenceSeconds(date);
    object["additionalParams"] = paramsJson(additionalParams);
    return object;
}
Expected<std::shared_ptr<CollaborationAnalyticsEvent>> CollaborationAnalyticsEvent::decoded(const nlohmann::json& data)
{
    AnalyticsJsonReader reader(data);
    auto event = std::make_shared<CollaborationAnalyticsEvent>();
    event->name = reader.eventName();
    event->module = reader.eventModule();
    event->appId = reader.text("appId");
    event->driveId = reader.text("driveId");
    event->entryActionId = reader.text("entryActionId");
    event->date = reader.date("date");
    event->additionalParams = reader.params("additionalParams");
    return finish(std::move(event), reader);
}
