// The analytics events raised only inside the application: the main window's, search's and recent
// files' events, the offline-folder events, the bucket-limit event and the co-editing event. Same shape as
// the cross-process events (AnalyticsEvents.h); the first eight are registered with the application's
// coder so that their buckets survive a restart.
#pragma once

#include "Components/AnalyticsEvents/AnalyticsEvents.h"
#include "Components/AnalyticsEvents/AnalyticsVocabulary.h"

// The home tab was shown. General.
struct HomeTabPressedAnalyticsEvent final : BigQueryAnalyticsEvent {
    static constexpr const char* kKind = "HomeTabPressedAnalyticsEvent";
    std::string name = "home_clicked";
    std::string module = "home_tab";
    AnalyticsDate date = std::chrono::system_clock::now();
    AnalyticsEventType storedEventType = AnalyticsEventType::general();
    AnalyticsAdditionalParams additionalParams;
    ActionSource actionSource = ActionSource::homeTab;

    explicit HomeTabPressedAnalyticsEvent(ActionSource source = ActionSource::homeTab) : actionSource(source) {}
    std::string kind() const override { return kKind; }
    nlohmann::ordered_json encoded() const override;
    static Expected<std::shared_ptr<HomeTabPressedAnalyticsEvent>> decoded(const nlohmann::json& data);
    AnalyticsEventType eventType() const override { return storedEventType; }
    nlohmann::json properties() const override;
    ORVANE_BIGQUERY_EVENT_ACCESSORS
};

// Desktop sync was switched off ("airplane_mode_enabled") or on ("airplane_mode_disabled"). General.
struct SyncAvailabilityAnalyticsEvent final : BigQueryAnalyticsEvent {
    static constexpr const char* kKind = "SyncAvailabilityAnalyticsEvent";
    std::string name = "airplane_mode_enabled";
    std::string module = "app";
    AnalyticsDate date = std::chrono::system_clock::now();
    AnalyticsEventType storedEventType = AnalyticsEventType::general();
    AnalyticsAdditionalParams additionalParams;
    ActionSource actionSource = ActionSource::bottomBar;

    SyncAvailabilityAnalyticsEvent() = default;
    SyncAvailabilityAnalyticsEvent(std::string eventName, ActionSource source) : name(std::move(eventName)), actionSource(source) {}
    std::string kind() const override { return kKind; }
    nlohmann::ordered_json encoded() const override;
    static Expected<std::shared_ptr<SyncAvailabilityAnalyticsEvent>> decoded(const nlohmann::json& data);
    AnalyticsEventType eventType() const override { return storedEventType; }
    nlohmann::json properties() const override;
    ORVANE_BIGQUERY_EVENT_ACCESSORS
};

// An entry of the recent-files list was acted on. Per drive.
struct RecentSelectedAnalyticsEvent final : BigQueryAnalyticsEvent {
    static constexpr const char* kKind = "RecentSelectedAnalyticsEvent";
    std::string name = "recents_clicked";
    std::string module = "home_tab";
    std::string driveID;
    AnalyticsDate date = std::chrono::system_clock::now();
    AnalyticsAdditionalParams additionalParams;
    ActionSource actionSource = ActionSource::item;
    std::int64_t rank = 0;

    std::string kind() const override { return kKind; }
    nlohmann::ordered_json encoded() const override;
    static Expected<std::shared_ptr<RecentSelectedAnalyticsEvent>> decoded(const nlohmann::json& data);
    AnalyticsEventType eventType() const override { return AnalyticsEventType::perDrive(driveID); }
    nlohmann::json properties() const override;
    ORVANE_BIGQUERY_EVENT_ACCESSORS
};

// A search result was acted on. Per drive.
struct SearchSelectedAnalyticsEvent final : BigQueryAnalyticsEvent {
    static constexpr const char* kKind = "SearchSelectedAnalyticsEvent";
    std::string name = "search_clicked";
    std::string module = "home_tab";
    std::string driveID;
    AnalyticsDate date = std::chrono::system_clock::now();
    AnalyticsAdditionalParams additionalParams;
    ActionSource actionSource = ActionSource::item;
    std::int64_t rank = 0;
    std::string uuid;

    std::string kind() const override { return kKind; }
    nlohmann::ordered_json encoded() const override;
    static Expected<std::shared_ptr<SearchSelectedAnalyticsEvent>> decoded(const nlohmann::json& data);
    AnalyticsEventType eventType() const override { return AnalyticsEventType::perDrive(driveID); }
    nlohmann::json properties() const override;
    ORVANE_BIGQUERY_EVENT_ACCESSORS
};

// The first page of a search came back (or the search failed: no more results, none counted). Per drive.
struct SearchInitiatedAnalyticsEvent final : BigQueryAnalyticsEvent {
    static constexpr const char* kKind = "SearchInitiatedAnalyticsEvent";
    std::string name = "search_initiated";
    std::string module = "home_tab";
    std::string driveID;
    AnalyticsDate date = std::chrono::system_clock::now();
    AnalyticsAdditionalParams additionalParams;
    std::string query;
    std::string path;
    std::vector<std::map<std::string, std::string>> filters;
    std::string driveLabel;
    std::string uuid;
    bool hasMoreResults = false;
    std::int64_t resultsCount = 0;
    double executionTime = 0;

