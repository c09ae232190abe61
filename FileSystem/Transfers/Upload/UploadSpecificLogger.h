// The upload engine's logging interface over a daemon logger: debug, info, warning and error become
// levels 500, 400, 300 and 200, with this adapter as the call site.
#pragma once

#include <memory>

#include "Common/Logger/Logger.h"
#include "Upload/UploadHostInterfaces.h"

// Thread-safe: the logger is.
class UploadSpecificLogger final : public upload::OVUploadLogger {
public:
    explicit UploadSpecificLogger(std::shared_ptr<Logger> logger) : m_logger(std::move(logger)) {}

    void debug(const std::string& message, const nlohmann::json& params) override;
    void info(const std::string& message, const nlohmann::json& params) override;
    void warning(const std::string& message, const nlohmann::json& params) override;
    void error(const std::string& message, const nlohmann::json& params) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<Logger> m_logger;
};
