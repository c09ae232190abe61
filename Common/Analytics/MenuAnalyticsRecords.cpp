#include "Common/Analytics/MenuAnalyticsRecords.h"

nlohmann::ordered_json ContextMenuAnalyticsRecord::encoded() const
{
    auto object = analyticsEventHead(name, module, driveID, date, additionalParams);
    object["menuItemLabel"] = menuItemLabel;
    object["itemsSelected"] = analyticsItemsJson(itemsSelected);
    return object;
}

nlohmann::ordered_json OpenedContextMenuAnalyticsRecord::encoded() const
{
    auto object = analyticsEventHead(name, module, driveID, date, additionalParams);
    object["loadTime"] = loadTime;
    object["itemsSelected"] = analyticsItemsJson(itemsSelected);
    return object;
}

nlohmann::ordered_json PartnerIntegrationAnalyticsRecord::encoded() const
{
    auto object = analyticsEventHead(name, module, driveID, date, additionalParams);
    object["menuItemLabel"] = menuItemLabel;
    object["itemsSelected"] = analyticsItemsJson(itemsSelected);
    object["appId"] = appId;
    object["entryActionId"] = entryActionId;
    return object;
}
