#include "Components/AdvancedSettings/HostRowModels.h"

#include <cmath>

#include "Components/AdvancedSettings/AdvancedStrings.h"

std::string HostRowModels::displayURL(const std::string& url)
{
    auto found = url.rfind("://");
    return found == std::string::npos ? url : url.substr(found + 3);
}

HostCellViewModel HostRowModels::hostCell(const HostEntry& host, const ConnectionDetailsViewModel& viewModel)
{
    HostCellViewModel cell{host.name, displayURL(host.url), {}, viewModel.connectionState(host) == ConnectingStatus::connected};
    if (host.type == HostEntry::appliance)
        cell.imageName = cell.isConnected ? "hostname_connected_ic"
                         : (host.status == HostEntry::unhealthy || host.status == HostEntry::notSupported) ? "vortiq_issues_ic"
                                                                                                            : "hostname_disconnected_ic";
    else
        cell.imageName = cell.isConnected ? "cloud_connected_ic" : "cloud_disconnected_ic";
    return cell;
}

HostStatusCellViewModel HostRowModels::statusCell(const HostEntry& host, const ConnectionDetailsViewModel& viewModel)
{
    const auto state = viewModel.connectionState(host);
    const bool troubled = host.status == HostEntry::unhealthy || host.status == HostEntry::notSupported;
    HostStatusCellViewModel cell;
    cell.text = state == ConnectingStatus::inProgress ? AdvancedStrings::connecting()
                : state == ConnectingStatus::connected ? AdvancedStrings::connected()
                                                       : AdvancedStrings::hostStatus(host.status);
    cell.showsInfoIcon = host.status == HostEntry::unreachable || troubled;
    cell.style = state == ConnectingStatus::connected                 ? HostStatusCellViewModel::Style::connected
                 : state == ConnectingStatus::idle && troubled ? HostStatusCellViewModel::Style::error
                                                               : HostStatusCellViewModel::Style::regular;
    return cell;
}

std::optional<std::int64_t> HostRowModels::latency(const HostEntry& host)
{
    if (host.status != HostEntry::availableOnline && host.status != HostEntry::availableOffline)
        return std::nullopt;
    if (!host.latency.is_number())
        return std::nullopt;
    return static_cast<std::int64_t>(std::trunc(host.latency.get<double>()));
}

std::string HostRowModels::latencyText(const HostEntry& host)
{
    auto value = latency(host);
    return value ? AdvancedStrings::milliseconds(*value) : AdvancedStrings::notApplicable();
}

std::vector<HostRowMenuItem> HostRowModels::menu(const HostEntry& host, const ConnectionDetailsViewModel& viewModel)
{
    std::vector<HostRowMenuItem> items;
    const bool testing = viewModel.isUITesting();
    if (viewModel.connectionState(host) != ConnectingStatus::connected)
        items.push_back({HostRowMenuItem::Action::connect, AdvancedStrings::connectAction(), testing ? "2" : "",
                         viewModel.canConnect(host)});
    items.push_back({HostRowMenuItem::Action::copyHostname, AdvancedStrings::copyHostname(), testing ? "1" : "", true});
    return items;
}

std::optional<HostStatusTooltip> HostRowModels::tooltip(const HostEntry& host)
{
    switch (host.status) {
    case HostEntry::unreachable:
        return HostStatusTooltip{{}, AdvancedStrings::unreachableTooltip(), HostStatusTooltip::Style::unreachable};
    case HostEntry::unhealthy:
        return HostStatusTooltip{{}, AdvancedStrings::unhealthyTooltip(), HostStatusTooltip::Style::regular};
    case HostEntry::notSupported:
        return HostStatusTooltip{AdvancedStrings::unsupportedTooltipTitle(),
                                 AdvancedStrings::unsupportedTooltipDescription(kMinimumApplianceVersion),
                                 HostStatusTooltip::Style::unsupported};
    default:
        return std::nullopt;
    }
}
