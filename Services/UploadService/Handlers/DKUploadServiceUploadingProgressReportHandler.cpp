#include "Services/UploadService/Handlers/DKUploadServiceUploadingProgressReportHandler.h"

#include "Common/Logger/Logger.h"
#include "Services/UploadService/DKUploadService.h"

std::optional<nlohmann::json> DKUploadServiceUploadingProgressReportHandler::handleEventWithName(const std::string& name,
                                                                                                  const nlohmann::json& params,
                                                                                                  std::optional<Error>*)
{
    Logger::sharedLogger()->debug("Handling call", {{"eventName", name}, {"params", params}});
    if (auto service = m_service.lock()) {
        if (name == kInitialProgress)
            service->handleInitialProgress(params);
        else
            service->handleProgress(params);
    }
    return nlohmann::json{{"status", "ok"}};
}
