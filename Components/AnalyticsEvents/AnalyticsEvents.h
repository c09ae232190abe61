// The analytics events that cross processes (the daemon's and the file-manager extension's kinds): one
// struct per kind, with the keys of its stored form exactly as every process reads them, its properties,
// its log form and, for the mergeable ones, its merge. The kind of an event is its type's name. Dates are
// written as floating-point seconds since 2001-01-01 00:00:00 UTC; an absent optional value is left out.
//
// Events are plain data: built on one thread, then only read, except that the application's facade sets
// the additional parameters of a warehouse-bound event once before it files it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/Analytics/MenuAnalyticsRecords.h"
#include "Components/AnalyticsEvents/AggregateKey.h"
#include "Components/AnalyticsEvents/AnalyticsEvent.h"
#include "Components/AnalyticsEvents/AnalyticsEventType.h"
#include "Components/AnalyticsEvents/BigQueryAnalyticsEvent.h"
#include "Components/AnalyticsEvents/CounterAggregatableAnalyticsEvent.h"
#include "Components/AnalyticsEvents/SetAggregatableAnalyticsEvent.h"
#include "Platform/Error.h"

// The accessors every warehouse-bound struct answers from its fields of the same names.
#define ORVANE_BIGQUERY_EVENT_ACCESSORS                                                                  \
    const std::string& eventName() const override { return name; }                                     \
    const std::string& eventModule() const override { return module; }                                 \
    AnalyticsDate eventDate() const override { return date; }                                          \
    const AnalyticsAdditionalParams& additionalParameters() const override { return additionalParams; } \
    void setAdditionalParameters(AnalyticsAdditionalParams params) override { additionalParams = std::move(params); }

// A read of a file of the drive by an application.
struct LocalReadAnalyticsEvent final : CounterAggregatableAnalyticsEvent {
    static constexpr const char* kKind = "LocalReadAnalyticsEvent";
    std::string path;
    std::optional<std::string> groupId;
    std::optional<std::string> entryId;
    std::string appName;
    std::string driveId;
    AnalyticsDate startDate;
    AnalyticsDate endDate;
    std::int64_t count = 1;

    std::string kind() const override { return kKind; }
    nlohmann::ordered_json encoded() const override;
    static Expected<std::shared_ptr<LocalReadAnalyticsEvent>> decoded(const nlohmann::json& data);
    AnalyticsEventType eventType() const override { return AnalyticsEventType::localEvent(driveId); }
    nlohmann::json properties() const override;
    nlohmann::json jsonRepresentation() const override;
    AggregateKey aggregateKey() const override { return AggregateKey::localRead(path, entryId, appName); }
    // Same file fields; the earlier start, the later end, the sum of the counts.
    std::shared_ptr<AnalyticsEvent> aggregate(const AnalyticsEvent& other) const override;
    std::int64_t eventCount() const override { return count; }
};

// One host found by the service discovery.
struct ServiceDiscoveryAnalyticsEvent final : BigQueryAnalyticsEvent {
    static constexpr const char* kKind = "ServiceDiscoveryAnalyticsEvent";
    std::string name = "latency";
    std::string module = "service_discovery";
    std::string driveID;
    AnalyticsDate date;  // the start of the discovery run
    AnalyticsAdditionalParams additionalParams;
    std::int64_t hostType = 0;  // 0: the cloud, 1: the appliance
    std::string hostName;
    std::optional<std::int64_t> responseTime;
    std::string bssid;

    std::string kind() const override { return kKind; }
    nlohmann::ordered_json encoded() const override;
    static Expected<std::shared_ptr<ServiceDiscoveryAnalyticsEvent>> decoded(const nlohmann::json& data);
    AnalyticsEventType eventType() const override;
    nlohmann::json properties() const override;
    ORVANE_BIGQUERY_EVENT_ACCESSORS
};

// A file the cloud no longer has was asked for.
struct FileMissingAnalyticsEvent final : BigQueryAnalyticsEvent, CounterAggregatableAnalyticsEvent {
    static constexpr const char* kKind = "FileMissingAnalyticsEvent";
    std::string name = "requested_file_doesnt_exist";
    std::string module = "DownloadFileTask";
    std::string driveID;
    AnalyticsDate date;
    AnalyticsAdditionalParams additionalParams;
    std::string fileName;
    std::string entryId;
    std::int64_t count = 1;

