// The rows of the connection-details table as plain values: the host cell (name, the URL without its
// scheme, the icon), the status cell (text, info icon, style), the response-time text, the row menu, and
// the status tooltip of a troubled host.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Components/AdvancedSettings/ConnectionDetailsViewModel.h"
#include "Services/DrivesService/Hosts/HostEntry.h"

// The first appliance version that supports collaborative editing: older ones are "Not Supported".
inline constexpr const char* kMinimumApplianceVersion = "2.7.0";

// Value type.
struct HostCellViewModel {
    std::string name;
    std::string url;        // after the last "://"; the whole URL without one
    std::string imageName;  // "hostname_connected_ic", "vortiq_issues_ic", "cloud_connected_ic", ...
    bool isConnected = false;
    bool operator==(const HostCellViewModel&) const = default;
};

// Value type.
struct HostStatusCellViewModel {
    enum class Style : int { regular, connected, error };
    std::string text;
    bool showsInfoIcon = false;
    Style style = Style::regular;
    bool operator==(const HostStatusCellViewModel&) const = default;
};

// Value type.
struct HostRowMenuItem {
    enum class Action : int { connect, copyHostname };
    Action action = Action::copyHostname;
    std::string title;
    std::string keyEquivalent;  // "2" and "1" in a user-interface test run, else empty
    bool enabled = true;
    bool operator==(const HostRowMenuItem&) const = default;
};

// Value type. A title is empty when the tooltip has none.
struct HostStatusTooltip {
    enum class Style : int { regular, unreachable, unsupported };
    std::string title;
    std::string message;
    Style style = Style::regular;
    bool operator==(const HostStatusTooltip&) const = default;
};

// Stateless.
class HostRowModels {
public:
    static std::string displayURL(const std::string& url);
    static HostCellViewModel hostCell(const HostEntry& host, const ConnectionDetailsViewModel& viewModel);
    static HostStatusCellViewModel statusCell(const HostEntry& host, const ConnectionDetailsViewModel& viewModel);
    // The whole milliseconds of an available host's measured latency; none otherwise.
    static std::optional<std::int64_t> latency(const HostEntry& host);
    static std::string latencyText(const HostEntry& host);
    static std::vector<HostRowMenuItem> menu(const HostEntry& host, const ConnectionDetailsViewModel& viewModel);
    static std::optional<HostStatusTooltip> tooltip(const HostEntry& host);
};
