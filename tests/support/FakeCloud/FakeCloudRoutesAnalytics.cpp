// The fake cloud's analytics endpoints: the warehouse batches of a device
// (POST /rest/public/1.0/device/<device id>/events, {"product", "events"}) and the storage service's local
// downloads (POST /api/StorageService/2.0/logLocalDownloadEvents, a JSON array of records). A batch of
// the wrong shape is answered 400; an accepted one is kept with its device id for the tests. Per-path
// faults apply as to every other route.
#include <regex>

#include "tests/support/FakeCloud/FakeCloudState.h"

namespace fakecloud {

namespace {

void answer(httplib::Response& response, int status, const nlohmann::json& body)
{
    response.status = status;
    response.set_content(body.dump(), "application/json");
}

bool isText(const nlohmann::json& object, const char* key)
{
    return object.contains(key) && object[key].is_string();
}

// {"product": text, "events": [{"module", "event", "event_datetime": texts, "properties": object}, ...]}
std::optional<std::string> warehouseShapeError(const nlohmann::json& body)
{
    if (!body.is_object() || !isText(body, "product") || !body.contains("events") || !body["events"].is_array())
        return "expected {\"product\", \"events\"}";
    for (const auto& record : body["events"]) {
        if (!record.is_object() || !isText(record, "module") || !isText(record, "event") || !isText(record, "event_datetime") ||
            !record.contains("properties") || !record["properties"].is_object())
            return "an event record lacks module, event, event_datetime or properties";
    }
    return std::nullopt;
}

// [{"source", "systemProcessName", "filePath", "username", "clientId": texts, "count", "eventTimestamp":
// integers, "fullRangeDownload": boolean, ...}, ...]
std::optional<std::string> localReadShapeError(const nlohmann::json& body)
{
    if (!body.is_array())
        return "expected an array of download records";
    for (const auto& record : body) {
        if (!record.is_object())
            return "a download record is not an object";
        for (const char* key : {"source", "systemProcessName", "filePath", "username", "clientId"})
            if (!isText(record, key))
                return std::string("a download record lacks ") + key;
        if (!record.contains("count") || !record["count"].is_number_integer() || !record.contains("eventTimestamp") ||
            !record["eventTimestamp"].is_number_integer())
            return "a download record lacks count or eventTimestamp";
        if (!record.contains("fullRangeDownload") || !record["fullRangeDownload"].is_boolean())
            return "a download record lacks fullRangeDownload";
    }
    return std::nullopt;
}

}  // namespace

void FakeCloud::State::installAnalyticsRoutes()
{
    auto route = [this](const httplib::Request& request, httplib::Response& response, bool warehouse) {
        std::string path = request.path;
        if (path.starts_with("/v5/"))
            path = path.substr(3);
        RecordedRequest record{request.method, request.path, request.target, {}, {}, {}, {}};
        for (const auto& [key, value] : request.headers)
            record.headers.emplace_back(key, value);
        std::optional<Fault> fault;
        {
            std::lock_guard lock(mutex);
            if (options.recordRequests) {
                requests.push_back(record);
                requests.back().body = request.body;
            }
            fault = takeFaultLocked(request.method, path, request);
        }
        changed.notify_all();
        if (fault) {
            if (fault->hold && !holdUntilReleased(record))
                return;
            if (!fault->hold && fault->holdFor.count() > 0 && !holdUntilReleased(record, fault->holdFor))
                return;
            if (fault->delay.count() > 0 && !sleepUnlessStopping(fault->delay))
                return;
            if (fault->status != 0) {
                response.status = fault->status;
                for (const auto& [name, value] : fault->headers)
                    response.set_header(name, value);
                response.set_content(fault->body, "application/json");
                return;
            }
        }
        if (options.requireAuthorization) {
            static const std::regex kOAuth("^OAUTH oauth_token=([^,]*),oauth_version=2\\.0$");
            std::smatch match;
            std::string authorization = request.get_header_value("Authorization");
            std::lock_guard lock(mutex);
            if (!std::regex_match(authorization, match, kOAuth) || !accessTokens.contains(match[1].str())) {
                answer(response, 401, {{"error", "unauthorized"}});
                return;
            }
        }
        auto body = nlohmann::json::parse(request.body, nullptr, false);
        if (body.is_discarded()) {
            answer(response, 400, {{"error", "bad JSON"}});
            return;
        }
        auto shapeError = warehouse ? warehouseShapeError(body) : localReadShapeError(body);
        if (shapeError) {
            answer(response, 400, {{"error", *shapeError}});
            return;
        }
        std::string deviceId;
        if (warehouse) {
            static const std::regex kDevice("^/rest/public/1\\.0/device/([^/]+)/events$");
            std::smatch match;
            if (std::regex_match(path, match, kDevice))
                deviceId = match[1].str();
        } else if (!body.empty()) {
            deviceId = body[0]["clientId"].get<std::string>();
        }
        {
            std::lock_guard lock(mutex);
            analyticsBatches.push_back({warehouse ? "events" : "logLocalDownloadEvents", deviceId, std::move(body)});
        }
        changed.notify_all();
        answer(response, 200, nlohmann::json::object());
    };
    server->Post(R"(/(v5/)?rest/public/1\.0/device/[^/]+/events)",
                 [route](const httplib::Request& request, httplib::Response& response) { route(request, response, true); });
    server->Post(R"(/(v5/)?api/StorageService/2\.0/logLocalDownloadEvents)",
                 [route](const httplib::Request& request, httplib::Response& response) { route(request, response, false); });
}

std::vector<FakeCloud::AnalyticsBatch> FakeCloud::analyticsBatches() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->analyticsBatches;
}

bool FakeCloud::waitForAnalyticsBatches(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_state->mutex);
    return m_state->changed.wait_for(lock, timeout, [&] { return m_state->analyticsBatches.size() >= count; });
}

void FakeCloud::clearAnalyticsBatches()
{
    std::lock_guard lock(m_state->mutex);
    m_state->analyticsBatches.clear();
}

}  // namespace fakecloud
