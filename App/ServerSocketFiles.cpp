/*
 * Deletes the socket file behind each of the two configured server endpoints, passing over an
 * endpoint that is unset or has another scheme.
 */
#include "App/ServerSocketFiles.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "Common/IPC/OrvaneDriveIPCConfiguration.h"

void ServerSocketFiles::remove(OrvaneDriveIPCConfiguration& configuration)
{
    constexpr std::string_view kScheme = "ipc://";
    for (const auto& endpoint : {configuration.orvaneDriveServerAPIEndpoint(),
                                 configuration.orvaneDriveServerNotificationsEndpoint()}) {
        if (!endpoint || !endpoint->starts_with(kScheme))
            continue;
        std::filesystem::path socket = endpoint->substr(kScheme.size());
        std::error_code error;
        // symlink_status does not follow links, so a symbolic link to a socket stays.
        if (std::filesystem::is_socket(std::filesystem::symlink_status(socket, error)))
            std::filesystem::remove(socket, error);
    }
}
