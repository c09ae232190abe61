// Reads one hardware or kernel value by the name the system profile uses for it. On Linux the values come
// from /proc and /sys: the firmware table (DMI) stands in for the platform-expert registry entry, and
// /proc/cpuinfo, /proc/meminfo, /proc/sys/kernel and the CPU cache folders for the named system controls.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// Stateless. Thread-safe: all methods. `root` is the folder that holds proc/ and sys/ ("/" on a running
// system; tests give a temporary folder).
class OVHardwareInformationReader {
public:
    // "IOPlatformSerialNumber", "IOPlatformUUID"; none for other names or unreadable values (the firmware
    // serial and UUID are readable only by the administrator on most systems).
    static std::optional<std::string> stringFromIORegistryEntry(const std::string& propertyName,
                                                                const std::filesystem::path& root = "/");
    // "hw.model", "machdep.cpu.brand_string", "kern.ostype", "kern.osrelease", "kern.hostname".
    static std::optional<std::string> stringFromControlEntry(const std::string& controlName,
                                                             const std::filesystem::path& root = "/");
    // "hw.cpufrequency" (Hz), "hw.physicalcpu", "hw.logicalcpu", "hw.l2cachesize", "hw.l3cachesize"
    // (bytes), "hw.memsize" (bytes).
    static std::optional<std::uint64_t> systemProcessorControlByKey(const std::string& controlName,
                                                                    const std::filesystem::path& root = "/");
    // "Intel(R) Core(TM) i7-8850H CPU @ 2.60GHz" -> "Intel Core i7": the letter-and-digit pieces before
    // "CPU", without "R", "TM" and pieces that begin with a digit.
    static std::optional<std::string> parseBrandName(const std::optional<std::string>& brand);
};
