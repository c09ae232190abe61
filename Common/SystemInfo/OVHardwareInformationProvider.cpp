#include "Common/SystemInfo/OVHardwareInformationProvider.h"

#include "Common/SystemInfo/OVHardwareInformationReader.h"

OVHardwareInformationProvider::OVHardwareInformationProvider(const std::filesystem::path& root)
{
    using Reader = OVHardwareInformationReader;
    m_systemSerialNumber = Reader::stringFromIORegistryEntry("IOPlatformSerialNumber", root);
    m_systemUUID = Reader::stringFromIORegistryEntry("IOPlatformUUID", root);
    m_systemModelID = Reader::stringFromControlEntry("hw.model", root);
    m_cpuBrand = Reader::stringFromControlEntry("machdep.cpu.brand_string", root);
    m_systemProcessorName = Reader::parseBrandName(m_cpuBrand);
    m_systemProcessorSpeed = Reader::systemProcessorControlByKey("hw.cpufrequency", root);
    m_systemProcessorPhysicalCores = Reader::systemProcessorControlByKey("hw.physicalcpu", root);
    m_systemProcessorLogicalCores = Reader::systemProcessorControlByKey("hw.logicalcpu", root);
    m_systemProcessorL2CacheSize = Reader::systemProcessorControlByKey("hw.l2cachesize", root);
    m_systemProcessorL3CacheSize = Reader::systemProcessorControlByKey("hw.l3cachesize", root);
    m_systemMemorySize = Reader::systemProcessorControlByKey("hw.memsize", root);
    m_systemKernelName = Reader::stringFromControlEntry("kern.ostype", root);
    m_systemKernelVersion = Reader::stringFromControlEntry("kern.osrelease", root);
}
