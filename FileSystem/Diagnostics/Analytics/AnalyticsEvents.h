// The analytics events the daemon hands to the application: one value struct per kind, with the keys of its
// "data" exactly as the application decodes them. The kind of an event is its type's name. Dates are
// written as floating-point seconds since 2001-01-01 00:00:00 UTC; an absent optional value is left out.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

using AnalyticsDate = std::chrono::system_clock::time_point;
// Text-to-text parameters the application replaces with its own; empty when the daemon sends an event.
using AnalyticsAdditionalParams = std::map<std::string, std::string>;
// One selected item's description from the file-manager extension ("type", "cloud_path", ...).
using AnalyticsSelectedItems = std::vector<std::map<std::string, std::string>>;

// Every event: its kind and its encoded "data" (keys in declaration order).
class AnalyticsEvent {
public:
    virtual ~AnalyticsEvent() = default;
    virtual std::string kind() const = 0;
    virtual nlohmann::ordered_json encoded() const = 0;
};

// A read of a file of the drive by an application.
struct LocalReadAnalyticsEvent final : AnalyticsEvent {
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
};

// One host found by the service discovery.
struct ServiceDiscoveryAnalyticsEvent final : AnalyticsEvent {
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
};

// A file the cloud no longer has was asked for.
struct FileMissingAnalyticsEvent final : AnalyticsEvent {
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
};

// Files the sync engine skipped.
struct FileSkippedAnalyticsEvent final : AnalyticsEvent {
    static constexpr const char* kKind = "FileSkippedAnalyticsEvent";
    struct EventProperties {
        std::string fileName;
        std::int64_t skipReason = 0;
        std::string source;  // "online" or "offline"
    };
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
};

// How long the application took to start.
struct AppStartupAnalyticsEvent final : AnalyticsEvent {
    static constexpr const char* kKind = "AppStartupAnalyticsEvent";
    std::string name = "startup_time";
    std::string module = "startup";
    AnalyticsDate date;
    AnalyticsAdditionalParams additionalParams;
    double startupTime = 0;  // milliseconds

    std::string kind() const override { return kKind; }
    nlohmann::ordered_json encoded() const override;
};

// One unstable-network episode of a drive (slow folder listings).
struct NetworkAnalyticsEvent final : AnalyticsEvent {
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
};

// The listing performance of one report period (means in milliseconds; counts as numbers).
struct CallbackListingPerformanceAnalyticsEvent final : AnalyticsEvent {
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
};

// A context-menu action clicked in the file manager.
struct ContextMenuAnalyticsEvent final : AnalyticsEvent {
    static constexpr const char* kKind = "ContextMenuAnalyticsEvent";
    std::string name;
    std::string module = "context_menu";
    std::optional<std::string> driveID;
    AnalyticsDate date;
    AnalyticsAdditionalParams additionalParams;
    std::string menuItemLabel;
    AnalyticsSelectedItems itemsSelected;

    std::string kind() const override { return kKind; }
    nlohmann::ordered_json encoded() const override;
};

// A context menu was built.
struct OpenedContextMenuAnalyticsEvent final : AnalyticsEvent {
    static constexpr const char* kKind = "OpenedContextMenuAnalyticsEvent";
    std::string name = "opened_context_menu";
    std::string module = "context_menu";
    std::optional<std::string> driveID;
    AnalyticsDate date;
    AnalyticsAdditionalParams additionalParams;
    std::string loadTime;  // milliseconds as decimal text
    AnalyticsSelectedItems itemsSelected;

    std::string kind() const override { return kKind; }
    nlohmann::ordered_json encoded() const override;
};

// A partner-integration action clicked in the file manager.
struct PartnerIntegrationAnalyticsEvent final : AnalyticsEvent {
    static constexpr const char* kKind = "PartnerIntegrationAnalyticsEvent";
    std::string name = "clicked_partner_integration";
    std::string module = "context_menu";
    std::string driveID;
    AnalyticsDate date;
    AnalyticsAdditionalParams additionalParams;
    std::string menuItemLabel;
    AnalyticsSelectedItems itemsSelected;
    std::string appId;
    std::string entryActionId;

    std::string kind() const override { return kKind; }
    nlohmann::ordered_json encoded() const override;
};

// A rename or move that involves a path kept out of offline sync.
struct RenamingExcludedPathAnalyticsEvent final : AnalyticsEvent {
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
};

// Seconds since 2001-01-01 00:00:00 UTC, the form every event date takes.
double analyticsReferenceSeconds(AnalyticsDate date);
