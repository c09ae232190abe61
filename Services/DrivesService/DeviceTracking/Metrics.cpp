// Device metrics and their request.
#include "Services/DrivesService/DeviceTracking/Metrics.h"

#include <cctype>
#include <utility>

#include "Platform/Text/PercentEncoding.h"

namespace {
constexpr const char* kMetricNames[] = {"disk_total", "disk_used", "file_count", "folder_count", "memory_total", "memory_used"};

std::string upper(std::string text)
{
    for (auto& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string escapedSegment(const std::string& text)
{
    return percentEncoded(text, [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~'; });
}

BaseRequest::Fields statsFields(const Metrics& metrics)
{
    const auto& drive = metrics.drive();
    std::string path = "/rest/public/1.0/devices/" + drive.deviceID + "/metrics";
    std::string encoded = "/rest/public/1.0/devices/" + escapedSegment(drive.deviceID) + "/metrics";
    if (drive.userId) {
        path += "?uid=" + std::to_string(*drive.userId);
        encoded += "?uid=" + std::to_string(*drive.userId);
    }
    BaseRequest::Fields fields;
    fields.endpoint = std::move(path);
    fields.encodedEndpoint = std::move(encoded);
    fields.method = HTTPMethod::post;
    fields.encoding = ParameterEncoding::jsonArray;
    fields.parameters = nlohmann::json{{"payload", metrics.entries()}};
    fields.vortiqSupported = true;
    for (int status = 400; status < 500; ++status)
        fields.excludedStatusCodes.insert(status);
    return fields;
}
}  // namespace

Metrics::Metrics(Drive drive, Date date, const nlohmann::json& statistics) : m_drive(std::move(drive)), m_date(date)
{
    if (!statistics.is_object())
        return;
    for (const char* name : kMetricNames) {
        auto found = statistics.find(name);
        if (found != statistics.end() && found->is_number_integer())
            m_values[upper(name)] = found->get<std::int64_t>();
    }
}

void Metrics::mergeWithMetrics(const Metrics& other)
{
    for (const char* name : {"FILE_COUNT", "FOLDER_COUNT"}) {
        auto theirs = other.m_values.find(name);
        if (theirs != other.m_values.end())
            m_values[name] += theirs->second;
    }
}

nlohmann::json Metrics::entries() const
{
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(m_date.time_since_epoch()).count();
    auto entries = nlohmann::json::array();
    for (const auto& [name, value] : m_values)
        entries.push_back({{"metricType", name}, {"value", value}, {"date", seconds}});
    return entries;
}

StatsRequest::StatsRequest(const Metrics& metrics) : BaseRequest("StatsRequest", statsFields(metrics)) {}
