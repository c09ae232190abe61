// The one operation of every log backend (console, file, crash report). Backends are called on their
// logger's queue, one record at a time.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

class DKLoggerBackendProtocol {
public:
    virtual ~DKLoggerBackendProtocol() = default;
    // params: an object of string keys, or null when the record has none. file: the call site's source
    // path; function: its signature.
    virtual void logMessage(const std::string& message, int level, const nlohmann::json& params, const char* file,
                            const char* function, int line) = 0;
};
