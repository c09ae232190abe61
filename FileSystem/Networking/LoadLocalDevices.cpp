/*
 * Reads the stored devices in one synchronous call and hands the completion either the list or the
 * repository's error, exactly once per call.
 */
#include "FileSystem/Networking/LoadLocalDevices.h"

#include "Common/Logger/GeneralActionsLogger.h"
#include "Common/Logger/Logger.h"

LoadLocalDevices::LoadLocalDevices(std::shared_ptr<Logger> logger, std::shared_ptr<VortiqDeviceRepository> repository)
    : m_logger(std::move(logger)), m_repository(std::move(repository))
{
}

void LoadLocalDevices::perform(const Completion& completion) const
{
    if (m_logger)
        m_logger->info("Loading devices from a local repository...");
    auto devices = m_repository->findAll();
    if (!devices) {
        if (m_logger)
            m_logger->error("Loading devices from local repository ended with error: " + errorMessage(devices.error()));
        // The error goes on unchanged. A successful read with no devices does not come here: it
        // completes below with an empty list.
        completion(std::unexpected(devices.error()));
        return;
    }
    if (m_logger) {
        auto list = nlohmann::json::array();
        for (const auto& device : *devices)
            list.push_back(device->urlText() + ":" + device->deviceId());
        m_logger->info("Discovered devices: ", {{"devices", list}});
    }
    auto count = devices->size();
    GeneralActionsLogger::app("Vortiq Discovery got " + std::to_string(count) + " potential " +
                              (count < 2 ? "device" : "devices") + " from a local storage");
    // Moving comes last, because the log entry and the count above still read the list.
    completion(std::move(*devices));
}
