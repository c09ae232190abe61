// The logger the locking engine writes to, implemented by the host: five levels, each taking a message,
// a dictionary of parameters (null when there are none) and the call site. Parameters carry paths, kinds
// and error descriptions, never a lock token.
#pragma once

#include <memory>
#include <source_location>
#include <string>

#include <nlohmann/json.hpp>

namespace locking {

// Implemented by the host. Thread-safe: may be called from several threads at once. A subclass that
// overrides the levels adds `using FileLockingLogger::info;` (and so on) to keep the message-only forms.
class FileLockingLogger {
public:
    using Location = std::source_location;

    virtual ~FileLockingLogger() = default;

    virtual void info(const std::string& message, const nlohmann::json& parameters, Location location) = 0;
    virtual void warning(const std::string& message, const nlohmann::json& parameters, Location location) = 0;
    virtual void error(const std::string& message, const nlohmann::json& parameters, Location location) = 0;
    virtual void debug(const std::string& message, const nlohmann::json& parameters, Location location) = 0;
    // Never called by the engine; there for hosts.
    virtual void verbose(const std::string& message, const nlohmann::json& parameters, Location location) = 0;

    // The message alone: the parameters are absent (null), not an empty dictionary.
    void info(const std::string& message, Location location = Location::current()) { info(message, nullptr, location); }
    void warning(const std::string& message, Location location = Location::current()) { warning(message, nullptr, location); }
    void error(const std::string& message, Location location = Location::current()) { error(message, nullptr, location); }
    void debug(const std::string& message, Location location = Location::current()) { debug(message, nullptr, location); }
    void verbose(const std::string& message, Location location = Location::current()) { verbose(message, nullptr, location); }
};

// Writes to an optional logger; a null logger drops the line. The engine logs through these.
class LockingLog {
public:
    using Location = std::source_location;
    LockingLog() = delete;

    static void info(FileLockingLogger* logger, const std::string& message, const nlohmann::json& parameters = nullptr,
                     Location location = Location::current())
    {
        if (logger)
            logger->info(message, parameters, location);
    }
    static void warning(FileLockingLogger* logger, const std::string& message,
                        const nlohmann::json& parameters = nullptr, Location location = Location::current())
    {
        if (logger)
            logger->warning(message, parameters, location);
    }
    static void error(FileLockingLogger* logger, const std::string& message, const nlohmann::json& parameters = nullptr,
                      Location location = Location::current())
    {
        if (logger)
            logger->error(message, parameters, location);
    }
    static void debug(FileLockingLogger* logger, const std::string& message, const nlohmann::json& parameters = nullptr,
                      Location location = Location::current())
    {
        if (logger)
            logger->debug(message, parameters, location);
    }
};

}  // namespace locking
