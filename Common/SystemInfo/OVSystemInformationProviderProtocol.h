// The machine's texts as they are shown and logged: its name, operating system and hardware.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// Implementations are immutable after creation. Thread-safe: all methods.
class OVSystemInformationProviderProtocol {
public:
    virtual ~OVSystemInformationProviderProtocol() = default;

    virtual std::optional<std::string> systemName() const = 0;
    virtual std::optional<std::string> systemOSName() const = 0;
    virtual std::optional<std::string> systemSerialNumber() const = 0;
    virtual std::optional<std::string> systemUUID() const = 0;
    virtual std::optional<std::string> systemModelID() const = 0;
    virtual std::optional<std::string> systemProcessorName() const = 0;
    virtual std::optional<std::string> systemProcessorSpeed() const = 0;
    virtual std::optional<std::string> systemProcessorPhysicalCores() const = 0;
    virtual std::optional<std::string> systemProcessorLogicalCores() const = 0;
    virtual std::optional<std::string> systemProcessorL2CacheSize() const = 0;
    virtual std::optional<std::string> systemProcessorL3CacheSize() const = 0;
    virtual std::optional<std::string> systemPhysicalMemory() const = 0;
    virtual std::optional<std::string> systemKernelName() const = 0;
    virtual std::optional<std::string> systemKernelVersion() const = 0;
    // The 14 texts under their display keys ("System Name", "OS Name", ...); a missing text is "".
    virtual nlohmann::json details() const = 0;
};
