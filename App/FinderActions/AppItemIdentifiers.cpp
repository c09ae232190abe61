#include "App/FinderActions/AppItemIdentifiers.h"

#include <future>

#include "Common/Logger/Logger.h"
#include "Modules/Networking/APIClient/BackendProvider/OVBackendProvider.h"
#include "Modules/Networking/APIClient/BackendService/Requests/FileSystemRequests.h"

AppItemIdentifiers::AppItemIdentifiers(std::shared_ptr<OVBackendProvider> backendProvider)
    : m_backendProvider(std::move(backendProvider))
{
}

std::optional<std::string> AppItemIdentifiers::itemIdForPath(const Drive& drive, const std::string& path, bool isFolder)
{
    auto backend = m_backendProvider ? m_backendProvider->backendForDrive(drive) : nullptr;
    if (!backend)
        return std::nullopt;
    auto answer = std::make_shared<std::promise<std::optional<std::string>>>();
    auto once = std::make_shared<std::once_flag>();
    auto future = answer->get_future();
    backend->jsonMetadata(
        std::make_shared<FileMetadataRequest>(path, isFolder ? ItemType::folder : ItemType::file),
        [answer, once](nlohmann::json body, ResponsePtr) {
            std::optional<std::string> identifier;
            if (body.is_object())
                for (const char* key : {"entryId", "id"})
                    if (auto found = body.find(key); found != body.end() && found->is_string() && !found->get_ref<const std::string&>().empty()) {
                        identifier = found->get<std::string>();
                        break;
                    }
            std::call_once(*once, [&] { answer->set_value(identifier); });
        },
        [answer, once](BackendError error, ResponsePtr) {
            Logger::sharedLogger()->warning("Cannot find the cloud id of an item", {{"error", error.toError().message}});
            std::call_once(*once, [&] { answer->set_value(std::nullopt); });
        });
    if (future.wait_for(kTimeout) != std::future_status::ready) {
        Logger::sharedLogger()->warning("The cloud id of an item did not arrive in time");
        return std::nullopt;
    }
    return future.get();
}
