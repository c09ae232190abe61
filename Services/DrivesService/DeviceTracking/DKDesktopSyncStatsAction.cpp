#include "Services/DrivesService/DeviceTracking/DKDesktopSyncStatsAction.h"

#include "Common/IPC/Transport/JSONRPC/DKIPCTransportJSONRPCRequest.h"

nlohmann::json DKDesktopSyncStatsAction::params() const
{
    return {{"drive_id", m_drive.driveID()}};
}

Expected<std::shared_ptr<DKIPCTransportResponseProtocol>> DKDesktopSyncStatsAction::executeWithTransport(
    DKIPCTransportProtocol& transport) const
{
    return transport.executeRequest(DKIPCTransportJSONRPCRequest(kMethodName, params()));
}
