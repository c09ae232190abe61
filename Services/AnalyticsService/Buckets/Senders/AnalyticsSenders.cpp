// The two senders' requests and records.
#include "Services/AnalyticsService/Buckets/Senders/BigQueryAnalyticsSender.h"
#include "Services/AnalyticsService/Buckets/Senders/LocalEventsAnalyticsSender.h"

namespace {

// Goes out as "product" in the warehouse batch and as "source" in each local-read record, so a
// change here alters both payloads.
constexpr const char* kProductCode = "OVD";

// Holds what the two pipelines' requests have in common: a POST with a 60-second timeout and the
// same excluded status codes. Path, body, encoding and the vortiqSupported flag differ and come
// from the caller.
BaseRequest::Fields analyticsFields(std::string endpoint, nlohmann::json parameters, ParameterEncoding encoding,
                                    bool vortiqSupported)
{
    BaseRequest::Fields fields;
    fields.endpoint = std::move(endpoint);
    fields.parameters = std::move(parameters);
    fields.encoding = encoding;
    fields.method = HTTPMethod::post;
    fields.timeout = std::chrono::seconds(60);
    fields.vortiqSupported = vortiqSupported;
    fields.excludedStatusCodes = BaseRequest::clientErrors();
    return fields;
}

}  // namespace

// Only the queue label is this class's own; the base class keeps the providers and runs the whole
// send.
BigQueryAnalyticsSender::BigQueryAnalyticsSender(std::shared_ptr<OVBackendProvider> backendProvider,
                                                 std::shared_ptr<OVDrivesProvider> drivesProvider,
                                                 std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor,
                                                 std::shared_ptr<Logger> logger)
    : AnalyticsRequestSender("com.orvane.analytics.bigQueryEventsSender", std::move(backendProvider),
                             std::move(drivesProvider), std::move(connectionMonitor), std::move(logger))
{
}

nlohmann::json BigQueryAnalyticsSender::record(const BigQueryAnalyticsEvent& event, const Drive& drive)
{
    // A local copy, so filling in the drive's values does not change the event. An event that
    // already has a "username" keeps it, and the drive's is used only when the key is absent.
    auto properties = event.propertiesWithAdditionalParams();
    if (!properties.contains("username"))
        properties["username"] = drive.username;
    if (!properties.contains("orvane_domain"))
        properties["orvane_domain"] = drive.domainURLString;
    return nlohmann::json{{"module", event.eventModule()},
                          {"event", event.eventName()},
                          {"event_datetime", analyticsWarehouseDateText(event.eventDate())},
                          {"properties", std::move(properties)}};
}

// Called by the base class once per non-empty sub-bucket, after cannotSend() has ruled out an
// empty device id; without that check the path would contain an empty segment.
RequestPtr BigQueryAnalyticsSender::makeRequest(const Drive& drive, const AggregatableSubBucket& subBucket) const
{
    // Made an array explicitly, because a default-constructed json is null and would be sent as
    // null if no event were added.
    nlohmann::json events = nlohmann::json::array();
    for (const auto& event : subBucket.events()) {
        // The sub-bucket holds events through a general type, so each one is tested; an event of
        // another type is left out of the batch.
        if (const auto* warehouse = dynamic_cast<const BigQueryAnalyticsEvent*>(event.get()))
            events.push_back(record(*warehouse, drive));
    }
    auto endpoint = "/rest/public/1.0/device/" + drive.deviceID + "/events";
    auto fields = analyticsFields(endpoint, nlohmann::json{{"product", kProductCode}, {"events", std::move(events)}},
                                  ParameterEncoding::json, false);
    // The path is given twice: `endpoint` has the device id as it stands, and this one has it
    // escaped as a single path segment, so that a character such as "/" in the id cannot split it.
    // Both must keep the same shape: for the id "d1" the plain path is
    // "/rest/public/1.0/device/d1/events".
    fields.encodedEndpoint = "/rest/public/1.0/device/" + BaseRequest::escapedSegment(drive.deviceID) + "/events";
    return std::make_shared<BaseRequest>("BigQueryAnalyticsRequest", std::move(fields));
}

LocalEventsAnalyticsSender::LocalEventsAnalyticsSender(std::shared_ptr<OVBackendProvider> backendProvider,
                                                       std::shared_ptr<OVDrivesProvider> drivesProvider,
                                                       std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor,
                                                       std::shared_ptr<Logger> logger)
    : AnalyticsRequestSender("com.orvane.analytics.localReadEventsSender", std::move(backendProvider),
                             std::move(drivesProvider), std::move(connectionMonitor), std::move(logger))
{
}

// Builds the record from the merged read and the drive alone, without any sender state, hence
// static. "count" carries how many reads were merged into the event, so one record can stand for
// several reads.
nlohmann::json LocalEventsAnalyticsSender::record(const LocalReadAnalyticsEvent& event, const Drive& drive)
{
    // A missing group or entry id is written as JSON null rather than left out, so every record
    // has the same set of keys. The explicit json(...) on both branches gives the conditional
    // expression one common type.
    return nlohmann::json{{"source", kProductCode},
                          {"systemProcessName", event.appName},
                          {"fullRangeDownload", true},
                          {"filePath", event.path},
                          {"groupId", event.groupId ? nlohmann::json(*event.groupId) : nlohmann::json(nullptr)},
                          {"entryId", event.entryId ? nlohmann::json(*event.entryId) : nlohmann::json(nullptr)},
                          {"username", drive.username + "@" + drive.actualDomain()},
                          {"count", event.count},
                          {"eventTimestamp", analyticsUnixSeconds(event.startDate)},
                          {"clientId", drive.deviceID},
                          {"clientIpAddress", ""},
                          {"rangeHeader", ""},
                          {"size", ""}};
}

// Overrides no cannotSend(), so a drive without a device id is still served here; its records then
// carry an empty "clientId".
RequestPtr LocalEventsAnalyticsSender::makeRequest(const Drive& drive, const AggregatableSubBucket& subBucket) const
{
    nlohmann::json payload = nlohmann::json::array();
    for (const auto& event : subBucket.events()) {
        if (const auto* read = dynamic_cast<const LocalReadAnalyticsEvent*>(event.get()))
            payload.push_back(record(*read, drive));
    }
    // The double braces make a json object with the single key "payload" holding the records.
    // Unlike the warehouse path, this endpoint is fixed and needs no escaped form.
    return std::make_shared<BaseRequest>(
        "LocalEventsAnalyticsRequest",
        analyticsFields("/api/StorageService/2.0/logLocalDownloadEvents", nlohmann::json{{"payload", std::move(payload)}},
                        ParameterEncoding::jsonArray, true));
}