    // Stamped with the current time.
    static FileMissingAnalyticsEvent make(std::string driveID, std::string fileName, std::string entryId,
                                          std::int64_t count);
    std::string kind() const override { return kKind; }
    nlohmann::ordered_json encoded() const override;
    static Expected<std::shared_ptr<FileMissingAnalyticsEvent>> decoded(const nlohmann::json& data);
    AnalyticsEventType eventType() const override;
    nlohmann::json properties() const override;
    ORVANE_BIGQUERY_EVENT_ACCESSORS
    AggregateKey aggregateKey() const override { return AggregateKey::fileMissing(fileName); }
    // The held event's file, entry id, drive and parameters, the sum of the counts, dated now.
    std::shared_ptr<AnalyticsEvent> aggregate(const AnalyticsEvent& other) const override;
    std::int64_t eventCount() const override { return count; }
};

// One file the sync engine skipped (FileSkippedAnalyticsEvent::EventProperties).
struct FileSkippedEventProperties {
    std::string fileName;
    std::int64_t skipReason = 0;
    std::string source;  // "online" or "offline"
};

// Files the sync engine skipped.
struct FileSkippedAnalyticsEvent final : BigQueryAnalyticsEvent, SetAggregatableAnalyticsEvent<FileSkippedEventProperties> {
    static constexpr const char* kKind = "FileSkippedAnalyticsEvent";
    std::string name = "skipped_files_report";
    std::string module = "app";
    std::string driveID;
    AnalyticsDate date;
    AnalyticsAdditionalParams additionalParams;
    EventProperties eventProperties;
    std::vector<EventProperties> items;

    // One skipped file; `items` holds it alone. Stamped with the current time.
    static FileSkippedAnalyticsEvent make(std::string driveID, std::string fileName, std::int64_t skipReason,
                                          std::string source);
    std::string kind() const override { return kKind; }
    nlohmann::ordered_json encoded() const override;
    static Expected<std::shared_ptr<FileSkippedAnalyticsEvent>> decoded(const nlohmann::json& data);
    AnalyticsEventType eventType() const override;
    nlohmann::json properties() const override;
    ORVANE_BIGQUERY_EVENT_ACCESSORS
    AggregateKey aggregateKey() const override { return AggregateKey::fileSkipped(driveID); }
    // The held items, then the other's items whose file name (compared in NFC) is not listed yet, dated now.
    std::shared_ptr<AnalyticsEvent> aggregate(const AnalyticsEvent& other) const override;    const std::vector<EventProperties>& aggregatedItems() const override { return items; }
};

// How long the application took to start.
struct AppStartupAnalyticsEvent final : BigQueryAnalyticsEvent {
    static constexpr const char* kKind = "AppStartupAnalyticsEvent";
    std::string name = "startup_time";
    std::string module = "startup";
    AnalyticsDate date;
    AnalyticsAdditionalParams additionalParams;
    double startupTime = 0;  // milliseconds

    std::string kind() const override { return kKind; }
    nlohmann::ordered_json encoded() const override;
    static Expected<std::shared_ptr<AppStartupAnalyticsEvent>> decoded(const nlohmann::json& data);
    AnalyticsEventType eventType() const override;
    nlohmann::json properties() const override;
    ORVANE_BIGQUERY_EVENT_ACCESSORS
};

// One unstable-network episode of a drive (slow folder listings).
struct NetworkAnalyticsEvent final : BigQueryAnalyticsEvent {
    static constexpr const char* kKind = "NetworkAnalyticsEvent";
    std::string name = "unstable_network_warning";
    std::string module = "network";
    std::string driveID;
    AnalyticsDate date;
    AnalyticsAdditionalParams additionalParams;
    std::int64_t totalWarningCount = 0;
    std::int64_t totalListingCount = 0;
    std::string uuid;
    std::int64_t warningsCount = 0;
    std::string startDateString;
    std::string endDateString;

    // Stamped with the current time.
    static NetworkAnalyticsEvent make(std::string driveID, std::int64_t totalWarningCount,
                                      std::int64_t totalListingCount, std::string uuid, std::int64_t warningsCount,
                                      std::string startDateString, std::string endDateString);
    std::string kind() const override { return kKind; }
    nlohmann::ordered_json encoded() const override;
    static Expected<std::shared_ptr<NetworkAnalyticsEvent>> decoded(const nlohmann::json& data);
    AnalyticsEventType eventType() const override;
    nlohmann::json properties() const override;
    ORVANE_BIGQUERY_EVENT_ACCESSORS
};

// The listing performance of one report period (means in milliseconds; counts as numbers).
struct CallbackListingPerformanceAnalyticsEvent final : BigQueryAnalyticsEvent {
    static constexpr const char* kKind = "CallbackListingPerformanceAnalyticsEvent";
    std::string name = "callback_listing_performance";
    std::string module = "performance";
    std::string driveID;
    AnalyticsDate date;
    AnalyticsAdditionalParams additionalParams;
    double totalCallbackRequests = 0;
    double totalNetworkRequests = 0;
    double totalNetworkTime = 0;
    double totalTime = 0;
    double listingCacheTime = 0;
    double listingNetworkTime = 0;

