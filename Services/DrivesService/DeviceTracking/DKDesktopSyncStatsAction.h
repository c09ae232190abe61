// The sync engine's "stats" request for one drive: {"method": "stats", "params": {"drive_id"}}. The
// engine answers with an object of statistics keyed by metric name when it has them.
#pragma once

#include <memory>

#include <nlohmann/json.hpp>

#include "Common/IPC/Transport/DKIPCTransportProtocol.h"
#include "Common/Models/Drive.h"

// Value object, built for one call: immutable after construction.
class DKDesktopSyncStatsAction {
public:
    static constexpr const char* kMethodName = "stats";

    explicit DKDesktopSyncStatsAction(Drive drive) : m_drive(std::move(drive)) {}

    // {"drive_id": the drive's id, or "" when it has none}.
    nlohmann::json params() const;
    // Sends the request through the transport and waits for the reply (bounded by the transport's
    // time-out). The response as received, or the transport's error; the reply is not examined here.
    Expected<std::shared_ptr<DKIPCTransportResponseProtocol>> executeWithTransport(DKIPCTransportProtocol& transport) const;

    const Drive& drive() const { return m_drive; }

private:
    // Set once in the constructor.
    const Drive m_drive;
};
