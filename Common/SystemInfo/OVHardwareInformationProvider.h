// Every hardware value of the system profile, read once when the provider is created.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// Immutable after creation. Thread-safe: all methods. A value is none when it could not be read.
class OVHardwareInformationProvider {
public:
    // `root`: the folder holding proc/ and sys/ ("/" on a running system).
    explicit OVHardwareInformationProvider(const std::filesystem::path& root = "/");

    const std::optional<std::string>& systemSerialNumber() const { return m_systemSerialNumber; }
    const std::optional<std::string>& systemUUID() const { return m_systemUUID; }
    const std::optional<std::string>& systemModelID() const { return m_systemModelID; }
    const std::optional<std::string>& cpuBrand() const { return m_cpuBrand; }
    const std::optional<std::string>& systemProcessorName() const { return m_systemProcessorName; }
    std::optional<std::uint64_t> systemProcessorSpeed() const { return m_systemProcessorSpeed; }  // Hz
    std::optional<std::uint64_t> systemProcessorPhysicalCores() const { return m_systemProcessorPhysicalCores; }
    std::optional<std::uint64_t> systemProcessorLogicalCores() const { return m_systemProcessorLogicalCores; }
    std::optional<std::uint64_t> systemProcessorL2CacheSize() const { return m_systemProcessorL2CacheSize; }
    std::optional<std::uint64_t> systemProcessorL3CacheSize() const { return m_systemProcessorL3CacheSize; }
    std::optional<std::uint64_t> systemMemorySize() const { return m_systemMemorySize; }  // bytes
    const std::optional<std::string>& systemKernelName() const { return m_systemKernelName; }
    const std::optional<std::string>& systemKernelVersion() const { return m_systemKernelVersion; }

private:
    // Set once in the constructor.
    std::optional<std::string> m_systemSerialNumber;
    std::optional<std::string> m_systemUUID;
    std::optional<std::string> m_systemModelID;
    std::optional<std::string> m_cpuBrand;
    std::optional<std::string> m_systemProcessorName;
    std::optional<std::uint64_t> m_systemProcessorSpeed;
    std::optional<std::uint64_t> m_systemProcessorPhysicalCores;
    std::optional<std::uint64_t> m_systemProcessorLogicalCores;
    std::optional<std::uint64_t> m_systemProcessorL2CacheSize;
    std::optional<std::uint64_t> m_systemProcessorL3CacheSize;
    std::optional<std::uint64_t> m_systemMemorySize;
    std::optional<std::string> m_systemKernelName;
    std::optional<std::string> m_systemKernelVersion;
};
