// The pieces of an analytics event's stored form that every process writes alike: the date as
// floating-point seconds since 2001-01-01 00:00:00 UTC, the head of a warehouse-bound event ("name",
// "module", an optional "driveID", "date", "additionalParams") and the file-manager extension's
// selected items. The application's event model and the extension, which may not link it, both write
// through these.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

using AnalyticsDate = std::chrono::system_clock::time_point;

// Text-to-text parameters the application replaces with its own; empty when another process sends an event.
using AnalyticsAdditionalParams = std::map<std::string, std::string>;

// One selected item's description from the file-manager extension: "type" ("folder" or "file"),
// "cloud_path", "local_path" and, for files, "extension".
using AnalyticsSelectedItems = std::vector<std::map<std::string, std::string>>;

// Seconds since 2001-01-01 00:00:00 UTC, the form every event date takes.
double analyticsReferenceSeconds(AnalyticsDate date);
// The point in time `seconds` after 2001-01-01 00:00:00 UTC.
AnalyticsDate analyticsDateFromReferenceSeconds(double seconds);

// "name", "module", ["driveID" when given], "date", "additionalParams", in this order.
nlohmann::ordered_json analyticsEventHead(const std::string& name, const std::string& module,
                                          const std::optional<std::string>& driveID, AnalyticsDate date,
                                          const AnalyticsAdditionalParams& params);
// The items as an array of objects with the items' keys.
nlohmann::ordered_json analyticsItemsJson(const AnalyticsSelectedItems& items);