    // Stamped with the current time.
    static CallbackListingPerformanceAnalyticsEvent make(std::string driveID, double totalCallbackRequests,
                                                         double totalNetworkRequests, double totalNetworkTime,
                                                         double totalTime, double listingCacheTime,
                                                         double listingNetworkTime);
    std::string kind() const override { return kKind; }
    nlohmann::ordered_json encoded() const override;
    static Expected<std::shared_ptr<CallbackListingPerformanceAnalyticsEvent>> decoded(const nlohmann::json& data);
    AnalyticsEventType eventType() const override;
    nlohmann::json properties() const override;
    ORVANE_BIGQUERY_EVENT_ACCESSORS
};

// The three events of the file-manager extension's menus: their fields and stored form are the records
// the extension writes (Common/Analytics/MenuAnalyticsRecords.h).

// A context-menu action clicked in the file manager.
struct ContextMenuAnalyticsEvent final : BigQueryAnalyticsEvent, ContextMenuAnalyticsRecord {
    using ContextMenuAnalyticsRecord::kKind;

    std::string kind() const override { return kKind; }
    nlohmann::ordered_json encoded() const override { return ContextMenuAnalyticsRecord::encoded(); }
    static Expected<std::shared_ptr<ContextMenuAnalyticsEvent>> decoded(const nlohmann::json& data);
    AnalyticsEventType eventType() const override;
    nlohmann::json properties() const override;
    ORVANE_BIGQUERY_EVENT_ACCESSORS
};

// A context menu was built.
struct OpenedContextMenuAnalyticsEvent final : BigQueryAnalyticsEvent, OpenedContextMenuAnalyticsRecord {
    using OpenedContextMenuAnalyticsRecord::kKind;

    std::string kind() const override { return kKind; }
    nlohmann::ordered_json encoded() const override { return OpenedContextMenuAnalyticsRecord::encoded(); }
    static Expected<std::shared_ptr<OpenedContextMenuAnalyticsEvent>> decoded(const nlohmann::json& data);
    AnalyticsEventType eventType() const override;
    nlohmann::json properties() const override;
    ORVANE_BIGQUERY_EVENT_ACCESSORS
};

// A partner-integration action clicked in the file manager.
struct PartnerIntegrationAnalyticsEvent final : BigQueryAnalyticsEvent, PartnerIntegrationAnalyticsRecord {
    using PartnerIntegrationAnalyticsRecord::kKind;

    std::string kind() const override { return kKind; }
    nlohmann::ordered_json encoded() const override { return PartnerIntegrationAnalyticsRecord::encoded(); }
    static Expected<std::shared_ptr<PartnerIntegrationAnalyticsEvent>> decoded(const nlohmann::json& data);
    AnalyticsEventType eventType() const override;
    nlohmann::json properties() const override;
    ORVANE_BIGQUERY_EVENT_ACCESSORS
};

// A rename or move that involves a path kept out of offline sync.
struct RenamingExcludedPathAnalyticsEvent final : BigQueryAnalyticsEvent {
    static constexpr const char* kKind = "RenamingExcludedPathAnalyticsEvent";
    std::string name = "renaming_excluded_path";
    std::string module = "file_system";
    std::string driveID;
    AnalyticsDate date;
    AnalyticsAdditionalParams additionalParams;
    std::string source;
    std::string destination;

    // Stamped with the current time.
    static RenamingExcludedPathAnalyticsEvent make(std::string driveID, std::string source, std::string destination);
    std::string kind() const override { return kKind; }
    nlohmann::ordered_json encoded() const override;
    static Expected<std::shared_ptr<RenamingExcludedPathAnalyticsEvent>> decoded(const nlohmann::json& data);
    AnalyticsEventType eventType() const override;
    nlohmann::json properties() const override;
    ORVANE_BIGQUERY_EVENT_ACCESSORS
};

// "yyyy-MM-dd'T'HH:mm:ss.SSS" in UTC: the warehouse record's "event_datetime".
std::string analyticsWarehouseDateText(AnalyticsDate date);
// "yyyy-MM-dd HH:mm:ss +hhmm" in the system time zone: the log form's "event_datetime".
std::string analyticsEventDateText(AnalyticsDate date);
// Whole seconds since 1970 (the fraction cut off toward zero).
std::int64_t analyticsUnixSeconds(AnalyticsDate date);
