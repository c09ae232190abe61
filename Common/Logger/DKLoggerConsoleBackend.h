// Writes "message, params = {...}" to standard error; no level filter.
#pragma once

#include "Common/Logger/DKLoggerBackendProtocol.h"

class DKLoggerConsoleBackend : public DKLoggerBackendProtocol {
public:
    void logMessage(const std::string& message, int level, const nlohmann::json& params, const char* file,
                    const char* function, int line) override;
};
