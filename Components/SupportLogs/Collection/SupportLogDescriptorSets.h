// The lists of things that a support-log run collects: the common set that every run ends with, the
// contact-support set (every drive) and the log-pull set of one drive. Building a set makes sure the
// logs and data folders exist.
#pragma once

#include <vector>

#include "Common/Models/Drive.h"
#include "Components/SupportLogs/Collection/SupportLogDescriptor.h"
#include "Components/SupportLogs/Collection/SupportLogsLocations.h"

// Stateless; thread-safe: all functions.
class SupportLogDescriptorSets {
public:
    // Case-insensitive patterns, matched anywhere in a name unless they end in "$".
    static constexpr const char* kCrashPattern = "Orvane.*\\.(crash|ips)";
    static constexpr const char* kActionsPattern = "general_actions.*\\.(zip|log)";
    static constexpr const char* kInstallPattern = "install.*\\.log";
    static constexpr const char* kSpinPattern = "(Finder|Orvane).*\\.spin$";
    static constexpr const char* kDiagnosticsPattern = "Orvane.*\\.(diag|dpsub)$";
    // The folder name of the diagnostic logs inside the archive.
    static constexpr const char* kDiagnosticsDestination = "diagnostics";

    // Eight descriptors: sync and application logs, general-actions and install logs, reports, extension.
    static std::vector<SupportLogDescriptor> commonSet(const SupportLogsLocations& locations);
    // Every drive's databases, daemon logs and diagnostic logs, then the common set.
    static std::vector<SupportLogDescriptor> contactSupportSet(const SupportLogsLocations& locations);
    // One drive's database, daemon logs, diagnostic logs and the generic diagnostic logs, then the common
    // set. Drive values become path components only in a safe form (see the source).
    static std::vector<SupportLogDescriptor> logPullSet(const SupportLogsLocations& locations, const Drive& drive);
};
