/*
 * Turns a sufficiently severe log record into a crash-reporter event that is grouped by its place
 * in the source, whatever its message says.
 */
#include "Common/Logger/CrashReport/CrashReportLoggerBackend.h"

#include <filesystem>

#include "Common/Logger/CrashReport/CrashReporter.h"

void CrashReportLoggerBackend::logMessage(const std::string& message, int level, const nlohmann::json& params,
                                          const char* file, const char* function, int line)
{
    // Lower numbers are more severe: with 200 here, records of 100 and 200 pass and 300 stops.
    if (m_level < level)
        return;
    auto reporter = m_reporter ? m_reporter : CrashReporter::current();
    if (!reporter)
        return;
    std::string fileName = std::filesystem::path(file ? file : "").filename().string();
    std::string functionText = function ? function : "";
    int severityCode = level == 200 ? 3 : level == 100 ? 4 : 0;

    CrashReportEvent event;
    event.severity = crashReportSeverityFromCode(severityCode);
    event.message = message;
    event.context = {
        {"Source Location", {{"filename", fileName}, {"line", line}, {"function", functionText}}},
        {"Log Metadata", params.is_object() ? params : nlohmann::json::object()},
    };
    event.fingerprint = std::vector<std::string>{fileName, functionText, std::to_string(line)};
    // The tag goes on a copy of the scope made for this event, so later events do not inherit it.
    reporter->capture(std::move(event), [](CrashReportScope& scope) { scope.setTag("source", "logging"); });
}
