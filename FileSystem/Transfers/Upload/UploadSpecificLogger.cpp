/*
 * Forwards the engine's four log calls to the daemon's logger, each at its own level, with message
 * and params unchanged.
 */
#include "FileSystem/Transfers/Upload/UploadSpecificLogger.h"

namespace {
// Given as the file of each entry. __LINE__ is a line of this adapter, so it shifts with edits
// here and does not point to the engine code that logged.
constexpr const char* kFile = "UploadLogging";
}

void UploadSpecificLogger::debug(const std::string& message, const nlohmann::json& params)
{
    m_logger->log(message, LoggingLevel::debug, params, kFile, "debug(_:params:)", __LINE__);
}

void UploadSpecificLogger::info(const std::string& message, const nlohmann::json& params)
{
    m_logger->log(message, LoggingLevel::info, params, kFile, "info(_:params:)", __LINE__);
}

void UploadSpecificLogger::warning(const std::string& message, const nlohmann::json& params)
{
    m_logger->log(message, LoggingLevel::warning, params, kFile, "warning(_:params:)", __LINE__);
}

void UploadSpecificLogger::error(const std::string& message, const nlohmann::json& params)
{
    m_logger->log(message, LoggingLevel::error, params, kFile, "error(_:params:)", __LINE__);
}
