// The locking engine's logger in both programs, over the program's levelled logger: every record of the
// engine lands in the same log files as the rest (the application's shared logger, the daemon's
// "locking.log") at the level of its operation.
#pragma once

#include <memory>

#include "Common/Logger/Logger.h"
#include "Locking/FileLockingLogger.h"

// Thread-safe: all methods; each hands one record to the logger, which writes it on its own queue. Every
// record names this adapter's operation as its source (file "Locking/LockingLogger", function
// "info(_:parameters:)" and so on), not the place in the engine that logged it. Nothing is filtered here.
class LockingLogger final : public locking::FileLockingLogger {
public:
    static constexpr const char* kSourceFile = "Locking/LockingLogger";

    explicit LockingLogger(std::shared_ptr<Logger> logger);

    using FileLockingLogger::debug;
    using FileLockingLogger::error;
    using FileLockingLogger::info;
    using FileLockingLogger::verbose;
    using FileLockingLogger::warning;
    void info(const std::string& message, const nlohmann::json& parameters, Location location) override;
    void warning(const std::string& message, const nlohmann::json& parameters, Location location) override;
    void error(const std::string& message, const nlohmann::json& parameters, Location location) override;
    void debug(const std::string& message, const nlohmann::json& parameters, Location location) override;
    void verbose(const std::string& message, const nlohmann::json& parameters, Location location) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<Logger> m_logger;
};
