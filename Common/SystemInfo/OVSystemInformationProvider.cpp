#include "Common/SystemInfo/OVSystemInformationProvider.h"

#include <cstdio>

#include "Common/FileManager/DKByteCountFormatter.h"

namespace {

// Hz as GHz in single precision, shortest form of up to seven significant digits: "2.6 Ghz", "0 Ghz".
std::string speedText(std::optional<std::uint64_t> hertz)
{
    float gigahertz = static_cast<float>(static_cast<double>(hertz.value_or(0)) / 1'000'000'000.0);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(gigahertz));
    return std::string(buffer) + " Ghz";
}

// A missing count has no number to show: the empty text.
std::optional<std::string> countText(std::optional<std::uint64_t> count)
{
    if (!count)
        return std::nullopt;
    return std::to_string(*count);
}

std::string memoryText(std::optional<std::uint64_t> bytes)
{
    return DKByteCountFormatter::memoryStringFromByteCount(bytes.value_or(0));
}

}  // namespace

std::shared_ptr<OVSystemInformationProvider> OVSystemInformationProvider::systemInformationProviderWithSystemName(
    std::optional<std::string> systemName, std::optional<std::string> systemOSName,
    const OVHardwareInformationProvider& hardware)
{
    return std::make_shared<OVSystemInformationProvider>(std::move(systemName), std::move(systemOSName), hardware);
}

OVSystemInformationProvider::OVSystemInformationProvider(std::optional<std::string> systemName,
                                                         std::optional<std::string> systemOSName,
                                                         const OVHardwareInformationProvider& hardware)
    : m_systemName(std::move(systemName)),
      m_systemOSName(std::move(systemOSName)),
      m_systemSerialNumber(hardware.systemSerialNumber()),
      m_systemUUID(hardware.systemUUID()),
      m_systemModelID(hardware.systemModelID()),
      m_systemProcessorName(hardware.systemProcessorName()),
      m_systemProcessorSpeed(speedText(hardware.systemProcessorSpeed())),
      m_systemProcessorPhysicalCores(countText(hardware.systemProcessorPhysicalCores())),
      m_systemProcessorLogicalCores(countText(hardware.systemProcessorLogicalCores())),
      m_systemProcessorL2CacheSize(memoryText(hardware.systemProcessorL2CacheSize())),
      m_systemProcessorL3CacheSize(memoryText(hardware.systemProcessorL3CacheSize())),
      m_systemPhysicalMemory(memoryText(hardware.systemMemorySize())),
      m_systemKernelName(hardware.systemKernelName()),
      m_systemKernelVersion(hardware.systemKernelVersion())
{
}

nlohmann::json OVSystemInformationProvider::details() const
{
    auto text = [](const std::optional<std::string>& value) { return value.value_or(std::string()); };
    return {
        {"System Name", text(m_systemName)},
        {"OS Name", text(m_systemOSName)},
        {"System Memory", text(m_systemPhysicalMemory)},
        {"System Serial", text(m_systemSerialNumber)},
        {"System UUID", text(m_systemUUID)},
        {"System Model", text(m_systemModelID)},
        {"System Processor Name", text(m_systemProcessorName)},
        {"System Processor Speed", text(m_systemProcessorSpeed)},
        {"System Processor Physical Cores", text(m_systemProcessorPhysicalCores)},
        {"System Processor Logical Cores", text(m_systemProcessorLogicalCores)},
        {"System Processor L2 Cache Size", text(m_systemProcessorL2CacheSize)},
        {"System Processor L3 Cache Size", text(m_systemProcessorL3CacheSize)},
        {"System Kernel Name", text(m_systemKernelName)},
        {"System Kernel Version", text(m_systemKernelVersion)},
    };
}
