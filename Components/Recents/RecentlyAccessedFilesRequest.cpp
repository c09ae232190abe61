/*
 * Describes the request entirely through the fields handed to BaseRequest, adding no behaviour of
 * its own.
 */
#include "Components/Recents/RecentlyAccessedFilesRequest.h"

namespace {

// A free function, because the base class needs the finished fields before any member of the
// request exists.
BaseRequest::Fields fields(const std::optional<std::string>& folderPath)
{
    BaseRequest::Fields fields;
    fields.endpoint = RecentlyAccessedFilesRequest::kEndpoint;
    // An empty path is treated like an absent one, so "folder_path" is never sent blank.
    if (folderPath && !folderPath->empty())
        fields.parameters = nlohmann::json{{"folder_path", *folderPath}};
    fields.encoding = ParameterEncoding::url;
    fields.method = HTTPMethod::get;
    fields.timeout = std::chrono::seconds(60);
    fields.vortiqSupported = true;
    fields.excludedStatusCodes = BaseRequest::clientErrors();
    return fields;
}

}  // namespace

RecentlyAccessedFilesRequest::RecentlyAccessedFilesRequest(const std::optional<std::string>& folderPath)
    : BaseRequest("RecentlyAccessedFilesRequest", fields(folderPath))
{
}
