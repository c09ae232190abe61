#include "Components/Locking/LockingLogger.h"

LockingLogger::LockingLogger(std::shared_ptr<Logger> logger) : m_logger(std::move(logger)) {}

void LockingLogger::info(const std::string& message, const nlohmann::json& parameters, Location)
{
    m_logger->log(message, LoggingLevel::info, parameters, kSourceFile, "info(_:parameters:)", __LINE__);
}

void LockingLogger::warning(const std::string& message, const nlohmann::json& parameters, Location)
{
    m_logger->log(message, LoggingLevel::warning, parameters, kSourceFile, "warning(_:parameters:)", __LINE__);
}

void LockingLogger::error(const std::string& message, const nlohmann::json& parameters, Location)
{
    m_logger->log(message, LoggingLevel::error, parameters, kSourceFile, "error(_:parameters:)", __LINE__);
}

void LockingLogger::debug(const std::string& message, const nlohmann::json& parameters, Location)
{
    m_logger->log(message, LoggingLevel::debug, parameters, kSourceFile, "debug(_:parameters:)", __LINE__);
}

void LockingLogger::verbose(const std::string& message, const nlohmann::json& parameters, Location)
{
    m_logger->log(message, LoggingLevel::verbose, parameters, kSourceFile, "verbose(_:parameters:)", __LINE__);
}
