// Takes the daemons' "filesystem_status" calls off the IPC server: answers {"status": "ok"} at once and
// hands the code and the report to the drive connector.
#pragma once

#include <memory>

#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerDelegate.h"
#include "Components/DriveOperationCoordinators/DKDriveConnector.h"

// Queue: the server's callbacks queue. Holds the connector weakly.
class DKFileSystemStatusCallsDelegate final : public OrvaneDriveServerDelegate {
public:
    static constexpr const char* kPrefix = "filesystem";
    explicit DKFileSystemStatusCallsDelegate(std::weak_ptr<DKDriveConnector> connector) : m_connector(std::move(connector)) {}

    std::optional<nlohmann::json> didReceiveCall(const std::string& method, const nlohmann::json& params,
                                                 std::optional<Error>& error) override
    {
        if (method != "filesystem_status")
            return std::nullopt;
        auto connector = m_connector.lock();
        auto status = params.is_object() ? params.find("status") : params.end();
        if (connector && params.is_object() && status != params.end() && status->is_number_unsigned())
            connector->drivesStatusChanged(status->get<std::uint64_t>(), params);
        return nlohmann::json{{"status", "ok"}};
    }

private:
    const std::weak_ptr<DKDriveConnector> m_connector;
};
