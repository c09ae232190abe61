#include "Components/SupportLogs/Pipeline/SupportLogsLocation.h"

#include "Common/Models/SupportJSONDecoding.h"

Expected<SupportLogsLocation> SupportLogsLocation::decode(const std::string& body)
{
    auto object = TRY(SupportJSONDecoding::object(body, "SupportLogsLocation"));
    auto path = TRY(SupportJSONDecoding::requiredText(object, "logFilePath", "SupportLogsLocation"));
    auto link = TRY(SupportJSONDecoding::requiredText(object, "logFileLink", "SupportLogsLocation"));
    return SupportLogsLocation{std::move(path), std::move(link)};
}