    std::string kind() const override { return kKind; }
    nlohmann::ordered_json encoded() const override;
    static Expected<std::shared_ptr<SearchInitiatedAnalyticsEvent>> decoded(const nlohmann::json& data);
    AnalyticsEventType eventType() const override { return AnalyticsEventType::perDrive(driveID); }
    nlohmann::json properties() const override;
    ORVANE_BIGQUERY_EVENT_ACCESSORS
};

// A further page of search results came back. Per drive.
struct SearchLazyLoadedAnalyticsEvent final : BigQueryAnalyticsEvent {
    static constexpr const char* kKind = "SearchLazyLoadedAnalyticsEvent";
    std::string name = "lazy_load";
    std::string module = "home_tab";
    std::string driveID;
    AnalyticsDate date = std::chrono::system_clock::now();
    AnalyticsAdditionalParams additionalParams;
    std::string uuid;
    std::int64_t index = 0;
    bool hasMoreResults = false;
    std::int64_t resultsCount = 0;
    double executionTime = 0;

    std::string kind() const override { return kKind; }
    nlohmann::ordered_json encoded() const override;
    static Expected<std::shared_ptr<SearchLazyLoadedAnalyticsEvent>> decoded(const nlohmann::json& data);
    AnalyticsEventType eventType() const override { return AnalyticsEventType::perDrive(driveID); }
    nlohmann::json properties() const override;
    ORVANE_BIGQUERY_EVENT_ACCESSORS
};

// A cloud folder was connected for offline use. Per drive.
struct ConnectFolderAnalyticsEvent final : BigQueryAnalyticsEvent {
    static constexpr const char* kKind = "ConnectFolderAnalyticsEvent";
    std::string name = "folder_connected";
    std::string module = "offline";
    std::string driveID;
    AnalyticsDate date = std::chrono::system_clock::now();
    ActionSource actionSource = ActionSource::item;
    std::string cloudPath;
    std::string localPath;
    AnalyticsAdditionalParams additionalParams;

    std::string kind() const override { return kKind; }
    nlohmann::ordered_json encoded() const override;
    static Expected<std::shared_ptr<ConnectFolderAnalyticsEvent>> decoded(const nlohmann::json& data);
    AnalyticsEventType eventType() const override { return AnalyticsEventType::perDrive(driveID); }
    nlohmann::json properties() const override;
    ORVANE_BIGQUERY_EVENT_ACCESSORS
};

// A connected folder was disconnected. Per drive.
struct DisconnectFolderAnalyticsEvent final : BigQueryAnalyticsEvent {
    static constexpr const char* kKind = "DisconnectFolderAnalyticsEvent";
    std::string name = "folder_disconnected";
    std::string module = "offline";
    std::string driveID;
    AnalyticsDate date = std::chrono::system_clock::now();
    ActionSource actionSource = ActionSource::item;
    std::string localPath;
    AnalyticsAdditionalParams additionalParams;

    std::string kind() const override { return kKind; }
    nlohmann::ordered_json encoded() const override;
    static Expected<std::shared_ptr<DisconnectFolderAnalyticsEvent>> decoded(const nlohmann::json& data);
    AnalyticsEventType eventType() const override { return AnalyticsEventType::perDrive(driveID); }
    nlohmann::json properties() const override;
    ORVANE_BIGQUERY_EVENT_ACCESSORS
};

// A bucket stopped accepting events at its cap. General; stored by the bucket itself, so it keeps empty
// additional parameters. Never crosses processes, but is written to the bucket's archive.
struct EventLimitReachedAnalyticsEvent final : BigQueryAnalyticsEvent {
    static constexpr const char* kKind = "EventLimitReachedAnalyticsEvent";
    std::string name = "event_limit_reached";
    std::string module = "data_collection";
    AnalyticsDate date = std::chrono::system_clock::now();
    AnalyticsAdditionalParams additionalParams;
    std::int64_t maxEventCount = 0;

    explicit EventLimitReachedAnalyticsEvent(std::int64_t limit = 0) : maxEventCount(limit) {}
    std::string kind() const override { return kKind; }
    nlohmann::ordered_json encoded() const override;
    static Expected<std::shared_ptr<EventLimitReachedAnalyticsEvent>> decoded(const nlohmann::json& data);
    AnalyticsEventType eventType() const override { return AnalyticsEventType::general(); }
    nlohmann::json properties() const override { return nlohmann::json{{"max_event_count", maxEventCount}}; }
    ORVANE_BIGQUERY_EVENT_ACCESSORS
};

// The user started ("start_collab_from_file_open") or joined ("join_collab_from_file_open") co-editing.
// Per drive.
struct CollaborationAnalyticsEvent final : BigQueryAnalyticsEvent {
    static constexpr const char* kKind = "CollaborationAnalyticsEvent";
    std::string name = "start_collab_from_file_open";
    std::string module = "collab_mode";
    std::string appId;
    std::string driveId;
    std::string entryActionId;
    AnalyticsDate date = std::chrono::system_clock::now();
    AnalyticsAdditionalParams additionalParams;

    std::string kind() const override { return kKind; }
    nlohmann::ordered_json encoded() const override;
    static Expected<std::shared_ptr<CollaborationAnalyticsEvent>> decoded(const nlohmann::json& data);
    AnalyticsEventType eventType() const override { return AnalyticsEventType::perDrive(driveId); }
    nlohmann::json properties() const override
    {
        return nlohmann::json{{"appId", appId}, {"entryActionId", entryActionId}};
    }
    ORVANE_BIGQUERY_EVENT_ACCESSORS
};
