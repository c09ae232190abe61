// The logger backend that writes through the legacy file logger: levels become legacy levels and the
// parameters are appended to the message as JSON.
#pragma once

#include <filesystem>
#include <memory>

#include "Common/Logger/DKLoggerBackendProtocol.h"
#include "Common/Logger/OrvaneLogger.h"

// Thread-safe: all methods.
class DKLoggerTemporaryBackend : public DKLoggerBackendProtocol {
public:
    static std::shared_ptr<DKLoggerTemporaryBackend> backendWithOrvaneLogger(std::shared_ptr<OrvaneLogger> logger);
    // Makes a legacy logger on the folder (the first one of the process fixes the folder) and wraps it.
    static std::shared_ptr<DKLoggerTemporaryBackend> temporaryBackendWithPath(const std::filesystem::path& folder);
    explicit DKLoggerTemporaryBackend(std::shared_ptr<OrvaneLogger> logger);

    // File, function and line are dropped.
    void logMessage(const std::string& message, int level, const nlohmann::json& params, const char* file,
                    const char* function, int line) override;
    void logMessage(const std::string& message, int level, const nlohmann::json& params);

    // 100 and 200 -> 0, 300 -> 1, 400 -> 2, 500 -> 3, 600 -> 4, anything else -> 3.
    static int legacyLevelFor(int level);
    // "message  {json}" when params are present, else the message.
    static std::string textForRecord(const std::string& message, const nlohmann::json& params);

private:
    // Set once in the constructor.
    const std::shared_ptr<OrvaneLogger> m_logger;
};
