// The fake cloud's crash-report endpoint: POST /api/<project>/store/ with the project key in the
// X-Orvane-Crash-Key header and one event as a JSON object, as the client's crash reporter sends them to
// the destination crashReportEndpoint() names. An event without a key or of the wrong shape is answered
// 400; an accepted one is kept with its project and key for the tests. Per-path faults apply as to every
// other route; the account's authorization is not asked (the key stands for it).
#include <algorithm>

#include "tests/support/FakeCloud/FakeCloudState.h"

namespace fakecloud {

namespace {
constexpr const char* kCrashKeyHeader = "X-Orvane-Crash-Key";

void answer(httplib::Response& response, int status, const nlohmann::json& body)
{
    response.status = status;
    response.set_content(body.dump(), "application/json");
}
}  // namespace

void FakeCloud::State::installCrashReportRoutes()
{
    server->Post(R"(/api/(\d+)/store/)", [this](const httplib::Request& request, httplib::Response& response) {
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
            fault = takeFaultLocked(request.method, request.path, request);
        }
        changed.notify_all();
        if (fault) {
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
        std::string key = request.get_header_value(kCrashKeyHeader);
        if (key.empty()) {
            answer(response, 400, {{"error", "no project key"}});
            return;
        }
        auto event = nlohmann::json::parse(request.body, nullptr, false);
        if (!event.is_object() || !event.contains("event_id") || !event["event_id"].is_string()) {
            answer(response, 400, {{"error", "expected one event with an event_id"}});
            return;
        }
        std::string id = event["event_id"].get<std::string>();
        {
            std::lock_guard lock(mutex);
            crashReports.push_back({request.matches[1].str(), key, std::move(event)});
        }
        changed.notify_all();
        answer(response, 200, {{"id", id}});
    });
}

std::string FakeCloud::crashReportEndpoint(const std::string& key, const std::string& project) const
{
    return "https://" + key + "@127.0.0.1:" + std::to_string(port()) + "/" + project;
}

std::vector<FakeCloud::CrashReport> FakeCloud::crashReports() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->crashReports;
}

bool FakeCloud::waitForCrashReport(const std::function<bool(const CrashReport&)>& matches,
                                   std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_state->mutex);
    return m_state->changed.wait_for(lock, timeout, [&] {
        return std::any_of(m_state->crashReports.begin(), m_state->crashReports.end(), matches);
    });
}

}  // namespace fakecloud
