// The system-information texts: names given by the factory, hardware values from the hardware provider,
// numbers formatted for people ("2.6 Ghz", "16 GB").
#pragma once

#include <memory>

#include "Common/SystemInfo/OVHardwareInformationProvider.h"
#include "Common/SystemInfo/OVSystemInformationProviderProtocol.h"

// Immutable after creation. Thread-safe: all methods.
class OVSystemInformationProvider final : public OVSystemInformationProviderProtocol {
public:
    static std::shared_ptr<OVSystemInformationProvider> systemInformationProviderWithSystemName(
        std::optional<std::string> systemName, std::optional<std::string> systemOSName,
        const OVHardwareInformationProvider& hardware);
    OVSystemInformationProvider(std::optional<std::string> systemName, std::optional<std::string> systemOSName,
                                const OVHardwareInformationProvider& hardware);

    std::optional<std::string> systemName() const override { return m_systemName; }
    std::optional<std::string> systemOSName() const override { return m_systemOSName; }
    std::optional<std::string> systemSerialNumber() const override { return m_systemSerialNumber; }
    std::optional<std::string> systemUUID() const override { return m_systemUUID; }
    std::optional<std::string> systemModelID() const override { return m_systemModelID; }
    std::optional<std::string> systemProcessorName() const override { return m_systemProcessorName; }
    std::optional<std::string> systemProcessorSpeed() const override { return m_systemProcessorSpeed; }
    std::optional<std::string> systemProcessorPhysicalCores() const override { return m_systemProcessorPhysicalCores; }
    std::optional<std::string> systemProcessorLogicalCores() const override { return m_systemProcessorLogicalCores; }
    std::optional<std::string> systemProcessorL2CacheSize() const override { return m_systemProcessorL2CacheSize; }
    std::optional<std::string> systemProcessorL3CacheSize() const override { return m_systemProcessorL3CacheSize; }
    std::optional<std::string> systemPhysicalMemory() const override { return m_systemPhysicalMemory; }
    std::optional<std::string> systemKernelName() const override { return m_systemKernelName; }
    std::optional<std::string> systemKernelVersion() const override { return m_systemKernelVersion; }
    nlohmann::json details() const override;

private:
    // Set once in the constructor.
    std::optional<std::string> m_systemName;
    std::optional<std::string> m_systemOSName;
    std::optional<std::string> m_systemSerialNumber;
    std::optional<std::string> m_systemUUID;
    std::optional<std::string> m_systemModelID;
    std::optional<std::string> m_systemProcessorName;
    std::optional<std::string> m_systemProcessorSpeed;
    std::optional<std::string> m_systemProcessorPhysicalCores;
    std::optional<std::string> m_systemProcessorLogicalCores;
    std::optional<std::string> m_systemProcessorL2CacheSize;
    std::optional<std::string> m_systemProcessorL3CacheSize;
    std::optional<std::string> m_systemPhysicalMemory;
    std::optional<std::string> m_systemKernelName;
    std::optional<std::string> m_systemKernelVersion;
};
