// The cloud request for the files the user recently read or wrote under a folder:
// GET "/rest/public/1.0/userinsights/files" with "folder_path" when a folder is given.
#pragma once

#include <optional>
#include <string>

#include "Modules/Networking/APIClient/BackendService/BaseRequest.h"

class RecentlyAccessedFilesRequest final : public BaseRequest {
public:
    static constexpr const char* kEndpoint = "/rest/public/1.0/userinsights/files";
    // An absent or empty folder path sends no parameters.
    explicit RecentlyAccessedFilesRequest(const std::optional<std::string>& folderPath);
};
