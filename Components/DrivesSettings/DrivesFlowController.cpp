/*
 * Carries out the page's requests through the callbacks it was given, skipping a callback that is
 * unset. Its own state is the map of advanced windows by drive UUID: showAdvanced fills it and
 * reuses what it holds, closeAdvancedWindow takes an entry out, and hasAdvancedWindow reads it.
 * Adding a drive also depends on the connection monitor.
 */
#include "Components/DrivesSettings/DrivesFlowController.h"

#include "Components/DrivesSettings/DrivesStrings.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/OVConnectionMonitorProtocol.h"

DrivesFlowController::DrivesFlowController(Callbacks callbacks, std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor,
                                           std::shared_ptr<AlertCenter> alertCenter)
    : m_callbacks(std::move(callbacks)), m_connectionMonitor(std::move(connectionMonitor)), m_alertCenter(std::move(alertCenter))
{
}

void DrivesFlowController::addDrive()
{
    // Without a connection monitor, sync counts as enabled. When it is off, the sign-in does not
    // start and the main window stays open, whether or not there is an alert center to say so.
    if (m_connectionMonitor && !m_connectionMonitor->isSyncEnabled()) {
        if (m_alertCenter)
            m_alertCenter->show({DrivesStrings::addDriveSyncDisabledError(), Alert::Kind::warning, Alert::kDefaultTimeout});
        return;
    }
    if (m_callbacks.startNewDriveLoginSession)
        m_callbacks.startNewDriveLoginSession();
    closeRootUIContainer();
}

void DrivesFlowController::configure(const std::shared_ptr<Drive>& drive, bool previouslyConnected)
{
    if (drive && m_callbacks.presentConfigureDrive)
        m_callbacks.presentConfigureDrive(drive, previouslyConnected);
}

void DrivesFlowController::showAdvanced(const std::shared_ptr<Drive>& drive)
{
    if (!drive)
        return;
    if (auto found = m_advancedWindows.find(drive->driveUUID); found != m_advancedWindows.end()) {
        found->second->start();
        return;
    }
    if (!m_callbacks.makeAdvancedWindow)
        return;
    auto window = m_callbacks.makeAdvancedWindow(drive);
    // A failed creation stores nothing, so a later request calls makeAdvancedWindow again.
    if (!window)
        return;
    auto& stored = m_advancedWindows[drive->driveUUID] = std::move(window);
    stored->start();
}

void DrivesFlowController::closeAdvancedWindow(const Drive& drive)
{
    auto found = m_advancedWindows.find(drive.driveUUID);
    if (found == m_advancedWindows.end())
        return;
    // The entry leaves the map before close() runs, so a call back into this class from close()
    // finds no window for the drive and cannot erase it twice.
    auto window = std::move(found->second);
    m_advancedWindows.erase(found);
    window->close();
}

bool DrivesFlowController::hasAdvancedWindow(const std::string& driveUUID) const
{
    return m_advancedWindows.contains(driveUUID);
}

void DrivesFlowController::closeLoginSession(const std::string& driveID)
{
    if (m_callbacks.closeLoginSession)
        m_callbacks.closeLoginSession(driveID);
}

void DrivesFlowController::startPendingDriveLoginSession(const PendingDriveItem& pendingDrive)
{
    if (m_callbacks.startPendingDriveLoginSession)
        m_callbacks.startPendingDriveLoginSession(pendingDrive);
}

void DrivesFlowController::closeRootUIContainer()
{
    if (m_callbacks.closeRootUIContainer)
        m_callbacks.closeRootUIContainer();
}
