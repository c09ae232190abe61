#include "Components/AdvancedSettings/ConnectionDetailsViewModel.h"

#include <algorithm>

#include "Components/AdvancedSettings/AdvancedStrings.h"
#include "Components/Strings/GenericStrings.h"
#include "Components/UIKit/Formatters/TimestampFormatter.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/OVConnectionMonitorProtocol.h"

std::shared_ptr<ConnectionDetailsViewModel> ConnectionDetailsViewModel::create(std::shared_ptr<const Drive> drive,
                                                                               Collaborators collaborators)
{
    return std::shared_ptr<ConnectionDetailsViewModel>(new ConnectionDetailsViewModel(std::move(drive), std::move(collaborators)));
}

ConnectionDetailsViewModel::ConnectionDetailsViewModel(std::shared_ptr<const Drive> drive, Collaborators collaborators)
    : m_drive(std::move(drive)), m_collaborators(std::move(collaborators))
{
    m_refreshStatus = {RefreshStatus::Kind::refreshed, now(), std::nullopt};
}

ConnectionDetailsViewModel::Clock::time_point ConnectionDetailsViewModel::now() const
{
    return m_collaborators.now ? m_collaborators.now() : Clock::now();
}

ConnectingStatus ConnectionDetailsViewModel::connectionState(const HostEntry& host) const
{
    const auto& monitor = m_collaborators.connectionMonitor;
    if (monitor && !monitor->isInterfaceEnabled())
        return ConnectingStatus::idle;
    if (host.status != HostEntry::availableOnline && host.status != HostEntry::availableOffline)
        return ConnectingStatus::idle;
    if (m_drive->connectedHost) {
        if (m_drive->connectedHost->url == host.url)
            return ConnectingStatus::connected;
    } else if (host.type == HostEntry::cloud) {
        return ConnectingStatus::connected;
    }
    auto found = m_connectingStatuses.find(keyOf(host));
    return found == m_connectingStatuses.end() ? ConnectingStatus::idle : found->second;
}

bool ConnectionDetailsViewModel::isAnyHostConnecting() const
{
    return std::any_of(m_connectingStatuses.begin(), m_connectingStatuses.end(),
                       [](const auto& entry) { return entry.second == ConnectingStatus::inProgress; });
}

bool ConnectionDetailsViewModel::canConnect(const HostEntry& host) const
{
    if (host.status == HostEntry::availableOnline)
        return !isAnyHostConnecting();
    if (host.status == HostEntry::availableOffline) {
        const auto& monitor = m_collaborators.connectionMonitor;
        return !isAnyHostConnecting() && monitor && monitor->hasLimitedConnectionForDriveId(m_drive->driveUUID);
    }
    return false;
}

std::string ConnectionDetailsViewModel::refreshStatusText() const
{
    switch (m_refreshStatus.kind) {
    case RefreshStatus::Kind::refreshed:
    case RefreshStatus::Kind::noConnection:
        return AdvancedStrings::updated(TimestampFormatter::string(m_refreshStatus.date, now()));
    case RefreshStatus::Kind::failed:
        return m_refreshStatus.error ? m_refreshStatus.error->message : AdvancedStrings::refreshFailed();
    case RefreshStatus::Kind::inProgress:
        return {};
    }
    return {};
}

void ConnectionDetailsViewModel::refresh()
{
    m_connectingStatuses.clear();
    m_refreshStatus = {RefreshStatus::Kind::inProgress, now(), std::nullopt};
    if (m_collaborators.hostsSupervisor)
        m_collaborators.hostsSupervisor->refreshHostsForDrive(*m_drive);
}

void ConnectionDetailsViewModel::updateRefreshStatus()
{
    if (!m_collaborators.hostsSupervisor)
        return;
    auto state = m_collaborators.hostsSupervisor->refreshStateForDrive(*m_drive);
    if (state.succeeded && !state.error)
        m_refreshStatus = {RefreshStatus::Kind::refreshed, state.timestamp, std::nullopt};
    else if (state.connectionIssues)
        m_refreshStatus = {RefreshStatus::Kind::noConnection, state.timestamp, std::nullopt};
    else
        m_refreshStatus = {RefreshStatus::Kind::failed, state.timestamp,
                           state.error ? state.error : std::optional(Error::make("com.orvane.servicediscovery", -1,
                                                                                 AdvancedStrings::refreshFailed()))};
}

void ConnectionDetailsViewModel::connect(const HostEntry& host, std::function<void()> onConfirmed)
{
    if (!m_shouldConfirmManualConnection || !m_collaborators.dialogCenter) {
        m_connectingStatuses[keyOf(host)] = ConnectingStatus::inProgress;
        startSwitch(host);
        return;
    }
    Confirmation confirmation{AdvancedStrings::confirmConnectTitle(), AdvancedStrings::confirmConnectMessage(),
                              GenericStrings::ok(), GenericStrings::cancel()};
    std::weak_ptr<ConnectionDetailsViewModel> weak = weak_from_this();
    m_collaborators.dialogCenter->showConfirmationWithOption(
        confirmation, AdvancedStrings::confirmConnectOption(),
        [weak, host, onConfirmed = std::move(onConfirmed)](bool optionTicked) {
            auto self = weak.lock();
            if (!self)
                return;
            // Ticked means: no more confirmations in this window.
            self->m_shouldConfirmManualConnection = !optionTicked;
            self->m_connectingStatuses[keyOf(host)] = ConnectingStatus::inProgress;
            if (onConfirmed)
                onConfirmed();
            self->startSwitch(host);
        },
        nullptr);
}

void ConnectionDetailsViewModel::startSwitch(const HostEntry& host)
{
    if (!m_collaborators.hostsSupervisor)
        return;
    std::weak_ptr<ConnectionDetailsViewModel> weak = weak_from_this();
    auto mainQueue = m_collaborators.mainQueue;
    m_collaborators.hostsSupervisor->connectToHost(host, *m_drive, [weak, host, mainQueue](bool switched) {
        auto answer = [weak, host, switched] {
            auto self = weak.lock();
            if (!self)
                return;
            self->m_connectingStatuses[keyOf(host)] = ConnectingStatus::idle;
            if (!switched && self->m_collaborators.alertCenter)
                self->m_collaborators.alertCenter->show({AdvancedStrings::connectFailed(), Alert::Kind::error, Alert::kDefaultTimeout});
        };
        if (mainQueue)
            mainQueue(std::move(answer));
        else
            answer();
    });
}

void ConnectionDetailsViewModel::copyURL(const HostEntry& host)
{
    if (m_collaborators.pasteboard)
        m_collaborators.pasteboard->setString(host.url);
    if (m_collaborators.alertCenter)
        m_collaborators.alertCenter->show({AdvancedStrings::copied(), Alert::Kind::info, Alert::kDefaultTimeout});
}
