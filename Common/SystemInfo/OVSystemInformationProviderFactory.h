// Builds the system-information provider of the running machine: its name is the host's user-visible
// name (the pretty host name when one is set, else the host name), its operating-system text the
// distribution's pretty name from os-release.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "Common/SystemInfo/OVSystemInformationProvider.h"

// Stateless. Thread-safe: all methods. `root` holds etc/ and proc/ ("/" on a running system).
class OVSystemInformationProviderFactory {
public:
    static std::shared_ptr<OVSystemInformationProvider> systemInformationProvider(
        const OVHardwareInformationProvider& hardware, const std::filesystem::path& root = "/");

    // PRETTY_HOSTNAME of etc/machine-info, else proc/sys/kernel/hostname.
    static std::optional<std::string> computerName(const std::filesystem::path& root = "/");
    // PRETTY_NAME of etc/os-release (else usr/lib/os-release), else NAME and VERSION.
    static std::optional<std::string> operatingSystemName(const std::filesystem::path& root = "/");
};
