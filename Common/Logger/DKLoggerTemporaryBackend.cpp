#include "Common/Logger/DKLoggerTemporaryBackend.h"
#include "Platform/Text/JsonText.h"

std::shared_ptr<DKLoggerTemporaryBackend> DKLoggerTemporaryBackend::backendWithOrvaneLogger(
    std::shared_ptr<OrvaneLogger> logger)
{
    return std::make_shared<DKLoggerTemporaryBackend>(std::move(logger));
}

std::shared_ptr<DKLoggerTemporaryBackend> DKLoggerTemporaryBackend::temporaryBackendWithPath(
    const std::filesystem::path& folder)
{
    return backendWithOrvaneLogger(OrvaneLogger::create(folder));
}

DKLoggerTemporaryBackend::DKLoggerTemporaryBackend(std::shared_ptr<OrvaneLogger> logger) : m_logger(std::move(logger))
{
}

int DKLoggerTemporaryBackend::legacyLevelFor(int level)
{
    switch (level) {
    case 100:
    case 200: return 0;
    case 300: return 1;
    case 400: return 2;
    case 500: return 3;
    case 600: return 4;
    default: return 3;
    }
}

std::string DKLoggerTemporaryBackend::textForRecord(const std::string& message, const nlohmann::json& params)
{
    if (params.is_null())
        return message;
    std::string json;
    try {
        json = jsonText(params);
    } catch (const nlohmann::json::exception&) {
        json = "(null)";  // what the format prints for a missing object
    }
    return message + "  " + json;
}

void DKLoggerTemporaryBackend::logMessage(const std::string& message, int level, const nlohmann::json& params,
                                          const char*, const char*, int)
{
    logMessage(message, level, params);
}

void DKLoggerTemporaryBackend::logMessage(const std::string& message, int level, const nlohmann::json& params)
{
    if (m_logger)
        m_logger->Log(textForRecord(message, params), legacyLevelFor(level));
}
